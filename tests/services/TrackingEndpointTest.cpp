// The publisher tracking POST against loopback servers that answer, fail, return garbage or never
// answer: path, body, headers and signature as the server sees them, records held until consent,
// batches with one id each, and the retry queue that keeps that id across attempts and restarts.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

#include "services/AnalyticsFixture.h"
#include "services/HttpClient.h"
#include "services/LMAPIHelpers.h"
#include "services/LMAPIManager.h"
#include "services/LocalAnalyticsServices.h"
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
    std::string path, body, contentType, userAgent, id;
    bool signatureOk = false;
    bool answered = false;  // the server said 2xx
};

bool looksLikeUuid(const std::string& s) {
    return s.size() == 36 && s[8] == '-' && s[13] == '-' && s[14] == '4' && s[18] == '-' && s[23] == '-';
}

class TrackingEndpoint : public test::AnalyticsFixture {
  protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        server.server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Received r{req.path,
                       req.body,
                       req.get_header_value("Content-Type"),
                       req.get_header_value("User-Agent"),
                       req.get_header_value("Idempotency-Key"),
                       req.get_header_value("Authorization") == serverSignature(req.body)};
            const Mode m = mode.load();
            r.answered = m == Mode::Answer || m == Mode::Garbage;
            {
                std::lock_guard<std::mutex> lock(mutex);
                attempts.push_back(r);
                if (r.answered) received.push_back(r);
            }
            switch (m) {
                case Mode::Answer:
                    res.set_content("{\"ok\":true}", "application/json");
                    break;
                case Mode::Fail:
                    res.status = 503;
                    break;
                case Mode::Garbage:
                    res.set_content("\x01\x02<html>not json", "text/html");
                    break;
                case Mode::Refuse:
                    res.status = 400;
                    break;
            }
        });
        server.start();
        Settings::setString("trackingHost", server.url(""));
        Settings::setString("trackingKey", kKey);
        // An installation attributed before: no attribution report joins the records under test.
        PlayerPrefs::SetString(LocalAttribution::kAttributionKey, "Organic");
        PlayerPrefs::Save();
    }
    // A start with the module talking through this test's client; consent settles when `granted`
    // is given, otherwise it stays pending.
    LMAPIManager* startTracking(std::optional<bool> granted = true,
                                long timeoutMs = LMAPIManager::kTimeoutMs) {
        SceneManager::LoadSceneNow("First");
        api = FindObjectOfType<LMAPIManager>();
        api->client = client.get();
        api->timeoutMs = timeoutMs;
        frames(1);
        if (granted) settleConsent(*granted);
        return api;
    }
    // Until the worker and the client are both idle: every record that can go has gone and been
    // answered. Waits on conditions only; the bound stops a broken test from hanging.
    bool settle() {
        for (int i = 0; i < 2000; ++i) {
            frames(1);
            AnalyticsLogWriter::instance().flush();
            if (!test::drain(*client)) return false;
            AnalyticsLogWriter::instance().flush();
            if (client->pending() == 0) {
                frames(1);
                return true;
            }
        }
        return false;
    }
    void newProcess() {
        restart();
        api = nullptr;
        client = std::make_unique<HttpClient>();
    }
    std::vector<Received> got() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    std::vector<Received> tried() {
        std::lock_guard<std::mutex> lock(mutex);
        return attempts;
    }
    // Every event the server accepted, in the order it saw them.
    std::vector<std::string> evts() {
        std::vector<std::string> out;
        for (auto& r : got()) {
            const json b = json::parse(r.body);
            for (auto& m : b["metrics"]) out.push_back(m["evt"]);
        }
        return out;
    }
    TrackingQueue onDisk() {
        AnalyticsLogWriter::instance().flush();
        TrackingQueue q;
        q.load(dataDir);
        return q;
    }
    // Read straight from the file, so the live queue's file stays as it is.
    size_t eventsOnDisk() {
        AnalyticsLogWriter::instance().flush();
        std::ifstream in(TrackingQueue::path(dataDir));
        size_t n = 0;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) n += json::parse(line.substr(line.find(' ') + 1))["metrics"].size();
        return n;
    }
    void clearServer() {
        std::lock_guard<std::mutex> lock(mutex);
        received.clear();
        attempts.clear();
    }

    test::LoopbackServer server;
    std::atomic<Mode> mode{Mode::Answer};
    std::mutex mutex;
    std::vector<Received> received, attempts;
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>();
    LMAPIManager* api = nullptr;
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

TEST_F(TrackingEndpoint, HeldEventsGoOutAsOneSignedBatchWithItsOwnId) {
    LogCapture logs;
    startTracking(std::nullopt);
    LMAnalytics::NewProgressionEvent(LevelStatus::Start, "pj_level_12", "", -1);
    LMAnalytics::NewDesignEvent("menu_started", 0.0f);
    LMAnalytics::NewAdEvent(AdAction::Show, analytics::AdType::Interstitial, "house", "ParkingJam");
    ASSERT_TRUE(settle());
    EXPECT_EQ(client->requestsSent(), 0);  // consent not known: nothing leaves
    EXPECT_EQ(eventsOnDisk(), 4u);         // and nothing is dropped

    settleConsent(true);
    ASSERT_TRUE(settle());
    auto r = got();
    ASSERT_EQ(r.size(), 1u);
    const Received& one = r[0];
    EXPECT_EQ(one.path, "/v1/tracking");
    EXPECT_EQ(one.contentType, "application/json");
    EXPECT_EQ(one.userAgent, AnalyticsDevice::deviceModel());
    EXPECT_TRUE(one.signatureOk);
    EXPECT_TRUE(looksLikeUuid(one.id)) << one.id;
    json b = json::parse(one.body);
    std::vector<std::string> keys;
    for (auto& [k, v] : b.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"idfa", "bundle_id", "session_id", "os", "build", "metrics"}));
    EXPECT_EQ(b["idfa"], api->_idfa);
    ASSERT_EQ(b["metrics"].size(), 4u);
    std::vector<std::string> metricKeys;
    for (auto& [k, v] : b["metrics"][0].items()) metricKeys.push_back(k);
    EXPECT_EQ(metricKeys, (std::vector<std::string>{"evt", "value", "ts"}));
    std::vector<std::pair<std::string, std::string>> events;
    for (auto& m : b["metrics"]) events.emplace_back(m["evt"], m["value"]);
    EXPECT_EQ(events[0].first, "ga_user");
    EXPECT_NEAR(std::stoll(events[0].second), std::stoll(b["metrics"][0]["ts"].get<std::string>()), 1);
    events.erase(events.begin());
    EXPECT_EQ(
        events,
        (std::vector<std::pair<std::string, std::string>>{
            {"Start", "pj_level_12-1"}, {"menu_started", "0"}, {"Show-Interstitial", "house-ParkingJam"}}));
    EXPECT_EQ(logs.countContaining("[LM APIManager] API POST"), 1);
    EXPECT_FALSE(logs.contains(kKey));  // the key never reaches the log
    EXPECT_EQ(api->queued(), 0u);

    // A later event is a record of its own, with an id of its own.
    LMAnalytics::NewDesignEvent("menu_ended", 0.0f);
    ASSERT_TRUE(settle());
    ASSERT_EQ(got().size(), 2u);
    EXPECT_NE(got()[1].id, one.id);
    EXPECT_EQ(json::parse(got()[1].body)["metrics"].size(), 1u);
}

TEST_F(TrackingEndpoint, ARefusalDeletesWhatIsHeldAndSendsNothing) {
    struct Case {
        const char* name;
        bool dialogRefuses;  // else: switched off in the settings after consent
    };
    for (Case c : {Case{"refused in the dialog", true}, Case{"switched off in the settings", false}}) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        test::SilentServer silent;  // what was on its way stays on its way; nothing new may follow
        Settings::setString("trackingHost", c.dialogRefuses ? server.url("") : silent.url(""));
        startTracking(c.dialogRefuses ? std::optional<bool>(false) : std::optional<bool>(true), 300);
        for (int i = 0; i < 3; ++i) LMAnalytics::NewDesignEvent("menu_started", 0.0f);
        if (!c.dialogRefuses) {
            frames(1);
            AnalyticsLogWriter::instance().flush();
            LMTrackingAutorization::SetTrackingOptOut(true);  // honoured at once, before any frame
            LMAnalytics::NewDesignEvent("menu_ended", 0.0f);
        }
        ASSERT_TRUE(settle());
        EXPECT_TRUE(got().empty());
        EXPECT_EQ(api->queued(), 0u);
        EXPECT_EQ(onDisk().size(), 0u);
        EXPECT_FALSE(std::filesystem::exists(TrackingQueue::path(dataDir)));
        EXPECT_LE(client->requestsSent(), c.dialogRefuses ? 0 : 1);
        LMTrackingAutorization::SetTrackingOptOut(false);
        newProcess();
        clearServer();
    }
}

TEST_F(TrackingEndpoint, NoHostOrNoKeyMeansNothingIsSent) {
    struct Case {
        const char* host;
        const char* key;
        const char* says;
    };
    const Case cases[] = {
        {"", kKey, "No trackingHost set"},
        {"__server__", "", "No tracking key set"},
        {"ftp://127.0.0.1", kKey, "must be an https address"},
        {"http://tracking.example.com", kKey, "must be https (plain http only to this machine)"},
        {"https://user:pw@tracking.example.com", kKey, "without user, query or fragment"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Settings::setString("trackingHost", std::string(c.host) == "__server__" ? server.url("") : c.host);
        Settings::setString("trackingKey", c.key);
        LogCapture logs;
        auto* a = startTracking();
        LMAnalytics::NewDesignEvent("menu_started", 0.0f);
        EXPECT_FALSE(a->enabled());
        EXPECT_TRUE(logs.contains(c.says));
        EXPECT_FALSE(logs.contains("pw@"));
        EXPECT_EQ(client->requestsSent(), 0);
        newProcess();
    }
    EXPECT_FALSE(std::filesystem::exists(TrackingQueue::path(dataDir)));
    EXPECT_TRUE(got().empty());
}

TEST_F(TrackingEndpoint, TrackingHostsAreHttpsExceptThisMachine) {
    struct Case {
        const char* host;
        bool usable;
    };
    const Case cases[] = {{"tracking.example.com", true},  {"https://tracking.example.com/", true},
                          {"http://127.0.0.1:8080", true}, {"http://localhost:1", true},
                          {"http://[::1]:9", true},        {"http://127.0.0.1.example.com", false},
                          {"http://10.0.0.2", false},      {"http://tracking.example.com", false}};
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(!LMAPIManager::trackingUrl(c.host, &problem).empty(), c.usable)
            << c.host << ": " << problem;
    }
}

TEST_F(TrackingEndpoint, AFailedBatchKeepsItsIdOnTheNextStartAndArrivesOnce) {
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
        startTracking(std::nullopt);
        for (int level = 1; level <= 3; ++level)
            LMAnalytics::NewProgressionEvent(LevelStatus::Start, "pj_level_" + std::to_string(level), "", -1);
        settleConsent(true);
        ASSERT_TRUE(settle());
        EXPECT_EQ(api->queued(), 1u);  // one batch of four
        EXPECT_TRUE(got().empty());
        const std::string firstId = onDisk().front().id;
        EXPECT_TRUE(looksLikeUuid(firstId));
        if (!c.down) {
            ASSERT_EQ(tried().size(), 1u);
            EXPECT_EQ(tried()[0].id, firstId);
        }

        // Next start: the server is back; the old batch goes first, with its id, then this start's own.
        Settings::setString("trackingHost", server.url(""));
        mode = Mode::Answer;
        newProcess();
        startTracking();
        ASSERT_TRUE(settle());
        auto r = got();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].id, firstId);
        EXPECT_NE(r[1].id, firstId);
        EXPECT_EQ(evts(), (std::vector<std::string>{"ga_user", "Start", "Start", "Start", "ga_user"}));
        for (auto& one : r) EXPECT_TRUE(one.signatureOk);
        EXPECT_EQ(api->queued(), 0u);

        // And the start after that sends only its own record.
        newProcess();
        startTracking();
        ASSERT_TRUE(settle());
        EXPECT_EQ(got().size(), 3u);
        EXPECT_FALSE(std::filesystem::exists(TrackingQueue::path(dataDir)));
        newProcess();
        clearServer();
    }
}

TEST_F(TrackingEndpoint, DuringASessionTheQueueIsRetriedWithGrowingPausesAndTheSameId) {
    mode = Mode::Fail;
    startTracking();
    ASSERT_TRUE(settle());
    ASSERT_EQ(api->queued(), 1u);
    const int sentAfterFirstTry = client->requestsSent();
    runSeconds(1.9);
    EXPECT_EQ(client->requestsSent(), sentAfterFirstTry);  // 2 s pause after the first failure
    runSeconds(0.2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(client->requestsSent(), sentAfterFirstTry + 1);
    runSeconds(3.8);
    EXPECT_EQ(client->requestsSent(), sentAfterFirstTry + 1);  // then 4 s
    mode = Mode::Answer;
    runSeconds(0.3);
    ASSERT_TRUE(settle());
    EXPECT_EQ(evts(), std::vector<std::string>{"ga_user"});
    EXPECT_EQ(api->queued(), 0u);
    auto t = tried();
    ASSERT_EQ(t.size(), 3u);
    for (auto& one : t) EXPECT_EQ(one.id, t[0].id);  // one record, one id, however often it goes
}

TEST_F(TrackingEndpoint, GarbageAnswersCountAsDeliveredAndRefusalsAreNotRetried) {
    struct Case {
        Mode mode;
        bool delivered;
    };
    for (Case c : {Case{Mode::Garbage, true}, Case{Mode::Refuse, false}}) {
        mode = c.mode;
        LogCapture logs;
        startTracking(std::nullopt);
        LMAnalytics::NewDesignEvent("menu_started", 0.0f);
        settleConsent(true);
        ASSERT_TRUE(settle());
        EXPECT_EQ(api->queued(), 0u);
        EXPECT_EQ(logs.contains("[LM APIManager] API POST refused (HTTP 400); record dropped"), !c.delivered);
        EXPECT_EQ(tried().size(), 1u);
        EXPECT_EQ(got().size(), c.delivered ? 1u : 0u);
        newProcess();
        clearServer();
    }
}

TEST_F(TrackingEndpoint, AServerThatNeverAnswersCostsNoFrameAndLosesNoRecord) {
    test::SilentServer silent;
    Settings::setString("trackingHost", silent.url(""));
    startTracking(true, 300);
    frames(1);
    AnalyticsLogWriter::instance().flush();
    EXPECT_EQ(client->pending(), 1);  // on its way, the frame went on
    LMAnalytics::NewDesignEvent("menu_started", 0.0f);
    ASSERT_TRUE(settle());
    EXPECT_EQ(api->queued(), 2u);  // the first batch failed; the second waits for the back-off
}

TEST_F(TrackingEndpoint, RecordsStillOnTheirWayAtExitAreKeptWithTheirIdForTheNextStart) {
    test::SilentServer silent;
    Settings::setString("trackingHost", silent.url(""));
    startTracking()->exitGraceMs = 20;
    frames(1);
    AnalyticsLogWriter::instance().flush();
    ASSERT_EQ(client->pending(), 1);
    newProcess();  // the process ends before any answer
    TrackingQueue q = onDisk();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(looksLikeUuid(q.front().id));  // sent once: the next attempt carries the same id
}

TEST_F(TrackingEndpoint, AtExitAnswersOnTheirWayAreAwaitedSoNothingIsSentTwice) {
    startTracking();
    LMAnalytics::NewProgressionEvent(LevelStatus::Complete, "pj_level_20", "", -1);
    newProcess();  // closes straight after the last level, before any frame saw an answer
    EXPECT_EQ(evts().size(), 2u);
    EXPECT_TRUE(onDisk().empty());
}

TEST_F(TrackingEndpoint, OfflineSessionsQueueWithoutTrying) {
    Platform::setOffline(true);
    startTracking();
    LMAnalytics::NewDesignEvent("menu_started", 0.0f);
    ASSERT_TRUE(settle());
    EXPECT_EQ(client->requestsSent(), 0);
    EXPECT_EQ(api->queued(), 2u);
    Platform::setOffline(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(got().size(), 1u);  // back online: both in one batch
    EXPECT_EQ(evts(), (std::vector<std::string>{"ga_user", "menu_started"}));
}

TEST_F(TrackingEndpoint, RecordTextThatIsNotUtf8IsReplacedNotPassedOn) {
    startTracking(std::nullopt);
    LMAnalytics::NewDesignEvent(std::string("bad\xC3(\xFF") + "name", 0.0f);
    settleConsent(true);
    ASSERT_TRUE(settle());
    ASSERT_EQ(got().size(), 1u);
    json b = json::parse(got()[0].body);  // parses: valid UTF-8
    EXPECT_EQ(b["metrics"][1]["evt"], "bad\xEF\xBF\xBD(\xEF\xBF\xBDname");
}

TEST_F(TrackingEndpoint, TheQueueKeepsTheNewestThousandAcrossRestartsAndSkipsBrokenLines) {
    auto record = [](int i) { return R"({"metrics":[{"evt":"e)" + std::to_string(i) + R"("}]})"; };
    TrackingQueue q;
    q.load(dataDir);
    for (int i = 0; i < 1005; ++i) q.push(record(i));
    EXPECT_EQ(q.size(), TrackingQueue::kMaxRecords);
    EXPECT_EQ(q.front().body, record(5));
    q.popFront();  // e5 delivered
    {
        std::ofstream out(TrackingQueue::path(dataDir), std::ios::app);
        out << "not json\n- {\"metrics\":3}\nnot-an-id {\"metrics\":[]}\n\n" << record(2000) << "\n";
    }
    LogCapture logs;
    TrackingQueue back;  // as the next start reads it
    back.load(dataDir);
    EXPECT_EQ(back.size(), TrackingQueue::kMaxRecords);  // 999 kept, and the line from before ids had ids
    EXPECT_EQ(back.front().body, record(6));
    EXPECT_TRUE(logs.contains("3 unreadable line(s) skipped"));
    while (!back.empty()) back.popFront();
    EXPECT_FALSE(std::filesystem::exists(TrackingQueue::path(dataDir)));
    EXPECT_FALSE(std::filesystem::exists(TrackingQueue::sentPath(dataDir)));
}

TEST_F(TrackingEndpoint, SealingBatchesOnlyNeverSentRecordsOfTheSameSession) {
    auto record = [](const std::string& session, int i) {
        return R"({"idfa":"a","bundle_id":"b","session_id":")" + session +
               R"(","os":"o","build":"1","metrics":[{"evt":"e)" + std::to_string(i) +
               R"(","value":"0","ts":"1"}]})";
    };
    TrackingQueue q;
    q.load(dataDir);
    for (int i = 0; i < 3; ++i) q.push(record("1", i));
    const std::string id = q.sealFront().id;
    EXPECT_EQ(q.size(), 1u);
    EXPECT_EQ(json::parse(q.front().body)["metrics"].size(), 3u);
    // Sent once: what comes after it never joins it, so its id keeps meaning the same events.
    q.push(record("1", 3));
    EXPECT_EQ(q.sealFront().id, id);
    EXPECT_EQ(json::parse(q.front().body)["metrics"].size(), 3u);
    q.popFront();
    // Another session's records are another batch; a full batch stops at the limit.
    q.push(record("2", 4));
    for (size_t i = 0; i < TrackingQueue::kMaxBatchEvents + 5; ++i) q.push(record("1", 10));
    EXPECT_EQ(json::parse(q.sealFront().body)["metrics"].size(), 1u);  // e3 alone: e4 is session 2
    q.popFront();
    EXPECT_EQ(json::parse(q.sealFront().body)["metrics"].size(), 1u);
    q.popFront();
    EXPECT_EQ(json::parse(q.sealFront().body)["metrics"].size(), TrackingQueue::kMaxBatchEvents);
    // Ids and batches are on disk: a restart sees the same records.
    const std::string sealed = q.front().id;
    TrackingQueue back;
    back.load(dataDir);
    EXPECT_EQ(back.size(), 6u);  // the sealed batch and the five behind it
    EXPECT_EQ(back.front().id, sealed);
    EXPECT_EQ(json::parse(back.front().body)["metrics"].size(), TrackingQueue::kMaxBatchEvents);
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
    EXPECT_LT(std::filesystem::file_size(TrackingQueue::path(dataDir)), TrackingQueue::kMaxFileBytes);
}

}  // namespace
}  // namespace cs
