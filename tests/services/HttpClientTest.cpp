// The services' HTTP client against loopback servers: answers, HTTP errors, oversized answers,
// servers that refuse or never answer, local files; answers reach the caller only through poll().
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/HttpClient.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"

namespace cs {
namespace {

using test::drain;

// What a single callback received, plus the thread it ran on. The called flag tells an answer that
// never came from one that came back empty.
struct Outcome {
    bool called = false;
    HttpResponse r;
    std::thread::id thread;
};

// The callback keeps a reference to the outcome, so the outcome has to stay at its address until
// the callback has run or the client is gone. The response is copied, so the test can read it
// after the callback returns.
HttpClient::Callback record(Outcome& o) {
    return [&o](const HttpResponse& r) {
        o.called = true;
        o.r = r;
        o.thread = std::this_thread::get_id();
    };
}

// Each route stands for one kind of answer, and all are registered before the server starts. The
// server is a fixture member, so it outlives the clients, which are locals of the test bodies.
class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.server.Get("/config", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"AdJump": 3})", "application/json");
        });
        server.server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        server.server.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
            res.status = 429;
            res.set_header("Retry-After", "120");
        });
        server.server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        server.server.Get("/sneaky", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        server.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Sends back the header and the body joined by a bar, so one comparison shows that
            // both reached the server.
            res.set_content(req.get_header_value("X-Sig") + "|" + req.body, "text/plain");
        });
        server.start();
    }
    test::LoopbackServer server;
};

TEST_F(HttpClientTest, AnswersAndFailuresEachComeBackAsTheirOwnOutcome) {
    HttpClient client;
    struct Case {
        std::string path;
        size_t maxBody;
        bool ok;
        long status;
        std::string body;
    };
    const Case cases[] = {
        {"/config", 1 << 20, true, 200, R"({"AdJump": 3})"},
        {"/broken", 1 << 20, false, 500, "oops"},
        {"/busy", 1 << 20, false, 429, ""},
        {"/huge", 1000, false, 200, ""},  // cut off: never handed over half-read
        {"/missing", 1 << 20, false, 404, ""},
    };
    // Sized up front because each callback refers to its element; growing the vector later could
    // move the elements and leave those references dangling.
    std::vector<Outcome> out(std::size(cases));
    // All five requests are queued before the first poll, so the results also show that answers
    // are not mixed up between requests.
    for (size_t i = 0; i < std::size(cases); ++i) {
        HttpRequest req;
        req.url = server.url(cases[i].path);
        req.maxBodyBytes = cases[i].maxBody;
        client.send(req, record(out[i]));
    }
    ASSERT_TRUE(drain(client));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        ASSERT_TRUE(out[i].called);
        EXPECT_EQ(out[i].r.ok(), cases[i].ok);
        EXPECT_EQ(out[i].r.status, cases[i].status);
        // The text of a 404 comes from the server library and not from a route here, so it is not
        // compared.
        if (cases[i].path != "/missing") {
            EXPECT_EQ(out[i].r.body, cases[i].body);
        }
    }
    // The server sent "Retry-After"; finding it in lower case shows that the lookup ignores case.
    EXPECT_EQ(out[2].r.header("retry-after"), "120");
    // The 4096-byte answer passes the limit of 1000, so it counts as not transferred although its
    // status line said 200.
    EXPECT_FALSE(out[3].r.transferred());
    EXPECT_EQ(client.requestsSent(), 5);
}

TEST_F(HttpClientTest, CallbacksRunOnlyInsidePollOnThePollingThread) {
    HttpClient client;
    Outcome o;
    client.send(HttpRequest::get(server.url("/config")), record(o));
    // However long the worker has had, the answer waits for poll().
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(o.called);
    }
    ASSERT_TRUE(drain(client));
    ASSERT_TRUE(o.called);
    EXPECT_EQ(o.thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
    HttpClient client;
    Outcome o;
    HttpRequest req;
    req.url = server.url("/echo");
    req.method = "POST";
    req.body = R"({"event":"x"})";
    // Each header is one complete "Name: value" string.
    req.headers = {"X-Sig: abc", "Content-Type: application/json"};
    client.send(req, record(o));
    ASSERT_TRUE(drain(client));
    EXPECT_TRUE(o.r.ok());
    EXPECT_EQ(o.r.body, R"(abc|{"event":"x"})");
}

// The silent request goes out first, so a client that handled one transfer at a time would keep
// the quick answer waiting for the full 300 ms.
TEST(HttpClientFaults, SilentServerTimesOutWithoutHoldingUpOtherRequests) {
    test::SilentServer silent;
    test::LoopbackServer fine;
    fine.server.Get(
        "/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("yes", "text/plain"); });
    fine.start();
    HttpClient client;
    Outcome hung, quick;
    HttpRequest slow;
    slow.url = silent.url("/config");
    slow.timeoutMs = 300;
    client.send(slow, record(hung));
    client.send(HttpRequest::get(fine.url("/ok")), record(quick));
    // The quick answer arrives while the hung one is still waiting.
    for (int i = 0; i < 5000 && !quick.called; ++i) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(quick.called);
    EXPECT_EQ(quick.r.body, "yes");
    EXPECT_FALSE(hung.called);
    ASSERT_TRUE(drain(client));
    ASSERT_TRUE(hung.called);
    EXPECT_TRUE(hung.r.timedOut);
    EXPECT_FALSE(hung.r.ok());
}

// A server must not be able to steer an http request into reading a file from the disk, even
// though the client does read file URLs that the caller asks for directly.
TEST_F(HttpClientTest, RedirectToALocalFileIsRefused) {
    HttpClient client;
    Outcome o;
    client.send(HttpRequest::get(server.url("/sneaky")), record(o));
    ASSERT_TRUE(drain(client));
    EXPECT_FALSE(o.r.transferred());
    EXPECT_TRUE(o.r.body.empty());
}

TEST(HttpClientFaults, RefusedConnectionAndUnknownSchemeAreErrors) {
    int closedPort;
    {
        test::SilentServer s;  // bind a port, then free it
        // The url of an empty path is the address and port alone, so cutting the fixed prefix
        // leaves the port number. The server closes at the end of the block, and nothing should be
        // listening there afterwards.
        closedPort = std::stoi(s.url("").substr(std::string("http://127.0.0.1:").size()));
    }
    HttpClient client;
    Outcome refused, scheme;
    client.send(HttpRequest::get("http://127.0.0.1:" + std::to_string(closedPort) + "/x"), record(refused));
    client.send(HttpRequest::get("gopher://127.0.0.1/x"), record(scheme));
    ASSERT_TRUE(drain(client));
    EXPECT_FALSE(refused.r.transferred());
    // A refusal has to be told apart from a timeout, though both leave the request without an
    // answer.
    EXPECT_FALSE(refused.r.timedOut);
    EXPECT_FALSE(scheme.r.transferred());
}

TEST(HttpClientFaults, ReadsLocalFilesAndReportsMissingOnes) {
    namespace fs = std::filesystem;
    // The process id keeps test programs that run side by side out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("curbside-http-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the client reads it.
    std::ofstream(dir / "remote.json") << R"({"HideAllAds": true})";
    HttpClient client;
    Outcome present, absent;
    client.send(HttpRequest::get("file://" + (dir / "remote.json").string()), record(present));
    client.send(HttpRequest::get("file://" + (dir / "nope.json").string()), record(absent));
    ASSERT_TRUE(drain(client));
    EXPECT_TRUE(present.r.ok());
    EXPECT_EQ(present.r.body, R"({"HideAllAds": true})");
    EXPECT_FALSE(absent.r.ok());
    fs::remove_all(dir);
}

TEST(HttpClientFaults, DestroyingTheClientWithAHungTransferReturns) {
    test::SilentServer silent;
    // Declared outside the block so that it outlives the client and can still be read after the
    // destructor has run.
    Outcome o;
    {
        HttpClient client;
        HttpRequest r;
        r.url = silent.url("/x");
        // A full minute, so a destructor that waited for the transfer to time out would show as a
        // long stall.
        r.timeoutMs = 60000;
        client.send(r, record(o));
    }
    EXPECT_FALSE(o.called);  // nobody is left to hear it
}

// A plain number is a delay in seconds and a date is turned into seconds from now; -1 marks empty
// or unreadable text, which keeps it distinct from a delay of 0.
TEST(HttpRetryAfter, SecondsOrDates) {
    const long now = 1'700'000'000;
    EXPECT_EQ(parseRetryAfter("120", now), 120);
    EXPECT_EQ(parseRetryAfter("", now), -1);
    EXPECT_EQ(parseRetryAfter("soon", now), -1);
    EXPECT_EQ(parseRetryAfter("Tue, 14 Nov 2023 22:15:00 GMT", now), 100);  // now is 22:13:20
}

}  // namespace
}  // namespace cs
