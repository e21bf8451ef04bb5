// The daily record: the fewest swipes per date, stars against the optimum, and the streak of days
// won on their own day.
#include <gtest/gtest.h>

#include "daily/DailyRecord.h"
#include "support/EngineFixture.h"

namespace cs::daily {
namespace {

using DailyRecordTest = test::EngineFixture;

TEST_F(DailyRecordTest, StarsCompareTheBestWithTheOptimum) {
    struct Case {
        int best, optimum, stars;
    };
    for (const Case& c : {Case{0, 8, 0}, Case{8, 8, 3}, Case{10, 8, 2}, Case{11, 8, 1}, Case{14, 12, 2}, Case{16, 12, 1}})
        EXPECT_EQ(starsFor(c.best, c.optimum), c.stars) << c.best << " of " << c.optimum;
}

TEST_F(DailyRecordTest, KeepsTheFewestSwipesOfADate) {
    const pj::CalendarDate d{2027, 5, 3};
    recordWin(d, 12, d);
    recordWin(d, 15, d);
    EXPECT_EQ(bestSwipes(d), 12);
    recordWin(d, 9, d);
    EXPECT_EQ(bestSwipes(d), 9);
    EXPECT_EQ(bestSwipes({2027, 5, 4}), 0);
}

TEST_F(DailyRecordTest, TheStreakCountsDaysWonOnTheirOwnDay) {
    const pj::CalendarDate mon{2027, 5, 3}, tue{2027, 5, 4}, wed{2027, 5, 5}, thu{2027, 5, 6};
    recordWin(mon, 10, mon);
    recordWin(tue, 10, tue);
    PlayerPrefs::Reload();  // kept on disk, under the data folder
    EXPECT_EQ(streak(tue), 2);
    EXPECT_EQ(streak(wed), 2) << "today's board is still open";
    EXPECT_EQ(streak(thu), 0) << "a day missed ends it";
    recordWin(wed, 10, thu);  // won a day late: a best, not a streak day
    EXPECT_EQ(bestSwipes(wed), 10);
    EXPECT_EQ(streak(thu), 0);
    recordWin(thu, 10, thu);
    EXPECT_EQ(streak(thu), 1);
}

}  // namespace
}  // namespace cs::daily
