/*
 * Takes each gameplay report, appends it to an in-memory record and then raises the matching hub
 * event if it has subscribers, so a report is recorded even when nobody listens. The text helpers
 * turn enumerations, fields and floats into the strings that modules log and send, and names back
 * into enumerations. The record is one shared vector without a lock, so reporting, reading and
 * clearing belong on one thread.
 */
#include "services/LMAnalytics.h"

#include <charconv>
#include <cmath>

namespace cs {
namespace {
std::vector<AnalyticsEvent>& events() {
    static std::vector<AnalyticsEvent> v;
    return v;
}
// With 4096 entries held, the first 2048 are erased and the new one makes 2049. That shifts the
// remaining indexes, so a position in recorded() does not stay valid across reports.
void record(AnalyticsEvent e) {
    auto& v = events();
    // A long session must not grow without bound; the oldest half goes in one step.
    if (v.size() >= LMAnalytics::kMaxRecorded) v.erase(v.begin(), v.begin() + LMAnalytics::kMaxRecorded / 2);
    v.push_back(std::move(e));
}
}  // namespace

std::string toString(LevelStatus s) {
    switch (s) {
        case LevelStatus::Start:
            return "Start";
        case LevelStatus::Complete:
            return "Complete";
        case LevelStatus::Fail:
            return "Fail";
    }
    return std::to_string(static_cast<int>(s));
}

std::string toString(AdAction a) {
    switch (a) {
        case AdAction::Clicked:
            return "Clicked";
        case AdAction::FailedShow:
            return "FailedShow";
        case AdAction::Loaded:
            return "Loaded";
        case AdAction::Request:
            return "Request";
        case AdAction::RewardReceived:
            return "RewardReceived";
        case AdAction::Show:
            return "Show";
        case AdAction::Undefined:
            return "Undefined";
    }
    return std::to_string(static_cast<int>(a));
}

std::string toString(analytics::AdType t) {
    switch (t) {
        case analytics::AdType::Banner:
            return "Banner";
        case analytics::AdType::Interstitial:
            return "Interstitial";
        case analytics::AdType::OfferWall:
            return "OfferWall";
        case analytics::AdType::Playable:
            return "Playable";
        case analytics::AdType::RewardedVideo:
            return "RewardedVideo";
        case analytics::AdType::Video:
            return "Video";
        case analytics::AdType::Undefined:
            return "Undefined";
    }
    return std::to_string(static_cast<int>(t));
}

// Tries the values 1 to 7 against toString, so the names live in one place. The match is
// case-sensitive, and an action numbered above 7 would need a higher bound here.
AdAction adActionFromName(const std::string& name) {
    for (int i = 1; i <= 7; ++i)
        if (toString(static_cast<AdAction>(i)) == name) return static_cast<AdAction>(i);
    return AdAction::Undefined;
}

analytics::AdType adTypeFromName(const std::string& name) {
    for (int i = 1; i <= 7; ++i)
        if (toString(static_cast<analytics::AdType>(i)) == name) return static_cast<analytics::AdType>(i);
    return analytics::AdType::Undefined;
}

std::string fieldsText(const AnalyticsFields& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty()) out += ",";
        out += k + ":" + v;
    }
    return out;
}

std::string floatText(float v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that read back: 0.1f gives "0.1",
    // where to_string gives "0.100000". It adds no NUL, so r.ptr marks the end. The largest float
    // needs 39 digits, well within buf.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::to_string(v);
}

void LMAnalytics::Init() {
    if (Initialisation.hasSubscribers()) Initialisation.Raise();
}

void LMAnalytics::NewProgressionEvent(LevelStatus status, const std::string& level,
                                      const std::string& subLevel, int score) {
    // The record keeps the score as a float, exact up to 16777216; subscribers get the full int.
    record({"progression", static_cast<int>(status), level, subLevel, static_cast<float>(score)});
    if (ProgressionEvent.hasSubscribers()) ProgressionEvent.Raise(status, level, subLevel, score);
}

void LMAnalytics::NewDesignEvent(const std::string& eventId, float eventValue) {
    record({"design", 0, eventId, "", eventValue});
    if (DesignEventSimple.hasSubscribers()) DesignEventSimple.Raise(eventId, eventValue);
}

void LMAnalytics::NewDesignEvent(const std::string& eventId, const AnalyticsFields& customFields,
                                 float eventValue) {
    // The custom fields reach only the subscribers; the record looks the same as for an event
    // without them.
    record({"design", 0, eventId, "", eventValue});
    if (DesignEventDictio.hasSubscribers()) DesignEventDictio.Raise(eventId, customFields, eventValue);
}

void LMAnalytics::NewAdEvent(AdAction adAction, analytics::AdType adType, const std::string& adSdkName,
                             const std::string& adPlacement) {
    // The ad type goes into subLevel, and the SDK name is not recorded.
    record({"ad", static_cast<int>(adAction), adPlacement, toString(adType), 0.0f});
    if (AdEvent.hasSubscribers()) AdEvent.Raise(adAction, adType, adSdkName, adPlacement);
}

const std::vector<AnalyticsEvent>& LMAnalytics::recorded() {
    return events();
}
void LMAnalytics::clearRecorded() {
    events().clear();
}

void LMAnalytics::resetForTests() {
    Initialisation.Clear();
    ProgressionEvent.Clear();
    DesignEventSimple.Clear();
    DesignEventDictio.Clear();
    AdEvent.Clear();
    clearRecorded();
}

}  // namespace cs
