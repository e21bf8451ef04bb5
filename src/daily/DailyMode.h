// The daily board's entry in the mode registry (its card shows today's board, the stars of the best
// win against the optimum and the streak) and its scene, "DailyBoard".
#pragma once
#include "core/ModeRegistry.h"
#include <string>

#include "engine/Scene.h"
#include "parkingjam/board/Daily.h"

namespace cs::daily {

inline constexpr const char* kDailyScene = "DailyBoard";

ModeEntry dailyMode();
void registerDailyScene();
void buildDailyScene(Scene& scene);

// "★★★ · 3-day streak", "Solve it in 14 moves for ★★★": the card's line for a date.
std::string cardLine(const pj::CalendarDate& date);

}  // namespace cs::daily
