/*
 * Reads and writes daily results as integer preferences, two keys per date. Wins come in through
 * recordWin; bestSwipes and streak read the same keys back, and starsFor turns a best into a
 * rating without touching the store.
 */
#include "daily/DailyRecord.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "engine/Prefs.h"

namespace cs::daily {
namespace {

std::string bestKey(const pj::CalendarDate& d) { return "DailyBest_" + pj::calendarDateText(d); }
std::string onTheDayKey(const pj::CalendarDate& d) { return "DailyOnTheDay_" + pj::calendarDateText(d); }

}  // namespace

pj::CalendarDate today() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int bestSwipes(const pj::CalendarDate& date) { return std::max(0, PlayerPrefs::GetInt(bestKey(date), 0)); }

int starsFor(int best, int optimum) {
    if (best <= 0) return 0;
    if (optimum > 0 && best <= optimum) return 3;
    // Integer division: optimum 14 allows 3 extra swipes, so up to 17 earns two stars; optimum 5
    // would allow 1, so the minimum of 2 applies and the limit is 7.
    if (optimum > 0 && best <= optimum + std::max(2, optimum / 4)) return 2;
    return 1;
}

int streak(const pj::CalendarDate& today) {
    std::int64_t day = pj::dayNumber(today);
    if (PlayerPrefs::GetInt(onTheDayKey(today), 0) != 1) --day;  // today's board may still be played
    int n = 0;
    // Walks back day by day to the first one not won on its day; the cap bounds the loop.
    while (n < 100000 && PlayerPrefs::GetInt(onTheDayKey(pj::dateOfDayNumber(day)), 0) == 1) {
        ++n;
        --day;
    }
    return n;
}

void recordWin(const pj::CalendarDate& date, int swipes, const pj::CalendarDate& playedOn) {
    // Zero is reserved for "not won yet", so it must not be stored as a best.
    if (swipes <= 0) return;
    const int best = bestSwipes(date);
    if (best == 0 || swipes < best) PlayerPrefs::SetInt(bestKey(date), swipes);
    if (date == playedOn) PlayerPrefs::SetInt(onTheDayKey(date), 1);
    PlayerPrefs::Save();
}

}  // namespace cs::daily
