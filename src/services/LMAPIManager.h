// The publisher's tracking endpoint: every hub event becomes one signed JSON record POSTed to
// "trackingHost" + "/v1/tracking". With no host (or no key) set nothing is ever sent. A record whose
// POST fails is kept in the on-disk queue and sent again, oldest first and one at a time, at the
// next start and with back-off during the session, so an offline session loses nothing.
#pragma once
#include <map>
#include <string>

#include "services/LMAnalyticsAbstract.h"
#include "services/TrackingQueue.h"

namespace cs {

class HttpClient;
struct HttpResponse;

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
    // The JSON body of one event, fields in the record's order.
    std::string trackingRecord(const std::string& eventName, const std::string& value, long long ts) const;

    bool isInit = false;
    std::string _idfa;
    // Tests point the module at their own client; the game uses the shared one.
    HttpClient* client = nullptr;

    bool enabled() const { return !url_.empty(); }
    const TrackingQueue& queue() const { return queue_; }
    static constexpr long kTimeoutMs = 5000;
    long timeoutMs = kTimeoutMs;
    // At exit, how long answers to records still on their way are awaited before they are queued.
    int exitGraceMs = 1000;
    static constexpr double kMaxBackoffSeconds = 300.0;

  private:
    void post(const std::string& body, bool fromQueue);
    void answered(const std::string& body, bool fromQueue, const HttpResponse& r);
    void sendNextQueued();
    void enqueue(std::string body);

    std::string url_, key_, keyId_, userAgent_, bundleId_, sessionId_, os_, build_;
    TrackingQueue queue_;
    std::map<int, std::string> inFlight_;  // fresh records not yet answered
    int nextFlight_ = 1;
    bool queueBusy_ = false;
    std::string queueFlight_;  // the queued record on its way
    int failures_ = 0;
    double retryAt_ = -1.0;  // real time of the next queue attempt; < 0: none planned
};

}  // namespace cs
