// The cloud analytics service module. It is ready only once the service's dependency check says
// "available"; until then (for the whole process if it never does) its events are dropped with a
// warning, except ad revenue, which the service takes regardless.
#pragma once
#include <atomic>
#include <memory>

#include "services/LMAnalyticsAbstract.h"
#include "services/LocalAnalyticsServices.h"

namespace cs {

class LMCloudAnalytics : public LMAnalyticsAbstract<LMCloudAnalytics> {
  public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override;
    Color LogColor() const override { return LMDebugSettings::Get().colorFor("analyticsService"); }

    void InitializeCallbacks() override;
    void Initialize() override;
    bool initialized() const { return state_->initialized; }

    void ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                          int score) override;
    void DesignEventSimple(const std::string& eventId, float eventValue) override;
    void DesignEventDictio(const std::string& eventId, const AnalyticsFields& fields,
                           float eventValue) override;
    void AdEvent(AdAction action, analytics::AdType type, const std::string& adSdkName,
                 const std::string& adPlacement) override;

    // Revenue subscriptions are made once per process and reach whichever instance is alive.
    static inline bool _subscribed = false;
    static void resetForTests() { _subscribed = false; }

  private:
    // Shared with the dependency check, which may complete after this component is gone.
    struct State {
        LocalCloudAnalytics service;
        std::atomic<bool> initialized{false};
        std::atomic<bool> checking{false};
    };
    bool ready(const char* what);
    static void revenue(const std::string& format, const std::string& network, const std::string& unit,
                        double value);
    std::shared_ptr<State> state_ = std::make_shared<State>();
    static inline std::weak_ptr<State> live_;
};

}  // namespace cs
