// The analytics area's main module: starts analytics as soon as the first scene starts, without
// waiting for consent.
#pragma once
#include "services/LMModule.h"

namespace cs {

class LMAnalyticsManager : public LMModuleMain<LMAnalyticsManager> {
  public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "Analytics"; }
    Color LogColor() const override { return LMDebugSettings::Get().colorFor("analytics"); }
    void InitializeCallbacks() override;
    void OnAwake() override {}
    void OnStart() override { Initialize(); }
    void Initialize() override;
    void OnDestroy() override;

  private:
    int subscription_ = 0;
    int adEvents_ = 0;
};

}  // namespace cs
