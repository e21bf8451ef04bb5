/*
 * Turns calendar dates to and from text and day numbers, and builds the board that belongs to a
 * date. In makeDailyBoard the day number, mixed, gives the seed, and its weekday picks the range
 * of levels to plan from. The plan goes through the generator, the solver then settles the
 * optimum, and the board code is written last. Nothing is kept between calls.
 */
#include "parkingjam/board/Daily.h"

#include <cstdio>
#include <stdexcept>

#include "parkingjam/board/BoardCode.h"
#include "parkingjam/board/Generator.h"
#include "parkingjam/board/Solver.h"

namespace cs::pj {
namespace {

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

std::uint64_t mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::optional<CalendarDate> parseCalendarDate(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    auto number = [&](std::size_t from, std::size_t len) {
        int v = 0;
        for (std::size_t i = from; i < from + len; ++i) {
            // A stray character gives -1, which the ranges below reject for year, month and day
            // alike. The month is tested before daysInMonth uses it as an index.
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const CalendarDate d{number(0, 4), number(5, 2), number(8, 2)};
    if (d.year < 2000 || d.year > 2999 || d.month < 1 || d.month > 12 || d.day < 1 ||
        d.day > daysInMonth(d.year, d.month))
        return std::nullopt;
    return d;
}

std::string calendarDateText(const CalendarDate& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// The civil-calendar day count of Howard Hinnant's public-domain algorithms.
std::int64_t dayNumber(const CalendarDate& d) {
    // Years are counted from March, which puts the leap day last. 2000-03-01 gives era 5 and doe
    // 0, so 5 * 146097 - 719468 = 11017.
    const int y = d.year - (d.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (d.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

CalendarDate dateOfDayNumber(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    // On the last day of an era, doe = 146096, the sum is 145999 and the year 399; without the
    // last term it would be 146000 and give 400.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int day = doy - (153 * mp + 2) / 5 + 1;
    const int month = mp < 10 ? mp + 3 : mp - 9;
    const int year = static_cast<int>(yoe + era * 400) + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

int weekdayOf(const CalendarDate& d) {
    // 1970-01-01 was a Thursday (3 counting from Monday = 0).
    const std::int64_t n = dayNumber(d);
    // The remainder keeps its sign, so the + 7 is needed before 1970: day -1 gives 9 % 7 = 2, a
    // Wednesday.
    return static_cast<int>(((n % 7) + 7 + 3) % 7);
}

DailyBoard makeDailyBoard(const CalendarDate& date, const Templates& t) {
    const std::int64_t day = dayNumber(date);
    const std::uint64_t seed = mix(static_cast<std::uint64_t>(day) ^ 0xDA11B0A2D5EEDull);
    const int weekday = weekdayOf(date);
    // A regular level's plan from the stretch the weekday names, without boss budget or the timed
    // hazards: the daily board is a pure puzzle, judged against its optimum.
    const int level = 12 + 20 * weekday + static_cast<int>(mix(seed) % 15);
    levels::LevelPlan plan = levels::planLevel(level - 1, t);
    plan.boss = false;
    plan.train = false;
    plan.pedestrianKinds.clear();
    plan.pedestrianLane = false;
    if (weekday >= 5 && plan.slides == 0) plan.slides = 1;
    plan.envNum = static_cast<int>(mix(seed + 1) % kPatchVariantCount);
    levels::GeneratedLevel g = levels::generateLevel(plan, t, seed);
    DailyBoard out;
    out.date = date;
    out.level = std::move(g.data);
    out.level.totalMoves = 0;
    // Solved again from the finished record, since without slides the generator takes its optimum
    // from the vehicle count.
    const SolveResult proof = solve(boardFromLevel(out.level, t), Goal::AllOut);
    if (!proof.solved) throw std::runtime_error("the board of " + calendarDateText(date) + " did not prove solvable");
    out.optimum = proof.moves;
    out.code = encodeBoardCode(out.level, t);
    return out;
}

}  // namespace cs::pj
