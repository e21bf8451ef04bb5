// The attribution module: started by consent, its stored counters, retention days sent once per
// installation, rewarded milestones, and what it sends for each impression.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "services/AnalyticsFixture.h"
#include "services/LMAttribution.h"

namespace cs {
namespace {

using std::chrono::hours;
using Clock = std::chrono::system_clock;

// Plays out starts of the game at chosen times and checks the stored counters and the records in
// the attribution log. A start is start() followed by settled consent, and restart() ends it while
// keeping the stored values and log files, so dates, counts and tokens carry over from one start
// to the next. Time comes from the member now, which a test moves before starting again. A module
// pointer or changed settings last only until restart(), which destroys the module.
class Attribution : public test::AnalyticsFixture {
  protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        now = Clock::from_time_t(1'750'000'000);  // mid-June, any hour works
        // The clock reads the member at each call, so assigning now is enough to move time. It
        // captures this, and the base TearDown replaces it before the fixture is gone.
        AnalyticsDevice::setClock([this] { return now; });
    }
    // A start of the game whose consent flow settles at once.
    LMAttribution* startWithConsent() {
        start();
        // Consent settles after start(), when the module already exists to hear of it.
        settleConsent(true);
        return FindObjectOfType<LMAttribution>();
    }
    // Returns the tokens of all starts so far, oldest first, because the log outlives a restart.
    // Records other than "track", such as ad revenue, are left out.
    std::vector<std::string> tokens() {
        std::vector<std::string> out;
        for (auto& l : lines("attribution"))
            if (l["event"] == "track") out.push_back(l["token"]);
        return out;
    }
    Clock::time_point now;
};

TEST_F(Attribution, StartsOnlyOnceConsentHasSettled) {
    LogCapture logs;
    start();
    EXPECT_FALSE(logs.contains("[LM Attribution] Initialization started"));
    // Without an answer nothing is stored either: the first connection counts from the consent,
    // not from the launch.
    EXPECT_FALSE(PlayerPrefs::HasKey("dateFirstCo"));
    settleConsent(true);
    EXPECT_TRUE(logs.contains("[LM MMP] Initialization started"));
    EXPECT_TRUE(logs.contains("[LM Attribution] Initialization started"));
    EXPECT_EQ(PlayerPrefs::GetString("dateFirstCo"), LMAttribution::formatDate(now));
    // A fresh installation is attributed once, and that is reported as a design event.
    bool reported = false;
    for (auto& e : LMAnalytics::recorded()) reported |= e.id == "NetworkAttribution:Organic";
    EXPECT_TRUE(reported);
}

TEST_F(Attribution, ImpressionsBeforeConsentWaitAndGoOnlyIfItIsGiven) {
    LMadInfo info;
    info.NetworkName = "house";
    info.Revenue = 0.02;
    for (bool granted : {true, false}) {
        SCOPED_TRACE(granted);
        start();
        LMMediation::OnInterAdRevenuePaidEvent.Raise("INTER", info);
        LMMediation::OnInterAdRevenuePaidEvent.Raise("INTER", info);
        EXPECT_TRUE(lines("attribution").empty());  // nothing before the answer
        settleConsent(granted);
        size_t revenue = 0;
        // The comparison adds 1 or 0, so this counts the revenue records: both held impressions
        // after a yes, none after a no.
        for (auto& l : lines("attribution")) revenue += l["event"] == "ad_revenue";
        EXPECT_EQ(revenue, granted ? 2u : 0u);
        // Switched off in the settings: the next impression is not reported either.
        LMTrackingAutorization::SetTrackingOptOut(true);
        LMMediation::OnInterAdRevenuePaidEvent.Raise("INTER", info);
        size_t after = 0;
        for (auto& l : lines("attribution")) after += l["event"] == "ad_revenue";
        EXPECT_EQ(after, revenue);
        LMTrackingAutorization::SetTrackingOptOut(false);
        // The log and the opt-out would outlast the restart, and the second pass expects an empty
        // log before its answer.
        std::filesystem::remove_all(std::filesystem::path(dataDir) / "analytics");
        restart();
    }
}

TEST_F(Attribution, RetentionDayIsSentOnceEvenAcrossTwoStartsThatDay) {
    // This start stores the first connection date from which the cases below count their hours.
    startWithConsent();
    restart();
    const Clock::time_point first = now;
    struct Case {
        int hoursAfterFirst;
        int retentionDay;  // the day whose event this start sends; 0: none
    };
    // Whole days decide: 30 h is day 1, 71 h still day 2 and 73 h day 3. 80 h is day 3 again,
    // already sent; 100 h is day 4, which has no event. 122 h and 169 h send days 5 and 7, 188 h
    // repeats day 7, and 216 h is day 9.
    const Case cases[] = {{30, 1},         {71, 0},         {73, 3},          {80, 0},    {100, 0},
                          {24 * 5 + 2, 5}, {24 * 7 + 1, 7}, {24 * 7 + 20, 0}, {24 * 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hoursAfterFirst);
        now = first + hours(c.hoursAfterFirst);
        auto before = tokens().size();
        auto* m = startWithConsent();
        ASSERT_NE(m, nullptr);
        auto sent = tokens();
        // Skips the tokens of earlier starts, leaving what this one sent.
        std::vector<std::string> fresh(sent.begin() + static_cast<long>(before), sent.end());
        EXPECT_EQ(m->daysSinceFirstConnection, c.hoursAfterFirst / 24);
        if (c.retentionDay == 0) {
            EXPECT_TRUE(fresh.empty());
        } else {
            const auto& days = LMAttributionSettings::kRetentionDays;
            // Days and tokens are parallel lists: the position of the day in kRetentionDays
            // selects its token.
            auto index = std::find(days.begin(), days.end(), c.retentionDay) - days.begin();
            EXPECT_EQ(fresh,
                      std::vector<std::string>{m->settings.retentionTokens[static_cast<size_t>(index)]});
        }
        restart();
    }
    // The day itself is the stored mark that its event was sent.
    for (int day : {1, 3, 5, 7}) EXPECT_EQ(PlayerPrefs::GetInt(LMAttribution::retentionKey(day)), day);
}

TEST_F(Attribution, SettingsAssetGivesEveryToken) {
    auto s = LMAttributionSettings::load();
    for (const auto& t : s.retentionTokens) EXPECT_FALSE(t.empty());
    for (const auto& t : s.nbRVToken) EXPECT_FALSE(t.empty());
    EXPECT_FALSE(s.AppToken.empty());
    EXPECT_EQ(s.nbRV[2], 10);
}

TEST_F(Attribution, SessionsAreCountedPerDayAndTheLastConnectionMoves) {
    const Clock::time_point first = now;
    struct Case {
        int hoursAfterFirst;
        int sessionsToday;
        int daysSinceLast;
    };
    // The first start of a day counts 0 and later ones add 1. Days since the last connection are
    // full 24-hour spans from the previous start: 26 - 2 = 24 h gives 1, and 96 - 27 = 69 h gives
    // 2.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {26, 0, 1}, {27, 1, 0}, {24 * 4, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hoursAfterFirst);
        now = first + hours(c.hoursAfterFirst);
        auto* m = startWithConsent();
        EXPECT_EQ(m->nbSessionToday, c.sessionsToday);
        EXPECT_EQ(m->daysSinceLastConnection, c.daysSinceLast);
        // Moved at every start, so the next case measures from this one and not from the first.
        EXPECT_EQ(PlayerPrefs::GetString("dateLastCo"), LMAttribution::formatDate(now));
        restart();
    }
}

TEST_F(Attribution, TheFifthRewardedImpressionFiresItsMilestoneOnce) {
    auto* a = startWithConsent();
    // Replaces the values from the settings asset, so the expected tokens do not depend on its
    // content.
    a->settings.RewardedEventToken = "rvtok";
    a->settings.InterEventToken = "intertok";
    a->settings.nbRV = {1, 3, 5, 5, 8};  // a repeated threshold: only the first match counts
    a->settings.nbRVToken = {"m1", "m3", "m5", "m5bis", "m8"};
    LMadInfo info("unit-rv", "REWARDED", "HouseNet", "", "Store", "", 0.02, "exact");
    for (int i = 0; i < 6; ++i) LMMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", info);
    LMMediation::OnInterAdRevenuePaidEvent.Raise("INTER", info);
    EXPECT_EQ(PlayerPrefs::GetInt("nbRV"), 6);
    auto t = tokens();
    // Each rewarded impression sends its own token, followed by a milestone when the new count
    // equals a threshold: m1 after the first, m3 after the third, m5 after the fifth. The sixth
    // matches none, and the interstitial sends only its own token and leaves the count at 6.
    std::vector<std::string> expected = {"rvtok", "m1",    "rvtok", "rvtok", "m3",
                                         "rvtok", "rvtok", "m5",    "rvtok", "intertok"};
    EXPECT_EQ(t, expected);
    int revenue = 0;
    for (auto& l : lines("attribution"))
        if (l["event"] == "ad_revenue") {
            ++revenue;
            EXPECT_EQ(l["network"], "HouseNet");
            EXPECT_EQ(l["unit"], "unit-rv");
            EXPECT_EQ(l["placement"], "Store");
            EXPECT_EQ(l["currency"], "USD");
        }
    // Six rewarded impressions and one interstitial, raised with the same info, so the field
    // checks above hold for all seven.
    EXPECT_EQ(revenue, 7);
}

TEST_F(Attribution, RewardedCountSurvivesARestart) {
    auto* a = startWithConsent();
    // Four thresholds are out of reach, so only the 3 in the last slot can fire.
    a->settings.nbRV = {100, 200, 300, 400, 3};
    a->settings.nbRVToken = {"", "", "", "", "m-third"};
    LMadInfo info("u", "REWARDED", "N", "", "P", "", 0.0, "");
    LMMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", info);
    LMMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", info);
    restart();
    a = startWithConsent();
    // The restart destroyed the module along with its changed settings, so they are set again; the
    // count of 2 comes from storage.
    a->settings.nbRV = {100, 200, 300, 400, 3};
    a->settings.nbRVToken = {"", "", "", "", "m-third"};
    EXPECT_EQ(a->nbRV, 2);
    LMMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", info);
    auto t = tokens();
    EXPECT_EQ(t.back(), "m-third");
}

// Stored counters a player can edit stay at the top of their range instead of overflowing.
TEST_F(Attribution, CountersAtTheirLargestStayThere) {
    // Leaves today's date stored, so the next start falls on the same day and adds to the session
    // count instead of resetting it to 0.
    startWithConsent();
    restart();
    PlayerPrefs::SetInt("nbSession", std::numeric_limits<int>::max());
    PlayerPrefs::SetInt("nbRV", std::numeric_limits<int>::max());
    auto* a = startWithConsent();
    // The start would add one to the stored value; beyond the largest int that is signed overflow,
    // which is undefined in C++.
    EXPECT_EQ(a->nbSessionToday, std::numeric_limits<int>::max());
    LMadInfo info("u", "REWARDED", "N", "", "P", "", 0.0, "");
    LMMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", info);
    EXPECT_EQ(a->nbRV, std::numeric_limits<int>::max());
    EXPECT_EQ(PlayerPrefs::GetInt("nbRV"), std::numeric_limits<int>::max());
}

TEST_F(Attribution, AStoredDateThatIsNotADateCountsFromNow) {
    PlayerPrefs::SetString("dateFirstCo", "yesterday-ish");
    LogCapture logs;
    auto* a = startWithConsent();
    EXPECT_TRUE(logs.contains("\"dateFirstCo\" is not a date"));
    // The unreadable date is treated as a first connection: zero days, and the current time is
    // written over the bad text.
    EXPECT_EQ(a->daysSinceFirstConnection, 0);
    EXPECT_EQ(PlayerPrefs::GetString("dateFirstCo"), LMAttribution::formatDate(now));
}

TEST_F(Attribution, DatesReadBackAsWritten) {
    auto t = Clock::from_time_t(1'700'000'000);
    auto back = LMAttribution::parseDate(LMAttribution::formatDate(t));
    ASSERT_TRUE(back.has_value());
    // Exact equality works because the time comes from whole seconds, and the text form keeps
    // seconds.
    EXPECT_EQ(*back, t);
    // The month comes first, so 13/01/2024 is refused. The time of day is required, and text after
    // a valid date makes it invalid.
    for (const char* bad :
         {"", "13/01/2024 10:00:00", "01/01/2024", "01/01/2024 10:00:00 extra", "aa/bb/cccc"})
        EXPECT_FALSE(LMAttribution::parseDate(bad).has_value()) << bad;
}

}  // namespace
}  // namespace cs
