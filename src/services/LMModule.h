// The publisher SDK's module framework. A module is a persistent component, one per service
// integration; a duplicate (the first scene loaded again) destroys itself as it is created, so each
// hub subscription is made exactly once. Main modules decide when their area starts; child modules
// do the work.
#pragma once
#include <string>

#include "engine/Color.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/LMDebug.h"

namespace cs {

inline std::string trimBlanks(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

template <class T>
class LMModuleTemplate : public Component {
public:
    virtual std::string ModuleVersion() const = 0;
    virtual std::string ModuleName() const = 0;
    virtual Color LogColor() const = 0;
    virtual void InitializeCallbacks() {}
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual void Initialize() {}

    std::string FormatLog(const std::string& message) const { return "[LM " + trimBlanks(ModuleName()) + "] " + message; }
    void Log(const std::string& message) const {
        if (LMDebugSettings::Get().logEnabled) LMDebug::Log(FormatLog(message), LogColor());
    }
    void LogError(const std::string& message) const {
        if (LMDebugSettings::Get().logEnabled) Debug::LogError(FormatLog(message));
    }
    void LogWarning(const std::string& message) const {
        if (LMDebugSettings::Get().logEnabled) Debug::LogWarning(FormatLog(message));
    }

    bool isDuplicate() const { return duplicate_; }

    void Awake() final {
        Log("Version : " + ModuleVersion());
        int live = 0;
        for (T* m : FindObjectsOfType<T>(true))
            if (!m->gameObject()->destroyPending() && !m->isDuplicate()) ++live;
        if (live >= 2) {
            duplicate_ = true;
            Log("Module already initialized");
            gameObject()->Destroy();
            return;
        }
        SceneManager::DontDestroyOnLoad(gameObject());
        InitializeCallbacks();
        OnAwake();
    }

    void Start() final {
        if (!duplicate_) OnStart();
    }

private:
    bool duplicate_ = false;
};

template <class T>
class LMModuleMain : public LMModuleTemplate<T> {};

template <class T>
class LMModuleChild : public LMModuleTemplate<T> {
public:
    void OnAwake() final {}
    void OnStart() final {}
};

}  // namespace cs
