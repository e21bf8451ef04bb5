#include "services/LMAnalytics.h"

#include "engine/Log.h"

namespace cs {
namespace {
std::vector<AnalyticsEvent>& events() {
    static std::vector<AnalyticsEvent> v;
    return v;
}
}  // namespace

void LMAnalytics::NewProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                      int score) {
    events().push_back({"progression", static_cast<int>(status), level, subLevel, static_cast<float>(score)});
    Debug::Log("[Analytics] progression " + std::to_string(static_cast<int>(status)) + " " + level);
}

void LMAnalytics::NewDesignEvent(const std::string& eventId, float eventValue) {
    events().push_back({"design", 0, eventId, "", eventValue});
    Debug::Log("[Analytics] design " + eventId);
}

const std::vector<AnalyticsEvent>& LMAnalytics::recorded() { return events(); }
void LMAnalytics::clearRecorded() { events().clear(); }

}  // namespace cs
