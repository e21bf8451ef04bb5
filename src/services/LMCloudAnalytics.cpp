#include "services/LMCloudAnalytics.h"

#include "core/Settings.h"

namespace cs {

std::string LMCloudAnalytics::ModuleName() const {
    return Settings::getString("cloudAnalyticsModuleName", "CloudAnalytics");
}

void LMCloudAnalytics::InitializeCallbacks() {
    LMAnalyticsAbstract::InitializeCallbacks();
    if (_subscribed) {
        Log("Revenue events already subscribed; duplicate subscription ignored");
        return;
    }
    _subscribed = true;
}

void LMCloudAnalytics::Initialize() {
    if (state_->initialized || state_->checking.exchange(true)) {
        LogWarning("Already initialized");
        return;
    }
    std::weak_ptr<State> weak = state_;
    std::string name = FormatLog("");
    state_->service.CheckAndFixDependenciesAsync([weak, name](LocalCloudAnalytics::DependencyStatus status) {
        auto s = weak.lock();
        if (!s) return;
        if (status == LocalCloudAnalytics::DependencyStatus::Available) {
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

void LMCloudAnalytics::ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                        int score) {
    if (!ready("Progression event")) return;
    state_->service.LogEvent(toString(status), LocalCloudAnalytics::ParameterLevelName,
                             level + ";" + subLevel + ";" + std::to_string(score));
}

void LMCloudAnalytics::DesignEventSimple(const std::string& eventId, float eventValue) {
    if (!ready("Design event")) return;
    state_->service.LogEvent("DesignEvent:" + eventId, LocalCloudAnalytics::ParameterValue,
                             static_cast<double>(eventValue));
}

void LMCloudAnalytics::DesignEventDictio(const std::string& eventId, const AnalyticsFields&, float eventValue) {
    DesignEventSimple(eventId, eventValue);
}

void LMCloudAnalytics::AdEvent(AdAction action, AdType type, const std::string& adSdkName,
                               const std::string& adPlacement) {
    if (!ready("Ad event")) return;
    std::string name = toString(action) + "-" + toString(type);
    state_->service.LogEvent(name, {{"ad_Placement", adPlacement}, {"ad_Network", adSdkName}});
    Log(name);
}

void LMCloudAnalytics::Revenue(const std::string& format, const std::string& networkName,
                               const std::string& adUnitIdentifier, double revenue) {
    state_->service.LogEvent(LocalCloudAnalytics::EventAdImpression,
                             {{"ad_platform", Settings::getString("mediationPlatformName", "HouseAds")},
                              {"ad_source", networkName},
                              {"ad_unit_name", adUnitIdentifier},
                              {"ad_format", format},
                              {"currency", std::string("USD")},
                              {"value", revenue}});
}

}  // namespace cs
