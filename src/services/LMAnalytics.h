// The analytics hub gameplay reports to: progression, design and ad events. The hub only holds the
// events; the analytics modules subscribe and do the work, and an event nobody listens to is not
// raised. What the hub raised is also kept in memory (bounded) so tests and tools can read it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "services/LMHub.h"

namespace cs {

enum class LevelStatus : int { Start = 1, Complete = 2, Fail = 3 };
// The menu has an AdType of its own (test or live ads); the analytics one lives in its own namespace.
namespace analytics {
enum class AdAction : int {
    Clicked = 1,
    FailedShow = 2,
    Loaded = 3,
    Request = 4,
    RewardReceived = 5,
    Show = 6,
    Undefined = 7
};
enum class AdType : int {
    Banner = 1,
    Interstitial = 2,
    OfferWall = 3,
    Playable = 4,
    RewardedVideo = 5,
    Video = 6,
    Undefined = 7
};
}  // namespace analytics
using analytics::AdAction;

std::string toString(LevelStatus s);
std::string toString(AdAction a);
std::string toString(analytics::AdType t);
// The enumeration value a name stands for; Undefined for any other text.
AdAction adActionFromName(const std::string& name);
analytics::AdType adTypeFromName(const std::string& name);

using AnalyticsFields = std::map<std::string, std::string>;
// "key:value" pairs joined by ",", in key order.
std::string fieldsText(const AnalyticsFields& fields);
// The shortest text that reads back as v, never in exponent form: 0, 1.5, 1000000.
std::string floatText(float v);

struct AnalyticsEvent {
    std::string kind;  // "progression", "design" or "ad"
    int status = 0;    // LevelStatus for progression, AdAction for ad
    std::string id;    // level, design event id, or ad placement
    std::string subLevel;
    float value = 0.0f;  // score for progression
};

class LMAnalytics {
  public:
    static inline LMEvent<> Initialisation;
    static inline LMEvent<LevelStatus, const std::string&, const std::string&, int> ProgressionEvent;
    static inline LMEvent<const std::string&, float> DesignEventSimple;
    static inline LMEvent<const std::string&, const AnalyticsFields&, float> DesignEventDictio;
    static inline LMEvent<AdAction, analytics::AdType, const std::string&, const std::string&> AdEvent;

    static void Init();
    static void NewProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                    int score);
    static void NewDesignEvent(const std::string& eventId, float eventValue);
    static void NewDesignEvent(const std::string& eventId, const AnalyticsFields& customFields,
                               float eventValue);
    static void NewAdEvent(AdAction adAction, analytics::AdType adType, const std::string& adSdkName,
                           const std::string& adPlacement);

    static const std::vector<AnalyticsEvent>& recorded();
    static void clearRecorded();
    // Test support: drops every subscription (modules of a finished test) and the record.
    static void resetForTests();

    static constexpr size_t kMaxRecorded = 4096;
};

}  // namespace cs
