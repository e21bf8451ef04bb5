// The publisher tracking endpoint's delivery, off the main thread. An event costs the frame one
// push onto a list, and the frame's events go to the analytics writer thread in one move; there they
// become one JSON record in the on-disk queue, and whenever consent, network and the last answer allow, the queue's front goes out as one
// signed POST, batched with the never-sent records behind it and carrying its id in an
// "Idempotency-Key" header. Delivery is at least once: a record whose answer is lost is sent again
// with the same id. The main thread keeps the clock: it passes the consent state, the network state
// and the retry time, and writes the log lines the worker leaves for it.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "services/LMTrackingAutorization.h"
#include "services/TrackingQueue.h"

namespace cs {

class HttpClient;
struct HttpResponse;

struct TrackingSender {
    std::string idfa, bundleId, sessionId, os, build;
};

struct TrackingEvent {
    std::string evt, value;
    long long ts = 0;
};

class TrackingUplink : public std::enable_shared_from_this<TrackingUplink> {
  public:
    struct Config {
        std::string url, key, keyId, userAgent, dataDir;
        long timeoutMs = 5000;
        HttpClient* client = nullptr;
        TrackingSender sender;
    };
    static constexpr double kMaxBackoffSeconds = 300.0;
    static constexpr const char* kIdHeader = "Idempotency-Key";

    // Reads the queue left by earlier starts (on the worker).
    static std::shared_ptr<TrackingUplink> open(Config config);

    // Main thread.
    void add(TrackingEvent event) { pending_.push_back(std::move(event)); }
    // The events added since the last call go to the worker (every frame, and before any change).
    void handOver();
    // Sends only when Granted and online; Refused empties the queue unsent.
    void setMode(TrackingConsent consent, bool online);
    // Retry timer and the worker's log lines; once per frame.
    void update(double realtime, const std::function<void(LogType, const std::string&)>& log);
    // No more file work or sending; answers still on their way are ignored.
    void close();

    // Readable from any thread.
    size_t queued() const { return queued_.load(); }
    bool sending() const { return inFlight_.load(); }

    // The JSON body of one record, fields in the record's order; text that is not UTF-8 is replaced.
    static std::string body(const TrackingSender& who, const std::vector<TrackingEvent>& events);

  private:
    explicit TrackingUplink(Config config) : config_(std::move(config)) {}
    // Worker thread.
    void onAdd(const std::vector<TrackingEvent>& events);
    void pump();
    void onAnswer(const std::string& id, const HttpResponse& r);
    void say(LogType type, std::string line);

    Config config_;
    TrackingQueue queue_;
    TrackingConsent mode_ = TrackingConsent::Pending;  // worker's copy
    bool online_ = false;
    bool closed_ = false;
    bool waiting_ = false;  // a retry is planned
    int failures_ = 0;
    std::atomic<size_t> queued_{0};
    std::atomic<bool> inFlight_{false};
    // The worker asks for a retry after backoffSeconds_; the generation tells one plan from the next.
    std::atomic<int> backoffGen_{0};
    std::atomic<double> backoffSeconds_{0.0};

    // Main thread.
    std::vector<TrackingEvent> pending_;
    TrackingConsent sentMode_ = TrackingConsent::Pending;
    bool sentOnline_ = false;
    bool modeSent_ = false;
    int plannedGen_ = 0;
    double retryAt_ = -1.0;

    std::mutex logMutex_;
    std::vector<std::pair<LogType, std::string>> lines_;
};

}  // namespace cs
