// What the game promises the player about their data, checked against a loopback server that plays
// every service at once: nothing is tracked while the consent question is open, the held records
// arrive once each with their own ids after PLAY, a remote answer that is no configuration changes
// nothing, no log line carries a key or a query string, and docs/PRIVACY.md names every request the
// server saw and every field the tracking records carry.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>

#include "engine/UI.h"
#include "services/AnalyticsFixture.h"
#include "services/HttpClient.h"
#include "services/LMTrackingModules.h"
#include "services/RemoteConfig.h"
#include "services/ServiceModules.h"
#include "support/LoopbackServer.h"

namespace cs {
namespace {

using json = nlohmann::ordered_json;
constexpr const char* kKey = "k3y-for-t3sts!16";
constexpr const char* kQuerySecret = "q-secret-9b1f";

struct Seen {
    std::string method, path, body;
    std::map<std::string, std::string> headers;
};

class PrivacyPromises : public test::AnalyticsFixture {
  protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        SceneManager::Register("First", [](Scene&) {
            createAnalyticsModules();
            installServiceModules();
        });
        auto keep = [this](const httplib::Request& req) {
            Seen s{req.method, req.path, req.body, {}};
            for (const char* h : {"Authorization", "Idempotency-Key", "User-Agent", "Content-Type"})
                if (req.has_header(h)) s.headers[h] = req.get_header_value(h);
            std::lock_guard lock(mutex);
            seen.push_back(s);
        };
        server.server.Get("/geo", [keep](const httplib::Request& req, httplib::Response& res) {
            keep(req);
            res.set_content(R"({"countryCode": "FR", "region": "IDF"})", "application/json");
        });
        server.server.Get("/remote", [this, keep](const httplib::Request& req, httplib::Response& res) {
            keep(req);
            if (remoteCalls++ == 0) {
                res.status = 503;  // the first start's fetch fails and is logged
                return;
            }
            res.set_content(R"({"error":"x"})", "application/json");
        });
        server.server.Get("/cloud", [keep](const httplib::Request& req, httplib::Response& res) {
            keep(req);
            res.set_content(R"({"ShowHexaMode": true})", "application/json");
        });
        server.server.Post("/v1/tracking", [keep](const httplib::Request& req, httplib::Response& res) {
            keep(req);
            res.set_content("{}", "application/json");
        });
        server.start();
        Settings::setString("geolocationUrl", server.url("/geo"));
        Settings::setString("remoteSettingsUrl", server.url("/remote?api_key=") + kQuerySecret);
        Settings::setString("cloudRemoteUrl", server.url("/cloud"));
        Settings::setString("trackingHost", server.url(""));
        Settings::setString("trackingKey", kKey);
    }
    void TearDown() override {
        settle();
        AnalyticsFixture::TearDown();
    }
    // Every request that can be answered has been, and its answer handled.
    void settle() {
        for (int i = 0; i < 3000; ++i) {
            frames(1);
            AnalyticsLogWriter::instance().flush();
            test::drain(HttpClient::shared());
            AnalyticsLogWriter::instance().flush();
            frames(1);
            if (HttpClient::shared().pending() == 0) return;
        }
    }
    void startGame() {
        SceneManager::LoadSceneNow("First");
        settle();
    }
    std::vector<Seen> requests(const std::string& path) {
        std::lock_guard lock(mutex);
        std::vector<Seen> out;
        for (auto& s : seen)
            if (path.empty() || s.path == path) out.push_back(s);
        return out;
    }
    void confirmDialog() {
        LMGDPR* g = FindObjectOfType<LMGDPR>(true);
        ASSERT_TRUE(g && g->GPDR && g->GPDR->activeInHierarchy());
        Transform* card = g->GPDR->transform()->Find("Card");
        for (int i = 0; i < 3; ++i)
            card->Find("Consent" + std::to_string(i))->gameObject()->GetComponent<Toggle>()->setIsOn(true);
        g->PlayButton->Click();
    }

    test::LoopbackServer server;
    std::mutex mutex;
    std::vector<Seen> seen;
    std::atomic<int> remoteCalls{0};
};

TEST_F(PrivacyPromises, NothingIsTrackedWhileTheQuestionIsOpenAndEverythingHeldArrivesOnceAfterPlay) {
    LogCapture logs;
    startGame();
    ASSERT_TRUE(FindObjectOfType<LMGDPR>(true)->GPDR->activeInHierarchy());
    LMAnalytics::NewProgressionEvent(LevelStatus::Start, "pj_level_1", "", -1);
    for (int s = 0; s < 10; ++s) {
        LMAnalytics::NewDesignEvent("menu_started", static_cast<float>(s));
        runSeconds(1.0);
        settle();
    }
    EXPECT_TRUE(requests("/v1/tracking").empty());
    EXPECT_FALSE(PlayerPrefs::HasKey("isGdrpAnswered"));

    confirmDialog();
    settle();
    auto posts = requests("/v1/tracking");
    ASSERT_FALSE(posts.empty());
    std::multiset<std::string> values;
    std::set<std::string> ids;
    for (auto& p : posts) {
        ids.insert(p.headers["Idempotency-Key"]);
        const json b = json::parse(p.body);
        for (auto& m : b["metrics"])
            values.insert(m["evt"].get<std::string>() + "=" + m["value"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), posts.size());  // each request its own id
    EXPECT_EQ(values.count("Start=pj_level_1-1"), 1u);
    for (int s = 0; s < 10; ++s) EXPECT_EQ(values.count("menu_started=" + std::to_string(s)), 1u) << s;
    EXPECT_EQ(values.count("ga_user=" + json::parse(posts[0].body)["metrics"][0]["value"].get<std::string>()),
              1u);

    // No line of the whole session carries the key, a piece of it, or the query string.
    for (const auto& e : logs.entries()) {
        EXPECT_EQ(e.message.find(kKey), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find(std::string(kKey).substr(12)), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find(kQuerySecret), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find("api_key"), std::string::npos) << e.message;
    }
    EXPECT_TRUE(logs.contains("Remote settings: fetch from " + server.url("/remote") + " failed"));
}

TEST_F(PrivacyPromises, ARemoteAnswerWithoutAKnownKeyLeavesTheAdsAsTheyWere) {
    LogCapture logs;
    startGame();  // the fetch fails
    restart();
    startGame();  // the fetch answers {"error":"x"}
    EXPECT_EQ(remoteCalls.load(), 2);
    EXPECT_TRUE(logs.contains("holds none of the known keys"));
    restart();
    Settings::setString("remoteSettingsUrl", "");
    startGame();  // the next session, offline for remote settings
    ASSERT_TRUE(AdsRemoteConfigManager::Instance);
    EXPECT_TRUE(AdsRemoteConfigManager::Instance->CanShowInterstitialAd(PlaceholderName::Gameplay));
    EXPECT_TRUE(AdsRemoteConfigManager::Instance->CanShowBannerAd());
    EXPECT_EQ(AdsRemoteConfigManager::Instance->RewardedInAppOffer("CoinOfferOne"), 3);
}

// The notice's table: one row per setting, the request it makes and the names it says are sent.
struct NoticeRow {
    std::string method, path;
    std::set<std::string> names;
};

std::map<std::string, NoticeRow> readNotice() {
    std::ifstream in(std::string(CURBSIDE_SOURCE_DIR) + "/docs/PRIVACY.md");
    std::map<std::string, NoticeRow> rows;
    std::string line;
    const std::regex row(R"(^\| `(\w+)` \| (GET|POST) ?`?([^`|]*)`? \|([^|]*)\|)");
    const std::regex name("`([^`]+)`");
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) continue;
        NoticeRow r{m[2], m[3], {}};
        const std::string sent = m[4];
        for (auto it = std::sregex_iterator(sent.begin(), sent.end(), name); it != std::sregex_iterator();
             ++it)
            r.names.insert((*it)[1]);
        rows[m[1]] = r;
    }
    return rows;
}

TEST_F(PrivacyPromises, TheNoticeNamesEveryRequestAndEveryFieldThatLeaves) {
    const auto notice = readNotice();
    ASSERT_EQ(notice.size(), 4u) << "the table in docs/PRIVACY.md lost a row";
    startGame();
    confirmDialog();
    LMAnalytics::NewAdEvent(AdAction::Show, analytics::AdType::Interstitial, "house", "ParkingJam");
    runSeconds(0.5);  // the cloud flag is asked for a moment after start
    settle();
    const std::map<std::string, std::string> settingOf = {{"/geo", "geolocationUrl"},
                                                          {"/remote", "remoteSettingsUrl"},
                                                          {"/cloud", "cloudRemoteUrl"},
                                                          {"/v1/tracking", "trackingHost"}};
    std::set<std::string> used;
    for (const Seen& s : requests("")) {
        SCOPED_TRACE(s.method + " " + s.path);
        ASSERT_TRUE(settingOf.count(s.path));
        const std::string setting = settingOf.at(s.path);
        used.insert(setting);
        ASSERT_TRUE(notice.count(setting)) << setting << " is not in the notice";
        const NoticeRow& row = notice.at(setting);
        EXPECT_EQ(row.method, s.method);
        if (!row.path.empty()) {
            EXPECT_EQ(row.path, s.path);
        }
        if (s.method == "GET") {
            EXPECT_TRUE(s.body.empty());
        }
        if (setting != "trackingHost") continue;
        // Every header and field of a tracking record is one the notice lists.
        for (auto& [h, v] : s.headers)
            if (h != "Content-Type") {
                EXPECT_TRUE(row.names.count(h)) << "header " << h;
            }
        const json b = json::parse(s.body);
        for (auto& [k, v] : b.items()) EXPECT_TRUE(row.names.count(k)) << "field " << k;
        for (auto& m : b["metrics"])
            for (auto& [k, v] : m.items()) EXPECT_TRUE(row.names.count(k)) << "event field " << k;
    }
    EXPECT_EQ(used.size(), notice.size());  // and the notice names nothing the game does not do
}

}  // namespace
}  // namespace cs
