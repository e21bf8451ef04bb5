/*
 * Turns hub events into name and value records and hands them to a TrackingUplink, which is opened
 * only if Initialize found a usable address and a key. The event handlers shape the value and meet
 * in NewEvent, which drops the record when there is no uplink or the player has opted out. Update
 * passes consent and network state to the uplink and logs the lines it left. OnDestroy detaches
 * from the hub first, then gives the uplink a bounded time to finish.
 */
#include "services/LMAPIManager.h"

#include <chrono>
#include <thread>

#include "core/Settings.h"
#include "engine/Platform.h"
#include "engine/Time.h"
#include "engine/Urls.h"
#include "services/AnalyticsDevice.h"
#include "services/AnalyticsLogWriter.h"
#include "services/HttpClient.h"
#include "services/LMAPIHelpers.h"

namespace cs {

// problem must not be null and must start out empty: an unset host returns "" without touching it,
// a refused one returns "" with the reason. Initialize tells a plain "not set" from a warning by
// that. Trailing slashes and spaces go first, so a host ending in "/" does not give a doubled
// slash before the path.
std::string LMAPIManager::trackingUrl(std::string host, std::string* problem) {
    while (!host.empty() && (host.back() == '/' || host.back() == ' ')) host.pop_back();
    if (host.empty()) return "";
    for (unsigned char c : host)
        if (c <= 0x20 || c >= 0x7F) {
            *problem = "trackingHost contains blanks or control characters";
            return "";
        }
    // A host that names a scheme keeps it, and anything but the two lower-case prefixes is refused
    // below. rfind with position 0 is a prefix test.
    if (host.find("://") == std::string::npos) host = "https://" + host;
    const bool https = host.rfind("https://", 0) == 0;
    const bool http = host.rfind("http://", 0) == 0;
    if (!https && !http) {
        *problem = "trackingHost must be an https address";
        return "";
    }
    // The records carry the advertising id and are signed: never in the clear over a network.
    if (http && !isLoopbackHost(urlHost(host))) {
        *problem = "trackingHost must be https (plain http only to this machine)";
        return "";
    }
    // After a "?" or "#" the appended path would become part of the query or fragment, and an "@"
    // would make the text before it user information instead of the host.
    if (host.find('@') != std::string::npos || host.find_first_of("?#") != std::string::npos) {
        *problem = "trackingHost must be a plain host address, without user, query or fragment";
        return "";
    }
    return host + "/v1/tracking";
}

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
    const std::string key = Settings::getSecret("trackingKey", "CURBSIDE_TRACKING_KEY");
    // The desktop has no advertising identifier of its own: a stored per-installation one stands in.
    _idfa = AnalyticsDevice::advertisingIdentifier();
    if (!problem.empty()) {
        LogWarning(problem + ": tracking disabled");
    } else if (url.empty()) {
        Log("No trackingHost set: tracking disabled");
    } else if (key.empty()) {
        LogWarning("No tracking key set (trackingKey or CURBSIDE_TRACKING_KEY): tracking disabled");
    } else {
        if (!LMAPIHelpers::isValidKey(key))
            LogWarning("The tracking key is not 16 ASCII characters; the endpoint may refuse the records");
        TrackingUplink::Config c;
        c.url = url;
        c.key = key;
        c.keyId = LMAPIHelpers::GetBitString(key);
        c.userAgent = AnalyticsDevice::deviceModel();
        c.dataDir = Platform::dataPath();
        c.timeoutMs = timeoutMs;
        c.client = client;
        c.sender = {_idfa, AnalyticsDevice::bundleId(), AnalyticsDevice::sessionId(),
                    AnalyticsDevice::osDescription(), AnalyticsDevice::kAppVersion};
        uplink_ = TrackingUplink::open(std::move(c));
        applyConsent();
        // A switch in the settings empties the queue before the next event, not at the next frame.
        privacySubscription_ = LMTrackingAutorization::OnPrivacyChanged.Subscribe([this] { applyConsent(); });
    }
    // Runs even with tracking disabled, where NewEvent just returns. With an uplink, consent was
    // applied above before this first record is added.
    NewEvent("ga_user", t);
}

// The three parts are joined without separators: level "12", subLevel "3" and score 450 give
// "123450".
void LMAPIManager::ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                    int score) {
    if (!isInit) return LogWarning("Progression event dropped: not initialized");
    NewEvent(toString(status), level + subLevel + std::to_string(score));
}

void LMAPIManager::DesignEventSimple(const std::string& eventId, float eventValue) {
    if (!isInit) return LogWarning("Design event dropped: not initialized");
    NewEvent(eventId, floatText(eventValue));
}

// A value of 1.5 with fields a=1 and b=2 becomes "1.5-a:1,b:2".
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

void LMAPIManager::NewEvent(const std::string& eventName, const std::string& value) {
    if (!uplink_ || LMTrackingAutorization::isTrackingOptedOut()) return;
    uplink_->add({eventName, value, AnalyticsDevice::unixSeconds()});
}

void LMAPIManager::applyConsent() {
    if (uplink_) uplink_->setMode(LMTrackingAutorization::trackingConsent(), Platform::isNetworkReachable());
}

void LMAPIManager::Update() {
    if (!uplink_) return;
    applyConsent();
    uplink_->update(Time::realtimeSinceStartup, [this](LogType type, const std::string& line) {
        if (type == LogType::Error)
            LogError(line);
        else if (type == LogType::Warning)
            LogWarning(line);
        else
            Log(line);
    });
}

// Unsubscribing comes first because the handlers capture this and must not add records while the
// uplink winds down. Zeroing the id keeps a second call from unsubscribing twice.
void LMAPIManager::OnDestroy() {
    LMAnalyticsAbstract::OnDestroy();
    if (privacySubscription_) LMTrackingAutorization::OnPrivacyChanged.Unsubscribe(privacySubscription_);
    privacySubscription_ = 0;
    if (!uplink_) return;
    applyConsent();  // an answer given since the last frame counts
    uplink_->handOver();
    // The last level's record is usually still travelling when the game closes: give its answer a
    // moment (this is the exit, not a frame), so a delivered record is not sent again next start.
    AnalyticsLogWriter::instance().flush();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(exitGraceMs);
    // Leaves as soon as nothing is being sent, or once exitGraceMs (1000 by default) has passed;
    // the steady clock keeps a changed system time from stretching the wait.
    while (uplink_->sending() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        AnalyticsLogWriter::instance().flush();
    }
    uplink_->close();
    AnalyticsLogWriter::instance().flush();
    // Must come before the reset, since Update returns at once without an uplink.
    Update();  // the last lines the worker left
    uplink_.reset();
}

}  // namespace cs
