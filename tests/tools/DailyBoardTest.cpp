// The daily board: dates are read strictly, the board of a date is fixed (the same on any machine:
// the code of one date is pinned here), proven, and differs from day to day.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "parkingjam/board/BoardCode.h"
#include "parkingjam/board/Daily.h"
#include "parkingjam/board/Solver.h"

namespace cs::pj {
namespace {

const Templates& templates() {
    static const Templates t =
        loadTemplates(std::filesystem::path(__FILE__).parent_path() / "../../content/parkingjam/templates.json");
    return t;
}

TEST(DailyBoard, DatesAreReadStrictly) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {{"2026-12-25", true}, {"2024-02-29", true}, {"2025-02-29", false}, {"2000-02-29", true},
                          {"2100-02-29", false}, {"2026-13-01", false}, {"2026-04-31", false}, {"2026-1-01", false},
                          {"1999-12-31", false}, {"2026/12/25", false}, {"2026-12-2x", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(parseCalendarDate(c.text).has_value(), c.ok) << c.text;
    EXPECT_EQ(calendarDateText(*parseCalendarDate("2026-03-07")), "2026-03-07");
}

TEST(DailyBoard, DayNumbersAndWeekdaysFollowTheCalendar) {
    EXPECT_EQ(dayNumber({1970, 1, 1}), 0);
    EXPECT_EQ(dayNumber({2000, 3, 1}), 11017);
    EXPECT_EQ(weekdayOf({2026, 12, 25}), 4);  // a Friday
    EXPECT_EQ(weekdayOf({2024, 1, 1}), 0);    // a Monday
    for (std::int64_t n = 10950; n < 10950 + 800; ++n) EXPECT_EQ(dayNumber(dateOfDayNumber(n)), n);
}

TEST(DailyBoard, ADateAlwaysGivesTheSameProvenBoard) {
    const DailyBoard a = makeDailyBoard({2026, 12, 25}, templates());
    const DailyBoard b = makeDailyBoard({2026, 12, 25}, templates());
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.level, b.level);
    const SolveResult proof = solve(boardFromLevel(a.level, templates()), Goal::AllOut);
    ASSERT_TRUE(proof.solved);
    EXPECT_EQ(proof.moves, a.optimum);
    EXPECT_GE(a.optimum, static_cast<int>(a.level.vehiclePrefabIndexArr.size()));
    EXPECT_FALSE(a.level.isBossLevel);
    EXPECT_FALSE(a.level.hasCharactersInIt);
    // Pinned: a change in the generator, the solver or the calendar arithmetic that moves the board
    // of a date shows up here before two players meet different boards.
    EXPECT_EQ(a.code, "1AM1R202YGB0H92CX4299P525JSHRG94GA2CMF7G8488") << "optimum " << a.optimum;
}

TEST(DailyBoard, EveryDayOfAMonthHasABoardOfItsOwn) {
    std::set<std::string> codes;
    for (int day = 1; day <= 31; ++day) {
        const DailyBoard d = makeDailyBoard({2027, 1, day}, templates());
        EXPECT_TRUE(decodeBoardCode(d.code, templates()).ok());
        codes.insert(d.code);
    }
    EXPECT_EQ(codes.size(), 31u);
}

}  // namespace
}  // namespace cs::pj
