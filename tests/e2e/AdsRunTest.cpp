// The real binary with the ad and remote-settings services: a local server's AdJump spaces the
// autoplayer's interstitials, HideAllAds switches them off for this run and the next, --offline
// shows none, and a player's tap on SKIP brings up the rewarded card, whose close button works.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"

namespace cs {
namespace {
namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class AdsRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::makeTempDir("ads-run");
        server.server.Get("/remote", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(answer, "application/json");
        });
        server.start();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs curbside with a settings file of `settings`; returns the exit status.
    int run(const std::string& settings, const std::string& args) {
        const std::string s = dir + "/settings.json";
        std::ofstream(s) << settings;
        test::agreedEarlier(dir + "/data");
        const std::string cmd = "'" + std::string(CURBSIDE_BINARY_DIR) +
                                "/curbside' --headless --data-dir '" + dir + "/data' --settings '" + s +
                                "' " + args + " > '" + dir + "/out.log' 2>&1";
        const int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    nlohmann::json autoplay(const std::string& settings, const std::string& extra = "") {
        EXPECT_EQ(run(settings, "--autoplay --levels 1-30 --report '" + dir + "/report.json' " + extra), 0)
            << readAll(dir + "/out.log");
        return nlohmann::json::parse(readAll(dir + "/report.json"), nullptr, false);
    }
    // The fetch answers on a worker thread while the game clock runs far faster than real time, so
    // when in a run it lands is not fixed; short menu runs are repeated until the answer is stored,
    // and the runs under test then start from it.
    bool primeRemote(const std::string& key, int expected) {
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(run(remoteSettings(), "--scene MainMenu --seconds 2"), 0);
            const auto prefs = nlohmann::json::parse(readAll(dir + "/data/prefs.json"), nullptr, false);
            if (prefs.is_object() && prefs["ints"].value(key, -999) == expected) return true;
        }
        return false;
    }
    std::string remoteSettings() const {
        return "{\"remoteSettingsUrl\": \"" + server.url("/remote") + "\"}";
    }

    std::string dir;
    test::LoopbackServer server;
    std::string answer = R"({"AdJump": 3, "BannerShow": true, "Gameplay": true, "Native": true})";
};

TEST_F(AdsRun, AdJumpThreeGivesNineInterstitialsOverThirtyLevels) {
    ASSERT_TRUE(primeRemote("AdJump", 3));
    nlohmann::json r = autoplay("{}");
    ASSERT_TRUE(r.is_object());
    // After levels 3, 6, ... 27; level 30 shows the new-mode popup instead.
    EXPECT_EQ(r["ads"]["interstitialsShown"], 9);
    EXPECT_EQ(r["ads"]["rewardedShown"], 0);
    EXPECT_EQ(r["ads"]["bannerShown"], true);
    int won = 0;
    for (auto& l : r["levels"]) won += l["won"].get<bool>();
    EXPECT_EQ(won, 30);

    // With the server answering again, the same spacing.
    std::filesystem::remove(dir + "/data/SavedGame.json");
    EXPECT_EQ(autoplay(remoteSettings())["ads"]["interstitialsShown"], 9);
}

TEST_F(AdsRun, HideAllAdsHoldsForThisRunAndTheNextWithoutTheServer) {
    answer = R"({"AdJump": 3, "HideAllAds": true, "BannerShow": true, "Gameplay": true})";
    ASSERT_TRUE(primeRemote("HideAllAds", 1));
    EXPECT_EQ(autoplay(remoteSettings())["ads"]["interstitialsShown"], 0);
    nlohmann::json next = autoplay("{}");
    EXPECT_EQ(next["ads"]["interstitialsShown"], 0);
    EXPECT_EQ(next["ads"]["bannerShown"], false);
}

TEST_F(AdsRun, OfflineShowsNoInterstitial) {
    nlohmann::json r = autoplay(remoteSettings(), "--offline");
    EXPECT_EQ(r["ads"]["interstitialsShown"], 0);
    EXPECT_EQ(r["ads"]["bannerShown"], false);
}

TEST_F(AdsRun, SkipButtonBringsTheRewardedCardAndItsCloseButtonTakesItAway) {
    const std::string script = dir + "/skip.json";
    std::ofstream(script) << R"({"scene": "ParkingJam", "steps": [
        {"waitFor": "ParkingJamCanvas/HUD/SkipLevelButton", "timeout": 10},
        {"at": 1.0, "tap": "ParkingJamCanvas/HUD/SkipLevelButton"},
        {"waitFor": "HouseAds/HouseAdCard/Card/Close", "timeout": 5},
        {"at": 2.0, "tap": "HouseAds/HouseAdCard/Card/Close"}]})";
    const std::string args =
        "--input-script '" + script + "' --ui-dump '" + dir + "/ui.json' --log '" + dir + "/run.log'";
    ASSERT_EQ(run("{}", args), 0) << readAll(dir + "/out.log");
    const std::string log = readAll(dir + "/run.log");
    EXPECT_NE(log.find("Show Rewarded Ad"), std::string::npos);
    EXPECT_NE(log.find("Rewarded Impression validated"), std::string::npos);
    nlohmann::json ui = nlohmann::json::parse(readAll(dir + "/ui.json"), nullptr, false);
    ASSERT_TRUE(ui.is_object());
    bool cardLeft = false, bannerUp = false;
    for (auto& e : ui["elements"]) {
        const std::string path = e["path"].get<std::string>();
        cardLeft |= path.rfind("HouseAds/HouseAdCard", 0) == 0;
        bannerUp |= path == "HouseAds/HouseBanner";
    }
    EXPECT_FALSE(cardLeft);
    EXPECT_TRUE(bannerUp);
}

TEST_F(AdsRun, PlayerInAGdprCountryConfirmsThreeSwitchesThenPlay) {
    std::ofstream(dir + "/geo.json") << R"({"countryCode": "DE", "region": "BY"})";
    const std::string settings = "{\"geolocationUrl\": \"file://" + dir + "/geo.json\"}";
    const std::string script = dir + "/gdpr.json";
    std::ofstream(script) << R"({"steps": [
        {"waitFor": "GDPRDialog/Card/Consent0", "timeout": 600},
        {"at": 0.3, "tap": "GDPRDialog/Card/Consent0"},
        {"at": 0.3, "tap": "GDPRDialog/Card/Consent1"},
        {"at": 0.3, "tap": "GDPRDialog/Card/Consent2"},
        {"waitFor": "GDPRDialog/Card/PlayButton", "timeout": 2},
        {"at": 0.3, "tap": "GDPRDialog/Card/PlayButton"}]})";
    const std::string log = dir + "/run.log";
    ASSERT_EQ(run(settings, "--input-script '" + script + "' --log '" + log + "'"), 0)
        << readAll(dir + "/out.log");
    const std::string first = readAll(log);
    EXPECT_NE(first.find("[LM TrackingAuthorization] Localisation found : {DE ; BY}"), std::string::npos);
    EXPECT_NE(first.find("[LM TrackingAuthorization] Initialization succeded !"), std::string::npos);
    EXPECT_NE(first.find("Initialize Ads"), std::string::npos);

    // The next start does not ask again: the ads start (the banner comes up) without a dialog.
    const std::string again = dir + "/again.json";
    std::ofstream(again) << R"([{"waitFor": "HouseAds/HouseBanner", "timeout": 600}])";
    ASSERT_EQ(run(settings, "--input-script '" + again + "' --log '" + log + "'"), 0)
        << readAll(dir + "/out.log");
    const std::string second = readAll(log);
    EXPECT_NE(second.find("GDPR already responded - Accepted : True"), std::string::npos);
}

}  // namespace
}  // namespace cs
