// The analytics modules behind the hub: what each service records for progression, design, ad and
// revenue events, the log lines, readiness and the dropping of early events.
#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "services/AnalyticsFixture.h"
#include "services/LMAPIManager.h"
#include "services/LMGameStats.h"
#include "services/LMMax.h"

namespace cs {
namespace {

using json = nlohmann::ordered_json;

// Raises events on the static hubs and checks what the modules made of them, in the local log
// files and in the captured log output. The modules accept events only after the first frame of
// their scene, so a test normally calls start() before raising anything. Reading with lines()
// flushes the writer first and parses each line, so a malformed record fails the test by throwing.
// The files grow throughout a test, which is why the expected sizes count every record since its
// beginning.
class AnalyticsModules : public test::AnalyticsFixture {};

TEST_F(AnalyticsModules, EventsRaisedBeforeInitialisationAreDroppedWithAWarningByEveryModule) {
    SceneManager::LoadSceneNow("First");  // modules exist, but the first frame (their start) has not run
    LogCapture logs;
    LMAnalytics::NewDesignEvent("menu_started", 0.0f);
    EXPECT_TRUE(logs.contains("[LM CloudAnalytics] Design event dropped: not initialized"));
    EXPECT_TRUE(logs.contains("[LM GameStats] Design event dropped: not initialized"));
    EXPECT_TRUE(logs.contains("[LM APIManager] Design event dropped: not initialized"));
    frames(1);
    LMAnalytics::NewDesignEvent("menu_started", 0.0f);
    auto cloud = lines("cloudanalytics");
    // One line, not two: the event raised before the first frame was dropped for good, not queued
    // until the start.
    ASSERT_EQ(cloud.size(), 1u);
    EXPECT_EQ(cloud[0]["event"], "DesignEvent:menu_started");
    EXPECT_EQ(cloud[0]["params"], json({{"value", 0.0}}));
}

TEST_F(AnalyticsModules, EachServiceRecordsTheEventInItsOwnVocabulary) {
    start();
    LMAnalytics::NewProgressionEvent(LevelStatus::Start, "pj_level_12", "", -1);
    LMAnalytics::NewProgressionEvent(LevelStatus::Fail, "pj_level_12", "", 40);
    LMAnalytics::NewDesignEvent("interstitial_count_three", 1.5f);
    LMAnalytics::NewAdEvent(AdAction::Show, analytics::AdType::Interstitial, "house", "ParkingJam");

    auto cloud = lines("cloudanalytics");
    ASSERT_EQ(cloud.size(), 4u);
    EXPECT_EQ(cloud[0]["event"], "Start");
    // Name, second argument and score are joined by semicolons, so "pj_level_12", "" and -1 give
    // "pj_level_12;;-1". This service keeps the -1 that gamestats leaves out.
    EXPECT_EQ(cloud[0]["params"], json({{"level_name", "pj_level_12;;-1"}}));
    EXPECT_EQ(cloud[1]["params"]["level_name"], "pj_level_12;;40");
    EXPECT_EQ(cloud[2]["event"], "DesignEvent:interstitial_count_three");
    // 1.5 has an exact binary form, so widening the float to double does not change it.
    EXPECT_DOUBLE_EQ(cloud[2]["params"]["value"].get<double>(), 1.5);
    EXPECT_EQ(cloud[3]["event"], "Show-Interstitial");
    // ordered_json compares objects in member order, so the placement must also be written before
    // the network.
    EXPECT_EQ(cloud[3]["params"], json({{"ad_Placement", "ParkingJam"}, {"ad_Network", "house"}}));

    auto stats = lines("gamestats");
    // Four events plus the session start, so the record at index i + 1 here matches cloud[i]
    // above.
    ASSERT_EQ(stats.size(), 5u);  // session start first
    EXPECT_EQ(stats[0]["category"], "session_start");
    EXPECT_FALSE(stats[0].contains("secretKey"));
    EXPECT_EQ(stats[1]["status"], "Start");
    EXPECT_EQ(stats[1]["progression01"], "pj_level_12");
    EXPECT_FALSE(stats[1].contains("score"));  // -1 means "no score"
    EXPECT_EQ(stats[2]["score"], 40);
    EXPECT_EQ(stats[3]["eventId"], "interstitial_count_three");
    EXPECT_EQ(stats[4]["action"], "Show");
    EXPECT_EQ(stats[4]["type"], "Interstitial");

    // Both services must name the same user, or their records could not be joined.
    for (const auto& l : cloud) EXPECT_EQ(l["user"], stats[0]["user"]);
}

TEST_F(AnalyticsModules, TheAdNetworkModulesEventsReachTheHubByName) {
    start();
    LMMax::OnAdEvent.Raise("RewardReceived", "RewardedVideo", "HouseNet", "Store");
    // The hub receives action and format as text. A name that matches no action still gets through
    // and is recorded as Undefined, here "Undefined-Banner", instead of being lost.
    LMMax::OnAdEvent.Raise("Expanded?", "Banner", "HouseNet", "default");
    ASSERT_EQ(LMAnalytics::recorded().size(), 2u);
    auto cloud = lines("cloudanalytics");
    ASSERT_EQ(cloud.size(), 2u);
    EXPECT_EQ(cloud[0]["event"], "RewardReceived-RewardedVideo");
    EXPECT_EQ(cloud[0]["params"]["ad_Network"], "HouseNet");
    EXPECT_EQ(cloud[1]["event"], "Undefined-Banner");
}

TEST_F(AnalyticsModules, AnyTextInAnEventStaysOneReadableLine) {
    start();
    // Holds a quote, line break, tab, backslash, control byte and two-byte UTF-8 character. An
    // unescaped line break would split the record in two for lines(). The space after \x01 is
    // needed: a hex escape takes every hex digit that follows, and c, a and f are all hex digits.
    const std::string odd = "say \"hi\"\n\tback\\slash \x01 caf\xc3\xa9";
    LMAnalytics::NewDesignEvent(odd, std::numeric_limits<float>::quiet_NaN());
    LMAnalytics::NewAdEvent(AdAction::Clicked, analytics::AdType::Banner, odd, odd);
    auto cloud = lines("cloudanalytics");  // parse() throws on a broken line
    ASSERT_EQ(cloud.size(), 2u);
    EXPECT_EQ(cloud[0]["event"], "DesignEvent:" + odd);
    // JSON has no NaN; the library writes such a number as null, so the line stays parseable.
    EXPECT_TRUE(cloud[0]["params"]["value"].is_null());
    EXPECT_EQ(cloud[1]["params"]["ad_Network"], odd);
    EXPECT_EQ(lines("gamestats").back()["sdk"], odd);
}

TEST_F(AnalyticsModules, TheAdvertisingIdentifierIsOnePerInstallationAndReplacesGarbage) {
    // The form of a random (version 4) UUID in lower case: the third group starts with 4, the
    // fourth with 8, 9, a or b.
    const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string first = AnalyticsDevice::advertisingIdentifier();
    EXPECT_TRUE(std::regex_match(first, uuid4)) << first;
    PlayerPrefs::Reload();  // a later start reads it back
    EXPECT_EQ(AnalyticsDevice::advertisingIdentifier(), first);
    PlayerPrefs::SetString(AnalyticsDevice::kAdvertisingIdKey, "not-an-id\r\nX-Injected: 1");
    const std::string fresh = AnalyticsDevice::advertisingIdentifier();
    EXPECT_TRUE(std::regex_match(fresh, uuid4)) << fresh;
    // The bad value is replaced by a new identifier; the first one is not recovered, since the
    // overwritten key was its stored copy.
    EXPECT_NE(fresh, first);
}

TEST_F(AnalyticsModules, LogLinesNameTheEventAsRaised) {
    start();
    LogCapture logs;
    LMAnalytics::NewProgressionEvent(LevelStatus::Complete, "pj_level_7", "", -1);
    LMAnalytics::NewDesignEvent("menu_ended", 0.0f);
    LMAnalytics::NewDesignEvent("lot", {{"stand", "3"}}, 2.0f);
    LMAnalytics::NewAdEvent(AdAction::Loaded, analytics::AdType::RewardedVideo, "house", "Store");
    // The empty second field keeps its place between the separators, hence the two spaces after
    // "pj_level_7 ;". The log also shows the score of -1 as raised.
    EXPECT_TRUE(
        logs.contains("[LM CloudAnalytics] Progression Event triggered : { Complete ; pj_level_7 ;  ; -1}"));
    EXPECT_TRUE(logs.contains("[LM GameStats] Design Event triggered : {menu_ended ; 0}"));
    // Parameters appear as key:value between the name and the value, and 2.0f prints as 2.
    EXPECT_TRUE(logs.contains("[LM APIManager] Design Event triggered : {lot ; stand:3 ; 2}"));
    EXPECT_TRUE(logs.contains("[LM CloudAnalytics] Loaded-RewardedVideo"));
}

TEST_F(AnalyticsModules, UnavailableCloudServiceStaysSilentForTheWholeProcess) {
    // Must be set before start(), because the module checks availability when it initialises.
    Settings::setBool("cloudAnalyticsAvailable", false);
    LogCapture logs;
    start();
    LMAnalytics::NewProgressionEvent(LevelStatus::Start, "pj_level_1", "", -1);
    EXPECT_TRUE(logs.contains("[LM CloudAnalytics] Could not resolve all dependencies"));
    EXPECT_TRUE(logs.contains("[LM CloudAnalytics] Progression event dropped: not initialized"));
    EXPECT_TRUE(lines("cloudanalytics").empty());
    // The session start and the progression event.
    EXPECT_EQ(lines("gamestats").size(), 2u);  // the other service is unaffected
}

TEST_F(AnalyticsModules, RevenueOfEveryFormatReachesBothServicesEvenBeforeCloudIsReady) {
    Settings::setBool("cloudAnalyticsAvailable", false);
    start();
    // Runs parallel to the events array below: label i belongs to the hub event at i, so the two
    // must keep the same order.
    const char* labels[] = {"INTER", "BANNER", "REWARDED", "XPROMO", "MREC", "REWARDED_INTER"};
    LMMediation::RevenueEvent* events[] = {
        &LMMediation::OnInterAdRevenuePaidEvent,    &LMMediation::OnBannerAdRevenuePaidEvent,
        &LMMediation::OnRewardedAdRevenuePaidEvent, &LMMediation::OnCrosspromoAdRevenuePaidEvent,
        &LMMediation::OnMrecAdRevenuePaidEvent,     &LMMediation::OnRvInterAdRevenuePaidEvent};
    // The revenues run from 0.25 to 1.5 in exact binary steps, so a record that ended up under the
    // wrong format would show the wrong amount.
    for (int i = 0; i < 6; ++i)
        events[i]->Raise(labels[i], LMadInfo("unit-" + std::to_string(i), labels[i], "HouseNet", "", "Menu",
                                             "", 0.25 * (i + 1), "exact"));

    auto cloud = lines("cloudanalytics");
    // All six impressions are written although the cloud service is unavailable, a state in which
    // progression events are dropped.
    ASSERT_EQ(cloud.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(labels[i]);
        EXPECT_EQ(cloud[i]["event"], LocalCloudAnalytics::EventAdImpression);
        const json& p = cloud[i]["params"];
        // Collects the keys as written, so a missing, extra or reordered parameter fails the
        // comparison.
        std::vector<std::string> order;
        for (auto& [k, v] : p.items()) order.push_back(k);
        EXPECT_EQ(order, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format",
                                                   "currency", "value"}));
        EXPECT_EQ(p["ad_source"], "HouseNet");
        EXPECT_EQ(p["ad_unit_name"], "unit-" + std::to_string(i));
        EXPECT_EQ(p["ad_format"], labels[i]);
        EXPECT_EQ(p["currency"], "USD");
        EXPECT_DOUBLE_EQ(p["value"].get<double>(), 0.25 * (i + 1));
    }
    auto stats = lines("gamestats");
    // The session start and six impressions. Index 3 is therefore the third impression, i = 2,
    // labelled REWARDED.
    ASSERT_EQ(stats.size(), 7u);
    EXPECT_EQ(stats[3]["category"], "impression");
    EXPECT_EQ(stats[3]["format"], "REWARDED");
}

TEST_F(AnalyticsModules, SecondServiceWithoutItsSceneObjectSaysSoAndDropsEvents) {
    SceneManager::Register("NoStats", [](Scene&) {
        createAnalyticsModules();
        // Destroyed while the scene is still loading, so the object is already on its way out when
        // the modules start on the first frame.
        GameObject::Find("GameStatsService")->Destroy();
    });
    LogCapture logs;
    SceneManager::LoadSceneNow("NoStats");
    frames(2);
    EXPECT_TRUE(logs.contains("[LM GameStats] No GameStatsService object in the scene"));
    LMAnalytics::NewDesignEvent("menu_started", 0.0f);
    EXPECT_TRUE(logs.contains("[LM GameStats] Design event dropped: not initialized"));
    EXPECT_TRUE(lines("gamestats").empty());
}

TEST_F(AnalyticsModules, ASecondInitialisationOnlyWarns) {
    start();
    LogCapture logs;
    LMAnalytics::Init();
    // start() has already initialised the three modules, so a second Init must give exactly three
    // warnings and, as checked below, no second session start.
    EXPECT_EQ(logs.count(LogType::Warning), 3);
    EXPECT_TRUE(logs.contains("[LM APIManager] Already initialized"));
    EXPECT_EQ(lines("gamestats").size(), 1u);  // one session start
}

TEST_F(AnalyticsModules, LogsRotateAtTheLimitKeepingThreeFilesOfWholeLines) {
    // Lowered before any record is written, so that sixty short events are enough to rotate more
    // than once.
    AnalyticsLogWriter::instance().setMaxFileBytes(2000);
    start();
    for (int i = 0; i < 60; ++i) LMAnalytics::NewDesignEvent("design_" + std::to_string(i), 0.0f);
    // The writer is a singleton that outlives the test, so the normal limit is put back for those
    // that follow.
    AnalyticsLogWriter::instance().setMaxFileBytes(AnalyticsLogWriter::kMaxFileBytes);
    namespace fs = std::filesystem;
    int files = 0;
    // rfind with position 0 matches only at the start of the name, so this counts the current
    // cloud log and its rotated files but not those of gamestats.
    for (auto& e : fs::directory_iterator(fs::path(dataDir) / "analytics"))
        if (e.path().filename().string().rfind("cloudanalytics", 0) == 0) {
            ++files;
            EXPECT_LE(fs::file_size(e.path()), 2000u);
        }
    EXPECT_EQ(files, 3);
    auto newest = lines("cloudanalytics");  // parse() throws on a torn line
    auto older = lines("cloudanalytics", 1);
    ASSERT_FALSE(newest.empty());
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(newest.back()["event"], "DesignEvent:design_59");
    // The newest rotated file ends exactly where the current one begins.
    auto num = [](const json& l) { return std::stoi(l["event"].get<std::string>().substr(19)); };
    // "DesignEvent:design_" has 19 characters, so num returns what follows: 59 for the last event.
    // Consecutive numbers across the two files mean that no event was lost or written twice at the
    // rotation.
    EXPECT_EQ(num(older.back()) + 1, num(newest.front()));
}

}  // namespace
}  // namespace cs
