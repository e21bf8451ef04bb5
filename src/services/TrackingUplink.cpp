/*
 * Turns tracking events into signed POSTs while file work, signing and sending stay off the
 * caller's thread. The main-thread calls collect events and post closures to AnalyticsLogWriter;
 * running there one after another is what protects queue_, mode_, online_, closed_ and waiting_,
 * which have no lock. A record passes from onAdd through pump to the HTTP client, and onAnswer
 * returns to the same writer thread before it removes the record or plans a retry, then pumps
 * again. The atomics and the log lines under logMutex_ are what the two sides share directly.
 */
#include "services/TrackingUplink.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "services/AnalyticsLogWriter.h"
#include "services/HttpClient.h"
#include "services/LMAPIHelpers.h"

namespace cs {
namespace {
// A refused record (the server read it and said no) is not worth sending again; anything that looks
// like the server or the way to it being unwell is.
bool worthRetrying(const HttpResponse& r) {
    if (!r.transferred()) return true;
    // 503, 408 and 429 are tried again, while 400, 404 and also a 302 count as refused and cost
    // the record.
    return r.status >= 500 || r.status == 408 || r.status == 429 || r.status < 200;
}
}  // namespace

std::string TrackingUplink::body(const TrackingSender& who, const std::vector<TrackingEvent>& events) {
    nlohmann::ordered_json j;
    j["idfa"] = who.idfa;
    j["bundle_id"] = who.bundleId;
    j["session_id"] = who.sessionId;
    j["os"] = who.os;
    j["build"] = who.build;
    // ordered_json keeps its members in a vector, so adding another key to j after this line could
    // move the array and leave metrics dangling.
    auto& metrics = j["metrics"] = nlohmann::ordered_json::array();
    for (const TrackingEvent& e : events)
        metrics.push_back({{"evt", e.evt}, {"value", e.value}, {"ts", std::to_string(e.ts)}});
    // The default handler would throw on invalid UTF-8. The indent of -1 keeps the body on one
    // line, which the queue file with its one record per line depends on.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::shared_ptr<TrackingUplink> TrackingUplink::open(Config config) {
    std::shared_ptr<TrackingUplink> up(new TrackingUplink(std::move(config)));
    // Posted before the caller gets the pointer, so old records are loaded before any event can be
    // added behind them.
    AnalyticsLogWriter::instance().post([up] {
        up->queue_.load(up->config_.dataDir);
        up->queued_ = up->queue_.size();
    });
    return up;
}

void TrackingUplink::handOver() {
    if (pending_.empty()) return;
    AnalyticsLogWriter::instance().post(
        [self = shared_from_this(), events = std::move(pending_)] { self->onAdd(events); });
    pending_.clear();
}

void TrackingUplink::setMode(TrackingConsent consent, bool online) {
    // modeSent_ lets the first call through even when it equals the initial Pending and offline
    // values.
    if (modeSent_ && consent == sentMode_ && online == sentOnline_) return;
    handOver();  // what was made before the change is judged as it was
    modeSent_ = true;
    sentMode_ = consent;
    sentOnline_ = online;
    AnalyticsLogWriter::instance().post([self = shared_from_this(), consent, online] {
        if (self->closed_) return;
        // The worker starts as Pending, so a first Refused also counts as a change and deletes
        // records loaded from earlier starts.
        const bool refusedNow =
            consent == TrackingConsent::Refused && self->mode_ != TrackingConsent::Refused;
        self->mode_ = consent;
        self->online_ = online;
        if (refusedNow && !self->queue_.empty()) {
            self->say(LogType::Log, "Tracking refused: " + std::to_string(self->queue_.size()) +
                                        " held record(s) deleted unsent");
            self->queue_.clear();
            self->queued_ = 0;
        }
        self->pump();
    });
}

void TrackingUplink::update(double realtime, const std::function<void(LogType, const std::string&)>& log) {
    handOver();
    const int gen = backoffGen_.load(std::memory_order_acquire);
    // A new generation means onAnswer planned a retry. The acquire load pairs with its release
    // increment, so the relaxed read sees the matching delay: noticed at 10 s with a delay of 2 s,
    // the retry is due at 12 s.
    if (gen != plannedGen_) {
        plannedGen_ = gen;
        retryAt_ = realtime + backoffSeconds_.load(std::memory_order_relaxed);
    }
    if (retryAt_ >= 0 && realtime + 1e-9 >= retryAt_) {
        retryAt_ = -1.0;
        AnalyticsLogWriter::instance().post([self = shared_from_this(), gen] {
            if (self->closed_ || gen != self->backoffGen_.load() || !self->waiting_) return;
            self->waiting_ = false;
            self->pump();
        });
    }
    std::vector<std::pair<LogType, std::string>> lines;
    {
        std::lock_guard lock(logMutex_);
        if (lines_.empty()) return;
        // Swapping under the lock and logging after it keeps the worker's say() from waiting on
        // the log callback.
        lines.swap(lines_);
    }
    for (auto& [type, line] : lines) log(type, line);
}

void TrackingUplink::close() {
    handOver();
    // Posted after handOver(), so the last events are still written to the queue before closed_
    // stops onAdd.
    AnalyticsLogWriter::instance().post([self = shared_from_this()] { self->closed_ = true; });
}

void TrackingUplink::say(LogType type, std::string line) {
    std::lock_guard lock(logMutex_);
    lines_.emplace_back(type, std::move(line));
}

void TrackingUplink::onAdd(const std::vector<TrackingEvent>& events) {
    // While consent is Pending the events are stored and wait; pump() holds them back.
    if (closed_ || mode_ == TrackingConsent::Refused) return;
    if (int dropped = queue_.push(body(config_.sender, events)))
        say(LogType::Warning,
            "Tracking queue full: " + std::to_string(dropped) + " oldest record(s) dropped");
    queued_ = queue_.size();
    pump();
}

void TrackingUplink::pump() {
    // Nothing polls these conditions: the code that changes one calls pump() afterwards. inFlight_
    // allows one request at a time, which keeps the record being sent at the front.
    if (closed_ || mode_ != TrackingConsent::Granted || !online_ || inFlight_ || waiting_ || queue_.empty())
        return;
    const TrackingRecord& r = queue_.sealFront();
    queued_ = queue_.size();
    HttpRequest req;
    req.url = config_.url;
    req.method = "POST";
    req.body = r.body;
    req.timeoutMs = config_.timeoutMs;
    req.maxBodyBytes = 64 * 1024;
    req.completeOnWorker = true;
    req.headers = {
        "Content-Type: application/json",
        "Authorization: hmac " + config_.keyId + " " + LMAPIHelpers::CreateToken(r.body, config_.key),
        "User-Agent: " + config_.userAgent, std::string(kIdHeader) + ": " + r.id};
    inFlight_ = true;
    // The answer comes on the HTTP worker; it is handled here, in order with the file work.
    config_.client->send(std::move(req), [self = shared_from_this(), id = r.id](const HttpResponse& resp) {
        AnalyticsLogWriter::instance().post([self, id, resp] { self->onAnswer(id, resp); });
    });
}

void TrackingUplink::onAnswer(const std::string& id, const HttpResponse& r) {
    inFlight_ = false;
    if (closed_) return;  // the process is ending; the record stays queued for the next start
    // Emptied meanwhile (refused): there is nothing left to account for.
    const bool front = !queue_.empty() && queue_.front().id == id;
    if (r.ok()) {
        say(LogType::Log, "API POST");
        if (front) queue_.popFront();
        failures_ = 0;
    } else if (!worthRetrying(r)) {
        say(LogType::Error, "API POST refused (HTTP " + std::to_string(r.status) + "); record dropped");
        if (front) queue_.popFront();
    } else {
        say(LogType::Error,
            "API POST failed: " + (r.transferred() ? "HTTP " + std::to_string(r.status) : r.error));
        // Back off: 2, 4, 8 ... seconds, at most five minutes, until the next start at the latest.
        ++failures_;
        waiting_ = true;
        // The delay must be stored before the generation is raised, or update() could pair the new
        // plan with the old delay. The eighth failure in a row gives 256 s; the ninth would give
        // 512 and is cut to 300.
        backoffSeconds_.store(std::min(kMaxBackoffSeconds, std::pow(2.0, std::min(failures_, 16))),
                              std::memory_order_relaxed);
        backoffGen_.fetch_add(1, std::memory_order_release);
    }
    queued_ = queue_.size();
    // After a delivery or a refusal this sends the next record; after a failure waiting_ makes it
    // return at once.
    pump();
}

}  // namespace cs
