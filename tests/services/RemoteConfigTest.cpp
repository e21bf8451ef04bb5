// Remote settings and the cloud flag against loopback servers: values applied and kept across
// runs, missing keys switching features off, failing or silent servers leaving the stored values
// and the frame loop alone, the cloud flag's success, throttling and failure, and the shipped
// default answer that stands in until a remote one arrives.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "core/Settings.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "services/HttpClient.h"
#include "services/RemoteConfig.h"
#include "services/RemoteDefaults.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"

namespace cs {
namespace {

class RemoteConfig : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        server.server.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content(answer, "application/json");
        });
        server.server.Get("/broken",
                          [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server.server.Get("/flag", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"ShowHexaMode": true, "other": 1})", "application/json");
        });
        server.server.Get("/flagOff", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"ShowHexaMode": false})", "application/json");
        });
        server.server.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
            res.status = 429;
            res.set_header("Retry-After", "120");
        });
        server.start();
        SceneManager::Register("First", [](Scene&) {
            GameObject::Create("AdsRemoteConfigManager")->AddComponent<AdsRemoteConfigManager>();
            GameObject::Create("CloudRemote")->AddComponent<CloudRemote>();
        });
    }
    void TearDown() override {
        Settings::setString("remoteSettingsUrl", "");
        Settings::setString("cloudRemoteUrl", "");
        test::drain(HttpClient::shared(), 4000);
        EngineFixture::TearDown();
    }
    // A new process: nothing alive, the preferences read back from disk.
    void restart() {
        PlayerPrefs::Save();
        Engine::reset();
        PlayerPrefs::Reload();
        SceneManager::LoadSceneNow("First");
    }
    // Frames until the shared client has delivered everything (bounded in wall time).
    void settle() {
        frames(1);  // the fetch leaves when the manager's scene starts
        for (int i = 0; i < 5000 && HttpClient::shared().pending() > 0; ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        frames(1);
    }
    AdsRemoteConfigManager* manager() const { return AdsRemoteConfigManager::Instance.get(); }

    test::LoopbackServer server;
    std::atomic<int> hits{0};
    std::string answer = "{}";
};

// A new install plays with the publisher's shipped answer: interstitials every third level and
// the three-mode menu, until a remote answer arrives.
TEST_F(RemoteConfig, FirstRunWithoutAnAddressUsesTheShippedAnswerAndSendsNothing) {
    const int before = HttpClient::shared().requestsSent();
    SceneManager::LoadSceneNow("First");
    frames(30);
    AdsRemoteConfigManager* m = manager();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->CanShowBannerAd());
    EXPECT_TRUE(m->CanShowInterstitialAd(PlaceholderName::Gameplay));
    EXPECT_FALSE(m->IsHideAd());
    EXPECT_EQ(m->JumpValue(), 3);
    const char* offers[] = {"CoinOfferOne", "CoinOfferTwo", "CoinOfferThree",
                            "CashOfferOne", "CashOfferTwo", "CashOfferThree"};
    const int expected[] = {3, 5, 7, 3, 5, 7};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m->RewardedInAppOffer(offers[i]), expected[i]) << offers[i];
    EXPECT_EQ(m->RewardedInAppOffer("Unknown"), 1);
    EXPECT_TRUE(CloudRemote::settled());
    EXPECT_TRUE(CloudRemote::flag());
    EXPECT_EQ(HttpClient::shared().requestsSent(), before);
    // Nothing was stored: the shipped answer is not a remote one.
    EXPECT_FALSE(PlayerPrefs::HasKey("AdJump"));
}

// The remote answer wins over the shipped one, also where it asks for the densest spacing, and
// once stored it holds on the next start without network.
TEST_F(RemoteConfig, AStoredRemoteAnswerWinsOverTheShippedOne) {
    answer = R"({"AdJump": 1, "Gameplay": true})";
    Settings::setString("remoteSettingsUrl", server.url("/config"));
    SceneManager::LoadSceneNow("First");
    settle();
    EXPECT_EQ(manager()->JumpValue(), 1);
    EXPECT_FALSE(manager()->CanShowBannerAd());  // missing from the answer: off
    Settings::setString("remoteSettingsUrl", "");
    restart();
    frames(2);
    EXPECT_EQ(manager()->JumpValue(), 1);
    EXPECT_FALSE(manager()->CanShowBannerAd());
}

TEST(RemoteDefaultsFile, ReadsBothSectionsAndRefusesWhatIsNotTheAnswer) {
    RemoteDefaults d;
    std::string why;
    ASSERT_TRUE(RemoteDefaults::parse(R"({"remoteSettings": {"AdJump": 4, "HideAllAds": true},
                                         "cloud": {"ShowHexaMode": true, "odd": 3}})",
                                      d, &why));
    EXPECT_EQ(d.settings.GetInt("AdJump", 0), 4);
    EXPECT_TRUE(d.settings.GetBool("HideAllAds", false));
    EXPECT_TRUE(d.cloudFlag("ShowHexaMode", false));
    EXPECT_FALSE(d.cloudFlag("odd", false));  // not a switch: left out
    struct Bad {
        const char* text;
        const char* why;
    };
    for (const Bad& b : {Bad{"[1]", "not a JSON object"}, Bad{"{", "not valid JSON"},
                         Bad{R"({"remoteSettings": 3})", "without a \"remoteSettings\" object"},
                         Bad{R"({"cloud": []})", "without a \"cloud\" object"}}) {
        RemoteDefaults out;
        EXPECT_FALSE(RemoteDefaults::parse(b.text, out, &why)) << b.text;
        EXPECT_EQ(why, b.why) << b.text;
        EXPECT_FALSE(out.loaded);
    }
}

// What ships: the Part's own keys, a spacing of at least three levels, the three-mode menu.
TEST(RemoteDefaultsFile, TheShippedAnswerSpacesInterstitialsAndOffersHexa) {
    const RemoteDefaults& d = RemoteDefaults::shipped();
    ASSERT_TRUE(d.loaded);
    EXPECT_GE(d.settings.GetInt("AdJump", 0), 3);
    EXPECT_TRUE(d.cloudFlag("ShowHexaMode", false));
}

TEST_F(RemoteConfig, FetchedValuesApplyAtOnceAndHideAllAdsSurvivesTheNextRun) {
    answer = R"({"AdJump": 3, "HideAllAds": true, "BannerShow": true, "Gameplay": true, "CoinOfferOne": 4,
                 "currentGameVersion": 7})";
    Settings::setString("remoteSettingsUrl", server.url("/config"));
    SceneManager::LoadSceneNow("First");
    settle();
    AdsRemoteConfigManager* m = manager();
    EXPECT_EQ(hits.load(), 1);
    EXPECT_EQ(m->JumpValue(), 3);
    EXPECT_TRUE(m->IsHideAd());
    EXPECT_TRUE(m->CanShowInterstitialAd(PlaceholderName::Gameplay));
    EXPECT_FALSE(m->CanShowInterstitialAd(PlaceholderName::Native));  // missing: off
    EXPECT_FALSE(m->CanShowRewardedInter());
    EXPECT_EQ(m->RewardedInAppOffer("CoinOfferOne"), 4);
    EXPECT_EQ(m->RewardedInAppOffer("CoinOfferTwo"), 5);  // missing: 0, then the fallback
    EXPECT_EQ(m->CurrentVersion(), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("AdJump"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("HideAllAds"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Native", -1), 0);

    Settings::setString("remoteSettingsUrl", "");
    restart();
    frames(1);
    EXPECT_TRUE(manager()->IsHideAd());  // before, and without, any fetch
    EXPECT_EQ(manager()->JumpValue(), 3);
}

TEST_F(RemoteConfig, AdJumpBelowTwoGivesTheDensestSpacing) {
    SceneManager::LoadSceneNow("First");
    frames(1);
    for (auto [sent, jump] : {std::pair{3, 3}, std::pair{1, 1}, std::pair{0, 1}, std::pair{-4, 1}}) {
        RemoteConfigResponse r;
        ASSERT_TRUE(r.parse("{\"AdJump\": " + std::to_string(sent) + "}"));
        manager()->ApplyConfig(r);
        EXPECT_EQ(manager()->JumpValue(), jump) << sent;
    }
}

TEST_F(RemoteConfig, OnlyAnAnswerWithAKnownKeyOfItsTypeIsTaken) {
    struct Case {
        const char* answer;
        bool taken;
    };
    const Case cases[] = {
        {R"({"error":"maintenance"})", false},
        {R"({})", false},
        {R"({"AdJump":"3","BannerShow":"yes","Gameplay":2})", false},  // known keys, wrong types
        {R"({"adjump":3})", false},                                    // names are exact
        {R"({"AdJump":3})", true},
        {R"({"Gameplay":true,"error":"x"})", true},
        {R"({"BannerShow":1})", true},  // switches may come as 1/0, as they are stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        PlayerPrefs::DeleteAll();
        SceneManager::LoadSceneNow("First");
        frames(1);
        RemoteConfigResponse r;
        ASSERT_TRUE(r.parse(c.answer));
        LogCapture logs;
        manager()->ApplyConfig(r);
        EXPECT_EQ(logs.contains("holds none of the known keys"), !c.taken);
        EXPECT_EQ(PlayerPrefs::HasKey("BannerShow"), c.taken);
        // Untaken, the first-run defaults stay: banners and gameplay interstitials on.
        if (!c.taken) {
            EXPECT_TRUE(manager()->CanShowBannerAd());
            EXPECT_TRUE(manager()->CanShowInterstitialAd(PlaceholderName::Gameplay));
        }
    }
}

TEST_F(RemoteConfig, BadAnswersAndSilentServersLeaveTheStoredValues) {
    test::SilentServer silent;
    std::ofstream(dataDir + "/remote.json") << "{\"AdJump\": 9";  // cut short
    struct Case {
        std::string url;
        const char* log;
    };
    const Case cases[] = {
        {server.url("/broken"), "HTTP 500"},
        {server.url("/config"), "not valid JSON"},
        {"file://" + dataDir + "/remote.json", "not valid JSON"},
        {server.url("/config"), "not a JSON object"},
    };
    const char* bodies[] = {"{}", "<html>oops", "", "[1, 2]"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].url);
        answer = bodies[i];
        PlayerPrefs::SetInt("AdJump", 4);
        PlayerPrefs::SetInt("HideAllAds", 1);
        Settings::setString("remoteSettingsUrl", cases[i].url);
        LogCapture logs;
        restart();
        settle();
        EXPECT_EQ(manager()->JumpValue(), 4);
        EXPECT_TRUE(manager()->IsHideAd());
        EXPECT_TRUE(logs.contains(cases[i].log));
    }

    // A server that never answers: frames keep coming, the values stay, the fetch is still out.
    Settings::setString("remoteSettingsUrl", silent.url("/config"));
    restart();
    frames(120);
    EXPECT_GT(HttpClient::shared().pending(), 0);
    EXPECT_EQ(manager()->JumpValue(), 4);
    EXPECT_EQ(Time::frameCount, 120);
}

TEST_F(RemoteConfig, CloudFlagSuccessThrottleAndFailure) {
    struct Case {
        const char* path;
        bool flag;
        const char* log;
    };
    const Case cases[] = {
        {"/flag", true, "Ads Remote Config Status : True"},
        {"/flagOff", false, "Ads Remote Config Status : False"},
        // Without an answer the shipped one stands.
        {"/busy", true, "Fetch throttled until "},
        {"/broken", true, "Fetch failed for unknown reason"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Settings::setString("cloudRemoteUrl", server.url(c.path));
        Settings::setString("cloudRemoteKey", "ShowHexaMode");
        LogCapture logs;
        restart();
        for (int i = 0; i < 5000 && !CloudRemote::settled(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        frames(1);
        ASSERT_TRUE(CloudRemote::settled());
        EXPECT_EQ(CloudRemote::flag(), c.flag);
        EXPECT_TRUE(logs.contains("Fetching data called..."));
        EXPECT_TRUE(logs.contains(c.log));
        EXPECT_EQ(logs.contains("REMOTE CONFIG INITIALIZED SUCCESSFULLY..."), c.log[0] == 'A');
    }
}

}  // namespace
}  // namespace cs
