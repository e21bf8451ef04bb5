// Base of persistent one-instance components. Instance() finds the one in the loaded scenes, or
// creates "~<type>" that survives scene loads, and complains if there is more than one.
#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace cs {

inline std::string fullTypeName(const std::type_info& t) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter; on failure the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> dem(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && dem ? std::string(dem.get()) : std::string(t.name());
}

template <class T>
class LMSingleton : public Component {
public:
    static T* Instance() {
        // The mutex is not recursive and stays held through the search and AddComponent, so
        // nothing running inside them may call Instance() for the same T.
        std::lock_guard<std::mutex> guard(lock_);
        if (!instance_) {
            auto found = FindObjectsOfType<T>(true);
            if (!found.empty()) instance_ = found.front();
            // The first one found is already stored, so callers still get an instance; later calls
            // skip this block, and the error with it, for as long as the reference holds.
            if (found.size() > 1) {
                Debug::LogError(
                    "[LMSingleton] Something went really wrong  - there should never be more than 1 singleton! "
                    "Reopenning the scene might fix it.");
                return instance_.get();
            }
            if (!instance_) {
                const std::string type = fullTypeName(typeid(T));
                // Reached only when the search found nothing, so an instance placed in a scene
                // takes precedence over a created one.
                GameObject* go = SceneManager::persistentScene()->createObject("~" + type);
                instance_ = go->AddComponent<T>();
                Debug::Log("[LMSingleton] An instance of " + type + " is needed in the scene, so '" + go->name +
                           "' was created with DontDestroyOnLoad.");
            } else {
                Debug::Log("[LMSingleton] Using instance already created: " + instance_->gameObject()->name);
            }
        }
        return instance_.get();
    }

private:
    // Each T has its own reference and lock, so different singletons don't block one another.
    static inline Ref<T> instance_;
    static inline std::mutex lock_;
};

}  // namespace cs
