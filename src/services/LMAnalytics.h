// The analytics hub gameplay reports to: progression and design events. Events are logged and
// kept in memory (tests read them) until the analytics services are wired in.
#pragma once
#include <string>
#include <vector>

namespace cs {

enum class LevelStatus : int { Start = 1, Complete = 2, Fail = 3 };

struct AnalyticsEvent {
    std::string kind;  // "progression" or "design"
    int status = 0;
    std::string id;
    std::string subLevel;
    float value = 0.0f;
};

class LMAnalytics {
public:
    static void NewProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                    int score);
    static void NewDesignEvent(const std::string& eventId, float eventValue);
    static const std::vector<AnalyticsEvent>& recorded();
    static void clearRecorded();
};

}  // namespace cs
