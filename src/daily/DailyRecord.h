// The player's daily boards, kept in the stored preferences under keys of their own (nothing an
// older game wrote changes meaning): per date the fewest swipes a win took ("DailyBest_<date>") and
// whether it was won on its own day ("DailyOnTheDay_<date>"). Stars compare the best with the proven
// optimum; the streak counts days in a row won on the day, up to today (or yesterday, while today's
// board is still open).
#pragma once
#include <string>

#include "parkingjam/board/Daily.h"

namespace cs::daily {

// The local calendar date of the device's clock.
pj::CalendarDate today();

int bestSwipes(const pj::CalendarDate& date);  // 0: not won yet
// 3 for the optimum, 2 within a quarter of it (at least two swipes), 1 for any win, 0 before.
int starsFor(int best, int optimum);
int streak(const pj::CalendarDate& today);

// A win of `date`'s board in `swipes` on the day `playedOn`; keeps the fewest, saves the prefs.
void recordWin(const pj::CalendarDate& date, int swipes, const pj::CalendarDate& playedOn);

}  // namespace cs::daily
