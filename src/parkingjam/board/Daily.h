// The daily board: one board per calendar day, made from the date by the generator and proven by
// the solver, so every player meets the same board on the same date. Only integer arithmetic and
// the generator's own random stream go into it: no clock, locale or library distribution.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs::pj {

struct CalendarDate {
    int year = 2000;
    int month = 1;
    int day = 1;
    bool operator==(const CalendarDate&) const = default;
};

// "YYYY-MM-DD" of a real day of the years 2000 to 2999; nullopt for anything else.
std::optional<CalendarDate> parseCalendarDate(std::string_view text);
std::string calendarDateText(const CalendarDate& d);
// Days since 1970-01-01 (proleptic Gregorian), and back.
std::int64_t dayNumber(const CalendarDate& d);
CalendarDate dateOfDayNumber(std::int64_t days);
// 0 Monday .. 6 Sunday.
int weekdayOf(const CalendarDate& d);

struct DailyBoard {
    CalendarDate date;
    LevelData level;
    int optimum = 0;  // proven fewest swipes
    std::string code;  // its board code
};

// The week climbs: Monday's board is the gentlest, Sunday's asks for repositioning slides.
DailyBoard makeDailyBoard(const CalendarDate& date, const Templates& templates);

}  // namespace cs::pj
