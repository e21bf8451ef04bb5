/*
 * Passes game events and ad revenue to the GameStatsService object found in the scene. Initialize
 * configures that object, subscribes to the revenue events, starts the service and only then
 * records it as usable, which is what ready() tests for the event methods. Those methods also
 * translate the hub's enumerations into the service's own. Revenue arrives through the
 * subscriptions and asks the service directly whether it has started.
 */
#include "services/LMGameStats.h"

#include "core/Settings.h"
#include "services/AnalyticsDevice.h"
#include "services/RevenueEvents.h"

namespace cs {

std::string LMGameStats::ModuleName() const {
    return Settings::getString("gameStatsModuleName", "GameStats");
}

void LMGameStats::Initialize() {
    if (initialized_) {
        LogWarning("Already initialized");
        return;
    }
    GameStatsService* service = FindObjectOfType<GameStatsService>();
    if (!service) {
        // Returns with initialized_ still false, so a later call can try again once the object
        // exists.
        LogError("No GameStatsService object in the scene: the service cannot start");
        return;
    }
    service->ConfigureGameKeys("Linux", Settings::getString("gameStatsGameKey"),
                               Settings::getSecret("gameStatsSecretKey", "CURBSIDE_GAMESTATS_SECRET"));
    service->ConfigureBuild(AnalyticsDevice::kAppVersion);
    service->infoLog = false;
    service->verboseLog = false;
    service->manualSessionHandling = true;
    service->nativeErrorReporting = true;
    // The handlers capture this, so they must not outlive the module; each subscription is handed
    // to keep() for that reason.
    for (auto [event, label] : revenueEvents())
        keep(*event,
             event->Subscribe([this, format = std::string(label)](const std::string&, const LMadInfo& info) {
                 Revenue(format, info.NetworkName, info.AdUnitIdentifier, info.Revenue);
             }));
    service->Initialize();
    service_ = service;
    initialized_ = true;
}

bool LMGameStats::ready(const char* what) {
    // Tests the pointer as well as the flag, because callers dereference service_ right after a
    // true result.
    if (initialized_ && service_) return true;
    LogWarning(std::string(what) + " dropped: not initialized");
    return false;
}

void LMGameStats::ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                   int score) {
    if (!ready("Progression event")) return;
    // Converted by number, so both enumerations must give the same status the same value.
    auto s = static_cast<GameStatsService::ProgressionStatus>(static_cast<int>(status));
    // A score of -1 means there is none and selects the shorter overload; a score of 0 is still
    // sent.
    if (score == -1)
        service_->AddProgressionEvent(s, level, subLevel);
    else
        service_->AddProgressionEvent(s, level, subLevel, score);
}

void LMGameStats::DesignEventSimple(const std::string& eventId, float eventValue) {
    if (!ready("Design event")) return;
    service_->AddDesignEvent(eventId, static_cast<double>(eventValue));
}

void LMGameStats::DesignEventDictio(const std::string& eventId, const AnalyticsFields& fields,
                                    float eventValue) {
    if (!ready("Design event")) return;
    service_->AddDesignEvent(eventId, static_cast<double>(eventValue), fieldsText(fields));
}

void LMGameStats::AdEvent(AdAction action, analytics::AdType type, const std::string& adSdkName,
                          const std::string& adPlacement) {
    if (!ready("Ad event")) return;
    // The service has enumerations of its own; they match the hub's by name.
    auto byName = [](const std::string& n, auto undefined) {
        using E = decltype(undefined);
        // Compares names for the values 1 to 7 and falls back to the argument, whose type also
        // selects the enumeration to search. A service value above 7 would be reported as
        // Undefined unless this bound grows.
        for (int i = 1; i <= 7; ++i)
            if (GameStatsService::name(static_cast<E>(i)) == n) return static_cast<E>(i);
        return undefined;
    };
    service_->AddAdEvent(byName(toString(action), GameStatsService::AdAction::Undefined),
                         byName(toString(type), GameStatsService::AdType::Undefined), adSdkName, adPlacement);
}

void LMGameStats::Revenue(const std::string& format, const std::string& networkName,
                          const std::string& adUnitIdentifier, double revenue) {
    // Revenue that comes before the service has started is dropped without the warning that
    // ready() gives.
    if (service_ && service_->initialized())
        service_->OnImpressionRevenue(format, networkName, adUnitIdentifier, revenue);
}

}  // namespace cs
