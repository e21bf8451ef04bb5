// The publisher's tracking endpoint: every hub event becomes part of a signed JSON record POSTed to
// "trackingHost" + "/v1/tracking" (https; plain http only to this machine, for tests). With no host
// (or no key) set nothing is ever sent. Records wait in the on-disk queue until consent is known and
// allows them; a refusal deletes them unsent. Delivery (batching, ids, retries) is TrackingUplink's.
#pragma once
#include <memory>
#include <string>

#include "services/LMAnalyticsAbstract.h"
#include "services/TrackingUplink.h"

namespace cs {

class HttpClient;

class LMAPIManager : public LMAnalyticsAbstract<LMAPIManager> {
  public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "APIManager"; }
    Color LogColor() const override { return LMDebugSettings::Get().colorFor("analyticsService"); }

    void Initialize() override;
    void Update() override;
    void OnDestroy() override;

    void ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                          int score) override;
    void DesignEventSimple(const std::string& eventId, float eventValue) override;
    void DesignEventDictio(const std::string& eventId, const AnalyticsFields& fields,
                           float eventValue) override;
    void AdEvent(AdAction action, analytics::AdType type, const std::string& adSdkName,
                 const std::string& adPlacement) override;

    void NewEvent(const std::string& eventName, const std::string& value);

    bool isInit = false;
    std::string _idfa;
    // Tests point the module at their own client; the game uses the shared one.
    HttpClient* client = nullptr;

    bool enabled() const { return uplink_ != nullptr; }
    // Records waiting on disk (the worker's count; it lags the last event by the writer's nap).
    size_t queued() const { return uplink_ ? uplink_->queued() : 0; }
    static constexpr long kTimeoutMs = 5000;
    long timeoutMs = kTimeoutMs;
    // At exit, how long an answer on its way is awaited, so a delivered record is not sent again.
    int exitGraceMs = 1000;

    // "trackingHost" as the address records go to; "" with a reason when it cannot be used.
    static std::string trackingUrl(std::string host, std::string* problem);

  private:
    void applyConsent();
    std::shared_ptr<TrackingUplink> uplink_;
    int privacySubscription_ = 0;
};

}  // namespace cs
