// The attribution area: its hub, raised once consent has settled, and its main module.
#pragma once
#include <functional>
#include <vector>

#include "services/LMHub.h"
#include "services/LMModule.h"

namespace cs {

class LMMMP {
  public:
    static inline LMEvent<> Initialisation;
    static void Init() {
        // Nothing is remembered when nobody listens, so a handler added after Init misses the
        // start.
        if (Initialisation.hasSubscribers()) Initialisation.Raise();
    }
    static void resetForTests() { Initialisation.Clear(); }
};

class LMMMPManager : public LMModuleMain<LMMMPManager> {
  public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "MMP"; }
    Color LogColor() const override { return LMDebugSettings::Get().colorFor("mmp"); }
    void InitializeCallbacks() override;
    void OnAwake() override {}
    void OnStart() override {}
    // Runs from the consent event; the raise also reaches this manager's own log handler.
    void Initialize() override { LMMMP::Init(); }
    void OnDestroy() override;

  private:
    // Each entry holds a reference to a static event and a handler id, so it stays valid until
    // OnDestroy runs it.
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace cs
