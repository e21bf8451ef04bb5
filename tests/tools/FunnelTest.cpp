// The level funnel read from the local analytics logs: both services' line formats, several players,
// unreadable lines, and the level after which most players stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "levels/Funnel.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {
namespace fs = std::filesystem;

// This format carries the status in "event" and the level inside "level_name", where more text
// follows the number: level 2 gives "pj_level_2;;-1". The reader has to stop at the end of the
// digits.
std::string cloud(const std::string& user, const std::string& status, int level) {
    return R"({"ts":1,"user":")" + user + R"(","session":"1","event":")" + status +
           R"(","params":{"level_name":"pj_level_)" + std::to_string(level) + R"(;;-1"}})";
}
// Here the status has a field of its own and "progression01" ends with the level number.
std::string stats(const std::string& user, const std::string& status, int level) {
    return R"({"ts":1,"user":")" + user + R"(","session":"1","category":"progression","status":")" + status +
           R"(","progression01":"pj_level_)" + std::to_string(level) + R"(","progression02":""})";
}

TEST(Funnel, CountsEachLevelAndTheShareOfPlayersWhoReachedIt) {
    // The inner block closes both streams, so their lines are on disk before readFunnel opens the
    // files.
    const fs::path dir = test::makeTempDir("funnel");
    {
        std::ofstream a(dir / "a.jsonl"), b(dir / "b.jsonl");
        // Three players: all start 1, two reach 2 (one fails it first), one reaches 3.
        for (const char* u : {"p1", "p2", "p3"})
            a << cloud(u, "Start", 1) << "\n" << cloud(u, "Complete", 1) << "\n";
        a << cloud("p1", "Start", 2) << "\n"
          << cloud("p1", "Fail", 2) << "\n"
          << cloud("p1", "Start", 2) << "\n";
        // Only this broken line counts as skipped. The menu event after it is valid JSON without a
        // level, so it adds to neither the levels nor linesSkipped.
        a << "garbage {\n"
          << R"({"ts":1,"user":"p1","event":"DesignEvent:menu_started","params":{"value":0}})"
          << "\n";
        b << stats("p2", "Start", 2) << "\n"
          << stats("p2", "Complete", 2) << "\n"
          << stats("p2", "Start", 3) << "\n";
        b << R"({"ts":1,"user":"p2","category":"progression","status":"Start","progression01":"hp_level_4"})"
          << "\n";
    }
    levels::Funnel f = levels::readFunnel({dir / "a.jsonl", dir / "b.jsonl"});
    EXPECT_EQ(f.players.size(), 3u);
    EXPECT_EQ(f.linesSkipped, 1);
    ASSERT_EQ(f.levels.size(), 3u);  // the hexa level is not a parking-jam level
    struct Row {
        int level, starts, wins, fails;
        double reached;
    };
    // Starts count attempts while reached counts players: level 2 has three starts, two by p1 and
    // one by p2, but its share is 2/3.
    const Row rows[] = {{1, 3, 3, 0, 1.0}, {2, 3, 1, 1, 2.0 / 3}, {3, 1, 0, 0, 1.0 / 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        const auto& l = f.levels.at(r.level);
        EXPECT_EQ(l.starts, r.starts);
        EXPECT_EQ(l.wins, r.wins);
        EXPECT_EQ(l.fails, r.fails);
        EXPECT_NEAR(l.reached, r.reached, 1e-9);
    }
    // Shares run 1, 2/3, 1/3, so each step loses a third of all players. Measured against those
    // who reached the level, the loss after level 2 would be a half and the answer 2.
    EXPECT_EQ(f.steepestDrop(), 1);  // ties go to the earlier level
    EXPECT_NE(levels::funnelText(f).find("most players stop after level 1"), std::string::npos);

    // The prefix picks the mode, so the same file now yields only p2's level 4 entry.
    levels::Funnel hexa = levels::readFunnel({dir / "b.jsonl"}, "hp_level_");
    ASSERT_EQ(hexa.levels.size(), 1u);
    EXPECT_EQ(hexa.levels.begin()->first, 4);

    levels::writeFunnelPlot(f, dir / "funnel.png");
    // A rough size check that an image was written; its content is not compared.
    EXPECT_GT(fs::file_size(dir / "funnel.png"), 1000u);
    // A log that cannot be opened is an error, unlike an unreadable line, which is skipped and
    // counted.
    EXPECT_THROW(levels::readFunnel({dir / "missing.jsonl"}), std::runtime_error);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cs
