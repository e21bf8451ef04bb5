// The debug console while worker threads log (the HTTP workers of the services do): every line
// lands in the pages, the view follows on the main thread, and the ThreadSanitizer build of this
// test (tsan preset) reports no race.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "services/LMDebugConsole.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::to_string(...).
std::string lineTag(int worker, int line) {
    std::string s("w");
    s.append(std::to_string(worker)).append("-").append(std::to_string(line)).append("p");
    return s;
}

class DebugConsoleThreads : public test::EngineFixture {};

TEST_F(DebugConsoleThreads, WorkerLinesAllArriveWhileTheVisibleViewFollows) {
    SceneManager::Register("S", [](Scene&) {});
    SceneManager::LoadSceneNow("S");
    Debug::setEchoToStderr(false);
    LMDebugConsole* c = LMDebugConsole::Instance();
    ASSERT_NE(c, nullptr);
    c->setVisible(true);
    const int firstPage = c->currentPageIndex();

    constexpr int kThreads = 4, kLines = 400;
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t, &done] {
            // Long lines so the pages turn over while the main thread shows them.
            const std::string pad(200, 'p');
            for (int k = 0; k < kLines; ++k) Debug::Log(lineTag(t, k) + pad);
            ++done;
        });
    std::string seen;
    while (done.load() < kThreads) {
        Engine::frame(kDt);
        seen = c->lastMessage();
    }
    for (auto& w : workers) w.join();
    frames(1);
    Debug::setEchoToStderr(true);

    EXPECT_FALSE(seen.empty());
    std::string all;
    for (int p = firstPage; p <= c->currentPageIndex(); ++p) all += c->pageText(p);
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kLines; ++k)
            ASSERT_NE(all.find(lineTag(t, k)), std::string::npos)
                << "line " << k << " of worker " << t << " is missing";
    EXPECT_GT(c->currentPageIndex(), firstPage) << "the lines should fill more than one page";
    EXPECT_NE(c->text->text.find("[page " + std::to_string(c->currentPageIndex() + 1) + "/"),
              std::string::npos)
        << "the view follows the newest page";
}

TEST_F(DebugConsoleThreads, KeepsTheNewestPagesOnly) {
    SceneManager::Register("S", [](Scene&) {});
    SceneManager::LoadSceneNow("S");
    LMDebugConsole* c = LMDebugConsole::Instance();
    ASSERT_NE(c, nullptr);
    const int first = c->currentPageIndex();
    const std::string big(4000, 'x');
    for (int i = 0; c->currentPageIndex() < first + static_cast<int>(LMDebugConsole::kKeptPages) + 10; ++i)
        c->HandleLog(big + std::to_string(i), LogType::Log);
    const int newest = c->currentPageIndex();
    EXPECT_EQ(c->pageText(first), "") << "the oldest pages are dropped";
    EXPECT_NE(c->pageText(newest - 1), "") << "the last filled page is kept";
    EXPECT_NE(c->pageText(newest - static_cast<int>(LMDebugConsole::kKeptPages)), "");
    EXPECT_EQ(c->pageText(newest - static_cast<int>(LMDebugConsole::kKeptPages) - 1), "");
}

}  // namespace
}  // namespace cs
