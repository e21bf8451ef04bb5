// The real binary, headless, playing levels 1-20 with the tracking endpoint on a loopback server (and a
// geolocation answer outside the GDPR regions, so consent is known): every level leaves one Start and
// one Complete in each local analytics log and on the server, each POST signed; with the server down
// the records wait on disk and arrive on the next start, once.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "levels/Funnel.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"

namespace cs {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;
// Must stay 16 characters long: expectedAuthorization passes the length as a literal 16, to the
// HMAC and to the digest.
constexpr const char* kKey = "e2e-key-16-chars";

// Builds the expected header apart from the game's code: the word hmac, the MD5 of the key in hex,
// then the HMAC-SHA256 of the body in base64.
std::string expectedAuthorization(const std::string& body) {
    unsigned char mac[EVP_MAX_MD_SIZE], md[EVP_MAX_MD_SIZE];
    unsigned int len = 0, mdLen = 0;
    HMAC(EVP_sha256(), kKey, 16, reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &len);
    // A 32-byte MAC encodes to 44 characters plus a terminating zero, so 128 is ample.
    unsigned char b64[128];
    const int n = EVP_EncodeBlock(b64, mac, static_cast<int>(len));
    EVP_Digest(kKey, 16, md, &mdLen, EVP_md5(), nullptr);
    std::string hex;
    // Two hex digits and the terminating zero.
    char buf[3];
    for (unsigned i = 0; i < mdLen; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", md[i]);
        hex += buf;
    }
    // n is 44 here, and 32 bytes always leave one padding sign at the end; n - 1 drops it, so the
    // expected value has 43 characters.
    return "hmac " + hex + " " + std::string(reinterpret_cast<char*>(b64), static_cast<size_t>(n - 1));
}

class AnalyticsRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::makeTempDir("analytics-run");
        // The handler runs on a server thread, so bodies and signedOk are changed under the mutex
        // that onServer() also takes.
        server.server.Post("/v1/tracking", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            bodies.push_back(req.body);
            signedOk += req.get_header_value("Authorization") == expectedAuthorization(req.body);
            res.set_content("{}", "application/json");
        });
        server.server.Get("/geo", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"countryCode": "US", "region": "NY"})", "application/json");
        });
        // Both routes are registered first, so no request can arrive before they exist.
        server.start();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Blocks until the game exits and returns the raw status from std::system, of which the tests
    // only use that 0 means success. Each call uses the same data folder, so a second call in one
    // test acts as the next start on the same device.
    int play(const std::string& levels, const std::string& host) {
        const fs::path settings = fs::path(dir) / "settings.json";
        // The temporary stream is closed at the end of this statement, so the settings are on disk
        // before the game is launched.
        std::ofstream(settings) << json{
            {"trackingHost", host},
            {"trackingKey", kKey},
            {"geolocationUrl",
             server.url("/geo")}}.dump();
        const std::string bin = std::string(CURBSIDE_BINARY_DIR) + "/curbside";
        std::string cmd = "'" + bin + "' --headless";
        cmd += " --data-dir '" + dir + "/data'";
        cmd += " --settings '" + settings.string() + "'";
        cmd += " --autoplay --levels " + levels;
        cmd += " --report '" + dir + "/report.json' 2>/dev/null";
        return std::system(cmd.c_str());
    }
    // (evt, value) -> how many times the server got it.
    std::map<std::pair<std::string, std::string>, int> onServer() {
        std::lock_guard<std::mutex> lock(mutex);
        std::map<std::pair<std::string, std::string>, int> out;
        for (const auto& b : bodies) {
            json j = json::parse(b);
            // One POST may carry several metrics, so the count is per metric, not per request.
            for (auto& m : j["metrics"]) ++out[{m["evt"], m["value"]}];
        }
        return out;
    }
    // Reads one JSON object per line and counts two shapes: an event with a level_name among its
    // params, and a progression record with its status. Other lines are skipped, and a missing
    // file gives an empty map.
    std::map<std::pair<std::string, std::string>, int> inLog(const std::string& file) {
        std::map<std::pair<std::string, std::string>, int> out;
        std::ifstream in(fs::path(dir) / "data" / "analytics" / file);
        std::string line;
        while (std::getline(in, line)) {
            json j = json::parse(line);
            if (j.contains("params") && j["params"].contains("level_name"))
                ++out[{j["event"], j["params"]["level_name"]}];
            // The default "" lets lines without a category pass through without throwing.
            if (j.value("category", "") == "progression") ++out[{j["status"], j["progression01"]}];
        }
        return out;
    }

    std::string dir;
    test::LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> bodies;
    int signedOk = 0;
};

TEST_F(AnalyticsRun, TwentyLevelsReachBothLogsAndTheServerOnceEach) {
    ASSERT_EQ(play("1-20", server.url("")), 0);
    auto remote = onServer();
    auto cloud = inLog("cloudanalytics.jsonl");
    auto stats = inLog("gamestats.jsonl");
    // The three places name a level differently: level 7 is pj_level_7-1 on the server,
    // pj_level_7;;-1 in the cloud log and pj_level_7 in the stats log.
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE(level);
        const std::string name = "pj_level_" + std::to_string(level);
        for (const char* status : {"Start", "Complete"}) {
            EXPECT_EQ((remote[{status, name + "-1"}]), 1) << status;
            EXPECT_EQ((cloud[{status, name + ";;-1"}]), 1) << status;
            EXPECT_EQ((stats[{status, name}]), 1) << status;
        }
    }
    // One POST with a wrong or absent signature leaves signedOk short of the number of bodies.
    EXPECT_EQ(signedOk, static_cast<int>(bodies.size()));
    EXPECT_FALSE(fs::exists(fs::path(dir) / "data" / "analytics" / "tracking-queue.jsonl"));
    levels::Funnel f = levels::readFunnel({fs::path(dir) / "data" / "analytics" / "cloudanalytics.jsonl"});
    EXPECT_EQ(f.levels.size(), 20u);
}

TEST_F(AnalyticsRun, WithTheServerDownTheEventsArriveOnTheNextStart) {
    std::string down;
    {
        // This server lives only inside the block; its address is kept, which gives the game a
        // well-formed URL where nobody answers.
        test::LoopbackServer gone;
        gone.start();
        down = gone.url("");
    }
    ASSERT_EQ(play("1-3", down), 0);
    EXPECT_TRUE(bodies.empty());
    EXPECT_TRUE(fs::exists(fs::path(dir) / "data" / "analytics" / "tracking-queue.jsonl"));
    // This run has to deliver its own two records and the six left by levels 1 to 3.
    ASSERT_EQ(play("4-4", server.url("")), 0);
    auto got = onServer();
    for (int level = 1; level <= 4; ++level)
        for (const char* status : {"Start", "Complete"})
            EXPECT_EQ((got[{status, "pj_level_" + std::to_string(level) + "-1"}]), 1) << status << level;
    EXPECT_EQ(signedOk, static_cast<int>(bodies.size()));
    // A third start sends only its own records: nothing from the queue comes twice.
    ASSERT_EQ(play("5-5", server.url("")), 0);
    // bodies is not cleared between runs, so the counts cover all starts so far and a record sent
    // again would show as 2.
    got = onServer();
    for (int level = 1; level <= 5; ++level)
        for (const char* status : {"Start", "Complete"})
            EXPECT_EQ((got[{status, "pj_level_" + std::to_string(level) + "-1"}]), 1) << status << level;
    EXPECT_FALSE(fs::exists(fs::path(dir) / "data" / "analytics" / "tracking-queue.jsonl"));
}

}  // namespace
}  // namespace cs
