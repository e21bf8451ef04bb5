#include "services/LMAPIManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/Settings.h"
#include "engine/Platform.h"
#include "engine/Time.h"
#include "services/AnalyticsDevice.h"
#include "services/AnalyticsLogWriter.h"
#include "services/HttpClient.h"
#include "services/LMAPIHelpers.h"
#include "services/LocalAnalyticsServices.h"

namespace cs {
namespace {
// Addresses default to HTTPS; anything but a web address is refused.
std::string trackingUrl(std::string host, std::string* problem) {
    while (!host.empty() && (host.back() == '/' || host.back() == ' ')) host.pop_back();
    if (host.empty()) return "";
    for (unsigned char c : host)
        if (c <= 0x20 || c >= 0x7F) {
            *problem = "trackingHost contains blanks or control characters";
            return "";
        }
    if (host.find("://") == std::string::npos) host = "https://" + host;
    if (host.rfind("http://", 0) != 0 && host.rfind("https://", 0) != 0) {
        *problem = "trackingHost must be an http or https address";
        return "";
    }
    return host + "/v1/tracking";
}

// A refused record (the server read it and said no) is not worth sending again; anything that looks
// like the server or the way to it being unwell is.
bool worthRetrying(const HttpResponse& r) {
    if (!r.transferred()) return true;
    return r.status >= 500 || r.status == 408 || r.status == 429 || r.status < 200;
}
}  // namespace

void LMAPIManager::Initialize() {
    if (isInit) {
        LogWarning("Already initialized");
        return;
    }
    isInit = true;
    const std::string t = std::to_string(AnalyticsDevice::unixSeconds());
    if (!client) client = &HttpClient::shared();

    std::string problem;
    const std::string url = trackingUrl(Settings::getString("trackingHost"), &problem);
    key_ = Settings::getSecret("trackingKey", "CURBSIDE_TRACKING_KEY");
    if (!problem.empty()) {
        LogWarning(problem + ": tracking disabled");
    } else if (url.empty()) {
        Log("No trackingHost set: tracking disabled");
    } else if (key_.empty()) {
        LogWarning("No tracking key set (trackingKey or CURBSIDE_TRACKING_KEY): tracking disabled");
    } else {
        if (!LMAPIHelpers::isValidKey(key_))
            LogWarning("The tracking key is not 16 ASCII characters; the endpoint may refuse the records");
        url_ = url;
        keyId_ = LMAPIHelpers::GetBitString(key_);
        userAgent_ = AnalyticsDevice::deviceModel();
        bundleId_ = AnalyticsDevice::bundleId();
        sessionId_ = AnalyticsDevice::sessionId();
        os_ = AnalyticsDevice::osDescription();
        build_ = AnalyticsDevice::kAppVersion;
        queue_.load(Platform::dataPath());
    }
    // The desktop has no advertising identifier of its own: a stored per-installation one stands in.
    _idfa = AnalyticsDevice::advertisingIdentifier();
    NewEvent("ga_user", t);
    sendNextQueued();
}

void LMAPIManager::ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                    int score) {
    if (!isInit) return LogWarning("Progression event dropped: not initialized");
    NewEvent(toString(status), level + subLevel + std::to_string(score));
}

void LMAPIManager::DesignEventSimple(const std::string& eventId, float eventValue) {
    if (!isInit) return LogWarning("Design event dropped: not initialized");
    NewEvent(eventId, floatText(eventValue));
}

void LMAPIManager::DesignEventDictio(const std::string& eventId, const AnalyticsFields& fields,
                                     float eventValue) {
    if (!isInit) return LogWarning("Design event dropped: not initialized");
    NewEvent(eventId, floatText(eventValue) + "-" + fieldsText(fields));
}

void LMAPIManager::AdEvent(AdAction action, analytics::AdType type, const std::string& adSdkName,
                           const std::string& adPlacement) {
    if (!isInit) return LogWarning("Ad event dropped: not initialized");
    NewEvent(toString(action) + "-" + toString(type), adSdkName + "-" + adPlacement);
}

std::string LMAPIManager::trackingRecord(const std::string& eventName, const std::string& value,
                                         long long ts) const {
    std::string body;
    body.reserve(256 + eventName.size() + value.size());
    body += "{\"idfa\":" + jsonQuote(_idfa);
    body += ",\"bundle_id\":" + jsonQuote(bundleId_);
    body += ",\"session_id\":" + jsonQuote(sessionId_);
    body += ",\"os\":" + jsonQuote(os_);
    body += ",\"build\":" + jsonQuote(build_);
    body += ",\"metrics\":[{\"evt\":" + jsonQuote(eventName) + ",\"value\":" + jsonQuote(value) +
            ",\"ts\":\"" + std::to_string(ts) + "\"}]}";
    return body;
}

void LMAPIManager::NewEvent(const std::string& eventName, const std::string& value) {
    if (!enabled()) return;
    std::string body = trackingRecord(eventName, value, AnalyticsDevice::unixSeconds());
    // While the queue still holds older records, or there is no network, the new one waits its turn.
    if (!queue_.empty() || !Platform::isNetworkReachable()) {
        enqueue(std::move(body));
        if (!queueBusy_ && retryAt_ < 0) sendNextQueued();
        return;
    }
    post(body, false);
}

void LMAPIManager::post(const std::string& body, bool fromQueue) {
    HttpRequest req;
    req.url = url_;
    req.method = "POST";
    req.body = body;
    req.timeoutMs = timeoutMs;
    req.maxBodyBytes = 64 * 1024;
    req.headers = {"Content-Type: application/json",
                   "Authorization: hmac " + keyId_ + " " + LMAPIHelpers::CreateToken(body, key_),
                   "User-Agent: " + userAgent_};
    int flight = 0;
    if (fromQueue) {
        queueBusy_ = true;
        queueFlight_ = body;
    } else {
        flight = nextFlight_++;
        inFlight_[flight] = body;
    }
    Ref<LMAPIManager> self = this;
    client->send(std::move(req), [self, flight, fromQueue](const HttpResponse& r) {
        if (!self) return;  // gone: its unanswered records were queued when it went
        std::string sent;
        if (!fromQueue) {
            auto it = self->inFlight_.find(flight);
            if (it == self->inFlight_.end()) return;
            sent = std::move(it->second);
            self->inFlight_.erase(it);
        }
        self->answered(sent, fromQueue, r);
    });
}

void LMAPIManager::answered(const std::string& body, bool fromQueue, const HttpResponse& r) {
    if (fromQueue) queueBusy_ = false;
    // A full queue may have pushed the record out while it travelled; then the front is another one.
    auto popSent = [this] {
        if (!queue_.empty() && queue_.front() == queueFlight_) queue_.popFront();
        queueFlight_.clear();
    };
    if (r.ok()) {
        Log("API POST");
        if (fromQueue) {
            popSent();
            failures_ = 0;
            sendNextQueued();
        }
        return;
    }
    const std::string why = r.transferred() ? "HTTP " + std::to_string(r.status) : r.error;
    if (!worthRetrying(r)) {
        LogError("API POST refused (" + why + "); record dropped");
        if (fromQueue) {
            popSent();
            sendNextQueued();
        }
        return;
    }
    LogError("API POST failed: " + why);
    if (!fromQueue) enqueue(body);
    // Back off: 2, 4, 8 ... seconds, at most five minutes, until the next start at the latest.
    ++failures_;
    retryAt_ =
        Time::realtimeSinceStartup + std::min(kMaxBackoffSeconds, std::pow(2.0, std::min(failures_, 16)));
}

void LMAPIManager::enqueue(std::string body) {
    if (int dropped = queue_.push(std::move(body)))
        LogWarning("Tracking queue full: " + std::to_string(dropped) + " oldest record(s) dropped");
}

void LMAPIManager::sendNextQueued() {
    if (!enabled() || queueBusy_ || queue_.empty() || !Platform::isNetworkReachable()) return;
    retryAt_ = -1.0;
    post(queue_.front(), true);
}

void LMAPIManager::Update() {
    if (retryAt_ >= 0 && Time::realtimeSinceStartup >= retryAt_) sendNextQueued();
}

void LMAPIManager::OnDestroy() {
    LMAnalyticsAbstract::OnDestroy();
    // The last level's records are usually still travelling when the game closes, and a short session
    // may not have emptied the queue: give both a moment (this is the exit, not a frame).
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(exitGraceMs);
    while (client && (!inFlight_.empty() || queueBusy_) && std::chrono::steady_clock::now() < until) {
        client->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Records still on their way are kept for the next start rather than lost with the process.
    if (!inFlight_.empty()) {
        for (auto& [id, body] : inFlight_) queue_.push(std::move(body));
        inFlight_.clear();
    }
    AnalyticsLogWriter::instance().flush();
}

}  // namespace cs
