// The second analytics service module: forwards every hub event one to one to the service, which
// needs its own object in the scene and the game's keys.
#pragma once
#include "services/LMAnalyticsAbstract.h"
#include "services/LocalAnalyticsServices.h"

namespace cs {

class LMGameStats : public LMAnalyticsAbstract<LMGameStats> {
  public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override;
    Color LogColor() const override { return LMDebugSettings::Get().colorFor("analyticsService"); }

    void Initialize() override;
    bool initialized() const { return initialized_; }

    void ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                          int score) override;
    void DesignEventSimple(const std::string& eventId, float eventValue) override;
    void DesignEventDictio(const std::string& eventId, const AnalyticsFields& fields,
                           float eventValue) override;
    void AdEvent(AdAction action, analytics::AdType type, const std::string& adSdkName,
                 const std::string& adPlacement) override;
    // The service's own impression-revenue listener, fed by the mediation hub.
    void Revenue(const std::string& format, const std::string& networkName,
                 const std::string& adUnitIdentifier, double revenue);

  private:
    bool ready(const char* what);
    Ref<GameStatsService> service_;
    bool initialized_ = false;
};

}  // namespace cs
