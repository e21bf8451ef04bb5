/*
 * Sends progression, design, ad and ad revenue events to the cloud analytics service. Initialize
 * starts a dependency check, and its callback turns collection on and sets the flag that ready()
 * tests before the event methods log. Revenue takes another path: the handlers subscribed in
 * InitializeCallbacks call a static function that finds the current State through the weak pointer
 * live_ and skips that test. Revenue therefore needs InitializeCallbacks to have run, but not
 * Initialize.
 */
#include "services/LMCloudAnalytics.h"

#include "core/Settings.h"
#include "services/RevenueEvents.h"

namespace cs {

std::string LMCloudAnalytics::ModuleName() const {
    return Settings::getString("cloudAnalyticsModuleName", "CloudAnalytics");
}

void LMCloudAnalytics::InitializeCallbacks() {
    LMAnalyticsAbstract::InitializeCallbacks();
    // Set before the early return below, so a later instance takes over the handlers that the
    // first one subscribed.
    live_ = state_;
    if (_subscribed) {
        Log("Revenue events already subscribed; duplicate subscription ignored");
        return;
    }
    for (auto [event, label] : revenueEvents())
        event->Subscribe([format = std::string(label)](const std::string&, const LMadInfo& info) {
            revenue(format, info.NetworkName, info.AdUnitIdentifier, info.Revenue);
        });
    _subscribed = true;
}

void LMCloudAnalytics::revenue(const std::string& format, const std::string& network, const std::string& unit,
                               double value) {
    // Once the owning instance is gone the lock fails and the impression is dropped without a log
    // line.
    if (auto s = live_.lock()) {
        s->service.LogEvent(LocalCloudAnalytics::EventAdImpression,
                            {{"ad_platform", Settings::getString("mediationPlatformName", "HouseAds")},
                             {"ad_source", network},
                             {"ad_unit_name", unit},
                             {"ad_format", format},
                             {"currency", std::string("USD")},
                             {"value", value}});
    }
}

void LMCloudAnalytics::Initialize() {
    // The exchange claims the check atomically, so two calls cannot both start it. Nothing here
    // sets checking back to false, so after a failed check a further call only warns.
    if (state_->initialized || state_->checking.exchange(true)) {
        LogWarning("Already initialized");
        return;
    }
    std::weak_ptr<State> weak = state_;
    // Built now because the callback may run after this object is gone and so must not use its
    // members.
    std::string name = FormatLog("");
    state_->service.CheckAndFixDependenciesAsync([weak, name](LocalCloudAnalytics::DependencyStatus status) {
        auto s = weak.lock();
        if (!s) return;
        if (status == LocalCloudAnalytics::DependencyStatus::Available) {
            // Collection goes on before the flag is set, so an event that passes ready() finds it
            // enabled.
            s->service.SetAnalyticsCollectionEnabled(true);
            s->initialized = true;
        } else if (LMDebugSettings::Get().logEnabled) {
            Debug::LogError(name + "Could not resolve all dependencies: unavailable");
        }
    });
}

bool LMCloudAnalytics::ready(const char* what) {
    if (state_->initialized) return true;
    LogWarning(std::string(what) + " dropped: not initialized");
    return false;
}

void LMCloudAnalytics::ProgressionEvent(LevelStatus status, const std::string& level,
                                        const std::string& subLevel, int score) {
    if (!ready("Progression event")) return;
    // Level "3", subLevel "1" and score 250 travel as the single text "3;1;250".
    state_->service.LogEvent(toString(status), LocalCloudAnalytics::ParameterLevelName,
                             level + ";" + subLevel + ";" + std::to_string(score));
}

void LMCloudAnalytics::DesignEventSimple(const std::string& eventId, float eventValue) {
    if (!ready("Design event")) return;
    state_->service.LogEvent("DesignEvent:" + eventId, LocalCloudAnalytics::ParameterValue,
                             static_cast<double>(eventValue));
}

void LMCloudAnalytics::DesignEventDictio(const std::string& eventId, const AnalyticsFields&,
                                         float eventValue) {
    // The fields are not sent; only the id and the value reach the service.
    DesignEventSimple(eventId, eventValue);
}

void LMCloudAnalytics::AdEvent(AdAction action, analytics::AdType type, const std::string& adSdkName,
                               const std::string& adPlacement) {
    if (!ready("Ad event")) return;
    std::string name = toString(action) + "-" + toString(type);
    state_->service.LogEvent(name, {{"ad_Placement", adPlacement}, {"ad_Network", adSdkName}});
    Log(name);
}

}  // namespace cs
