// The publisher tracking POST against loopback servers that answer, fail, return garbage or never
// answer: path, body, headers and signature as the server sees them, and the retry queue that
// delivers every record exactly once after a failure.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>

#include "services/AnalyticsFixture.h"
#include "services/HttpClient.h"
#include "services/LMAPIHelpers.h"
#include "services/LMAPIManager.h"
#include "services/TrackingQueue.h"
#include "support/LoopbackServer.h"

namespace cs {
namespace {

using json = nlohmann::ordered_json;
constexpr const char* kKey = "k3y-for-t3sts!16";

// The server's own check, written against OpenSSL directly rather than through the game's helpers.
std::string serverSignature(const std::string& body) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), kKey, 16, reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &len);
    unsigned char b64[128];
    int n = EVP_EncodeBlock(b64, mac, static_cast<int>(len));
    std::string s(reinterpret_cast<char*>(b64), static_cast<size_t>(n));
    s.pop_back();
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLen = 0;
    EVP_Digest(kKey, 16, md, &mdLen, EVP_md5(), nullptr);
    std::string hex;
    char buf[3];
    for (unsigned i = 0; i < mdLen; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", md[i]);
        hex += buf;
    }
    return "hmac " + hex + " " + s;
}

enum class Mode { Answer, Fail, Garbage, Refuse };

struct Received {
    std::string path, body, contentType, userAgent;
    bool signatureOk = false;
};

class TrackingEndpoint : public test::AnalyticsFixture {
  protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        server.server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Received r{req.path, req.body, req.get_header_value("Content-Type"),
                       req.get_header_value("User-Agent"),
                       req.get_header_value("Authorization") == serverSignature(req.body)};
            switch (mode.load()) {
                case Mode::Answer:
                    res.set_content("{\"ok\":true}", "application/json");
                    break;
                case Mode::Fail:
                    res.status = 503;
                    return;
                case Mode::Garbage:
                    res.set_content("\x01\x02<html>not json", "text/html");
                    break;
                case Mode::Refuse:
                    res.status = 400;
                    return;
            }
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(r);
        });
        server.start();
        Settings::setString("trackingHost", server.url(""));
        Settings::setString("trackingKey", kKey);
    }
    // A start with the module talking through this test's client.
    LMAPIManager* startTracking(long timeoutMs = LMAPIManager::kTimeoutMs) {
        SceneManager::LoadSceneNow("First");
        auto* api = FindObjectOfType<LMAPIManager>();
        api->client = client.get();
        api->timeoutMs = timeoutMs;
        frames(1);
        return api;
    }
    void newProcess() {
        restart();
        client = std::make_unique<HttpClient>();
    }
    std::vector<Received> got() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    std::vector<std::string> evts() {
        std::vector<std::string> out;
        for (auto& r : got()) out.push_back(json::parse(r.body)["metrics"][0]["evt"]);
        return out;
    }

    test::LoopbackServer server;
    std::atomic<Mode> mode{Mode::Answer};
    std::mutex mutex;
    std::vector<Received> received;
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>();
};

TEST_F(TrackingEndpoint, SignatureAndKeyIdMatchValuesComputedIndependently) {
    // Made with Python: base64.b64encode(hmac.new(key, body, hashlib.sha256).digest())[:-1] and
    // hashlib.md5(key).hexdigest(), key = b"k3y-for-t3sts!16".
    const std::string body =
        R"({"idfa":"00000000-0000-4000-8000-000000000000","bundle_id":"com.curbside.parking","session_id":"42",)"
        R"("os":"Linux","build":"1.0.0","metrics":[{"evt":"Start","value":"pj_level_12-1","ts":"1700000000"}]})";
    EXPECT_EQ(LMAPIHelpers::CreateToken(body, kKey), "4/kakxim4i2KQFds1Fh1mQg3NHSelEVclio4SQJDfvw");
    EXPECT_EQ(LMAPIHelpers::CreateToken("", kKey), "v6LMsiv1F2Su84uIYSw+fBghRCAq4UbpqZYw7EPExJY");
    EXPECT_EQ(LMAPIHelpers::CreateToken(body, kKey).size(), 43u);
    EXPECT_EQ(LMAPIHelpers::GetBitString(kKey), "982ab8e3457a2086d66f0e0ff5ff2a1b");
    EXPECT_TRUE(LMAPIHelpers::isValidKey(kKey));
    EXPECT_FALSE(LMAPIHelpers::isValidKey("short"));
    EXPECT_FALSE(LMAPIHelpers::isValidKey("sixteen\tcharsxx"));
}

TEST_F(TrackingEndpoint, EachEventArrivesSignedWithItsFieldsInOrder) {
    LogCapture logs;
    auto* api = startTracking();
    LMAnalytics::NewProgressionEvent(LevelStatus::Start, "pj_level_12", "", -1);
    LMAnalytics::NewDesignEvent("menu_started", 0.0f);
    LMAnalytics::NewAdEvent(AdAction::Show, analytics::AdType::Interstitial, "house", "ParkingJam");
    ASSERT_TRUE(test::drain(*client));

    auto r = got();
    ASSERT_EQ(r.size(), 4u);
    // The four POSTs travel side by side, so they may arrive in any order.
    std::map<std::string, std::string> valueOf;
    for (const Received& one : r) {
        EXPECT_EQ(one.path, "/v1/tracking");
        EXPECT_EQ(one.contentType, "application/json");
        EXPECT_EQ(one.userAgent, AnalyticsDevice::deviceModel());
        EXPECT_TRUE(one.signatureOk);
        json b = json::parse(one.body);
        std::vector<std::string> keys;
        for (auto& [k, v] : b.items()) keys.push_back(k);
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"idfa", "bundle_id", "session_id", "os", "build", "metrics"}));
        EXPECT_EQ(b["idfa"], api->_idfa);
        ASSERT_EQ(b["metrics"].size(), 1u);
        std::vector<std::string> metricKeys;
        for (auto& [k, v] : b["metrics"][0].items()) metricKeys.push_back(k);
        EXPECT_EQ(metricKeys, (std::vector<std::string>{"evt", "value", "ts"}));
        valueOf[b["metrics"][0]["evt"]] = b["metrics"][0]["value"];
    }
    const std::string started = json::parse(r[0].body)["metrics"][0]["ts"];
    EXPECT_EQ(valueOf, (std::map<std::string, std::string>{{"ga_user", valueOf["ga_user"]},
                                                           {"Start", "pj_level_12-1"},
                                                           {"menu_started", "0"},
                                                           {"Show-Interstitial", "house-ParkingJam"}}));
    EXPECT_NEAR(std::stoll(valueOf["ga_user"]), std::stoll(started), 1);
    EXPECT_EQ(logs.countContaining("[LM APIManager] API POST"), 4);
    EXPECT_FALSE(logs.contains(kKey));  // the key never reaches the log
    EXPECT_TRUE(api->queue().empty());
}

TEST_F(TrackingEndpoint, NoHostOrNoKeyMeansNothingIsSent) {
    struct Case {
        const char* host;
        const char* key;
        const char* says;
    };
    const Case cases[] = {{"", kKey, "No trackingHost set"},
                          {"__server__", "", "No tracking key set"},
                          {"ftp://127.0.0.1", kKey, "must be an http or https address"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Settings::setString("trackingHost", std::string(c.host) == "__server__" ? server.url("") : c.host);
        Settings::setString("trackingKey", c.key);
        LogCapture logs;
        auto* api = startTracking();
        LMAnalytics::NewDesignEvent("menu_started", 0.0f);
        EXPECT_FALSE(api->enabled());
        EXPECT_TRUE(logs.contains(c.says));
        EXPECT_EQ(client->requestsSent(), 0);
        newProcess();
    }
    EXPECT_FALSE(std::filesystem::exists(TrackingQueue::path(dataDir)));
    EXPECT_TRUE(got().empty());
}

TEST_F(TrackingEndpoint, FailedRecordsAreSentOnTheNextStartExactlyOnce) {
    struct Case {
        const char* name;
        bool down;  // nobody listening at all
        Mode mode;
    };
    const Case cases[] = {{"server errors", false, Mode::Fail}, {"server gone", true, Mode::Answer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string url = server.url("");
        if (c.down) {
            test::LoopbackServer gone;
            gone.start();
            url = gone.url("");
        }  // closed here: its port now refuses connections
        Settings::setString("trackingHost", url);
        mode = c.mode;
        auto* api = startTracking();
        for (int level = 1; level <= 3; ++level)
            LMAnalytics::NewProgressionEvent(LevelStatus::Start, "pj_level_" + std::to_string(level), "", -1);
        ASSERT_TRUE(test::drain(*client));
        EXPECT_EQ(api->queue().size(), 4u);
        EXPECT_TRUE(got().empty());

        // Next start: the server is back; the old records go first, then this start's own.
        Settings::setString("trackingHost", server.url(""));
        mode = Mode::Answer;
        newProcess();
        api = startTracking();
        ASSERT_TRUE(test::drain(*client));
        // The failed four came back in whatever order their answers did; this start's own record is last.
        auto e = evts();
        ASSERT_EQ(e.size(), 5u);
        std::sort(e.begin(), e.end() - 1);
        EXPECT_EQ(e, (std::vector<std::string>{"Start", "Start", "Start", "ga_user", "ga_user"}));
        for (auto& r : got()) EXPECT_TRUE(r.signatureOk);
        EXPECT_TRUE(api->queue().empty());

        // And the start after that sends only its own record.
        newProcess();
        startTracking();
        ASSERT_TRUE(test::drain(*client));
        EXPECT_EQ(got().size(), 6u);
        EXPECT_FALSE(std::filesystem::exists(TrackingQueue::path(dataDir)));
        newProcess();
        received.clear();
    }
}

TEST_F(TrackingEndpoint, DuringASessionTheQueueIsRetriedWithGrowingPauses) {
    mode = Mode::Fail;
    auto* api = startTracking();
    ASSERT_TRUE(test::drain(*client));
    ASSERT_EQ(api->queue().size(), 1u);
    const int sentAfterFirstTry = client->requestsSent();
    runSeconds(1.9);
    EXPECT_EQ(client->requestsSent(), sentAfterFirstTry);  // 2 s pause after the first failure
    runSeconds(0.2);
    ASSERT_TRUE(test::drain(*client));
    EXPECT_EQ(client->requestsSent(), sentAfterFirstTry + 1);
    runSeconds(3.8);
    EXPECT_EQ(client->requestsSent(), sentAfterFirstTry + 1);  // then 4 s
    mode = Mode::Answer;
    runSeconds(0.3);
    ASSERT_TRUE(test::drain(*client));
    EXPECT_EQ(evts(), std::vector<std::string>{"ga_user"});
    EXPECT_TRUE(api->queue().empty());
}

TEST_F(TrackingEndpoint, GarbageAnswersCountAsDeliveredAndRefusalsAreNotRetried) {
    struct Case {
        Mode mode;
        bool delivered;
    };
    for (Case c : {Case{Mode::Garbage, true}, Case{Mode::Refuse, false}}) {
        mode = c.mode;
        LogCapture logs;
        auto* api = startTracking();
        LMAnalytics::NewDesignEvent("menu_started", 0.0f);
        ASSERT_TRUE(test::drain(*client));
        EXPECT_TRUE(api->queue().empty());
        EXPECT_EQ(logs.contains("[LM APIManager] API POST refused (HTTP 400); record dropped"), !c.delivered);
        EXPECT_EQ(got().size(), c.delivered ? 2u : 0u);
        newProcess();
        received.clear();
    }
}

TEST_F(TrackingEndpoint, AServerThatNeverAnswersCostsNoFrameAndLosesNoRecord) {
    test::SilentServer silent;
    Settings::setString("trackingHost", silent.url(""));
    auto* api = startTracking(300);
    LMAnalytics::NewDesignEvent("menu_started", 0.0f);
    EXPECT_EQ(client->pending(), 2);  // both on their way, the frame went on
    ASSERT_TRUE(test::drain(*client));
    EXPECT_EQ(api->queue().size(), 2u);
}

TEST_F(TrackingEndpoint, RecordsStillOnTheirWayAtExitAreKeptForTheNextStart) {
    test::SilentServer silent;
    Settings::setString("trackingHost", silent.url(""));
    startTracking()->exitGraceMs = 20;
    LMAnalytics::NewDesignEvent("menu_started", 0.0f);
    newProcess();  // the process ends before any answer
    TrackingQueue q;
    q.load(dataDir);
    EXPECT_EQ(q.size(), 2u);
}

TEST_F(TrackingEndpoint, AtExitAnswersOnTheirWayAreAwaitedSoNothingIsSentTwice) {
    startTracking();
    LMAnalytics::NewProgressionEvent(LevelStatus::Complete, "pj_level_20", "", -1);
    newProcess();  // closes straight after the last level, before the frame loop saw any answer
    EXPECT_EQ(got().size(), 2u);
    TrackingQueue q;
    q.load(dataDir);
    EXPECT_TRUE(q.empty());
}

TEST_F(TrackingEndpoint, OfflineSessionsQueueWithoutTrying) {
    Platform::setOffline(true);
    auto* api = startTracking();
    LMAnalytics::NewDesignEvent("menu_started", 0.0f);
    EXPECT_EQ(client->requestsSent(), 0);
    EXPECT_EQ(api->queue().size(), 2u);
    Platform::setOffline(false);
}

TEST_F(TrackingEndpoint, TheQueueKeepsTheNewestThousandAcrossRestartsAndSkipsBrokenLines) {
    auto record = [](int i) { return R"({"metrics":[{"evt":"e)" + std::to_string(i) + R"("}]})"; };
    TrackingQueue q;
    q.load(dataDir);
    for (int i = 0; i < 1005; ++i) q.push(record(i));
    EXPECT_EQ(q.size(), TrackingQueue::kMaxRecords);
    EXPECT_EQ(q.front(), record(5));
    q.popFront();  // e5 delivered
    AnalyticsLogWriter::instance().flush();
    {
        std::ofstream out(TrackingQueue::path(dataDir), std::ios::app);
        out << "not json\n{\"metrics\":3}\n\n";
    }
    LogCapture logs;
    TrackingQueue back;  // as the next start reads it
    back.load(dataDir);
    EXPECT_EQ(back.size(), TrackingQueue::kMaxRecords - 1);
    EXPECT_EQ(back.front(), record(6));
    EXPECT_TRUE(logs.contains("2 unreadable line(s) skipped"));
    while (!back.empty()) back.popFront();
    AnalyticsLogWriter::instance().flush();
    EXPECT_FALSE(std::filesystem::exists(TrackingQueue::path(dataDir)));
    EXPECT_FALSE(std::filesystem::exists(TrackingQueue::sentPath(dataDir)));
}

TEST_F(TrackingEndpoint, AnOversizedQueueFileIsReadOnlyFromItsTail) {
    const std::string record = R"({"metrics":[{"evt":"old","value":")" + std::string(900, 'x') + R"("}]})";
    std::filesystem::create_directories(std::filesystem::path(dataDir) / "analytics");
    {
        std::ofstream out(TrackingQueue::path(dataDir), std::ios::binary);
        for (int i = 0; i < 5000; ++i) out << record << "\n";  // ~4.6 MB
        out << R"({"metrics":[{"evt":"newest"}]})"
            << "\n";
    }
    LogCapture logs;
    TrackingQueue q;
    q.load(dataDir);
    EXPECT_TRUE(logs.contains("only its newest records are kept"));
    EXPECT_EQ(q.size(), TrackingQueue::kMaxRecords);
    q.push(R"({"metrics":[{"evt":"next"}]})");
    AnalyticsLogWriter::instance().flush();
    EXPECT_LT(std::filesystem::file_size(TrackingQueue::path(dataDir)), TrackingQueue::kMaxFileBytes);
}

}  // namespace
}  // namespace cs
