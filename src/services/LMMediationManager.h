// The mediation main module: starts the ad network once consent has settled, and acknowledges
// impression revenue in the log.
#pragma once
#include "services/LMModule.h"

namespace cs {

class LMMediationManager : public LMModuleMain<LMMediationManager> {
  public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "Mediation"; }
    Color LogColor() const override { return LMDebugSettings::Get().colorFor("mediation"); }
    void InitializeCallbacks() override;
    void Initialize() override;
    void OnDestroy() override;

  private:
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace cs
