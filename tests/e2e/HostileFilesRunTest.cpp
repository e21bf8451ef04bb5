// The real binary started over files a player's device can hold, however hostile: it always starts,
// runs and exits cleanly, and says what it refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/GameRunSupport.h"

namespace cs::test {
namespace {
namespace fs = std::filesystem;

class HostileFilesRun : public GameRunFixture {
  protected:
    std::string data() const { return dir + "/data"; }
    void put(const std::string& name, const std::string& text) {
        fs::create_directories(data());
        std::ofstream(data() + "/" + name, std::ios::binary) << text;
    }
    bool keptAside(const std::string& name) const {
        for (auto& e : fs::directory_iterator(data()))
            if (e.path().filename().string().starts_with(name + ".corrupt-")) return true;
        return false;
    }
};

// A value nested 100 000 deep: copying it recursively once overflowed the stack at every start.
std::string deep(int n) {
    return std::string(static_cast<size_t>(n), '[') + std::string(static_cast<size_t>(n), ']');
}

TEST_F(HostileFilesRun, DeeplyNestedPrefsAndSettingsStartTheGame) {
    put("prefs.json", "{\"ints\": {\"x\": " + deep(100000) + "}}");
    const std::string settings = file("settings.json", "{\"adRevenue\": " + deep(100000) + "}");
    const GameRun r = run("--scene MainMenu --seconds 2 --settings '" + settings + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("prefs.json cannot be read (nested deeper than"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("settings.json cannot be used (nested deeper than"), std::string::npos) << r.err;
    EXPECT_TRUE(keptAside("prefs.json"));
}

// Opened for reading, a FIFO would block the start until something wrote to it.
TEST_F(HostileFilesRun, FifoInPlaceOfPrefsIsRefusedNotWaitedOn) {
    fs::create_directories(data());
    ASSERT_EQ(::mkfifo((data() + "/prefs.json").c_str(), 0600), 0);
    const GameRun r = run("--scene MainMenu --seconds 2");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("not a regular file (a FIFO)"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_regular_file(data() + "/prefs.json")) << "the next save put a real file there";
}

// The analytics writer appends to its logs from its own thread, which the game waits on at times.
TEST_F(HostileFilesRun, FifoInPlaceOfAnAnalyticsLogIsRefusedNotWaitedOn) {
    fs::create_directories(data() + "/analytics");
    ASSERT_EQ(::mkfifo((data() + "/analytics/gamestats.jsonl").c_str(), 0600), 0);
    const std::string bin = std::string(CURBSIDE_BINARY_DIR) + "/curbside";
    const std::string log = dir + "/stderr.txt";
    const int rc = std::system(("timeout 60 '" + bin + "' --headless --data-dir '" + data() +
                                "' --scene MainMenu --seconds 3 2>'" + log + "' >/dev/null")
                                   .c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0) << "124 is the timeout: the game waited on the FIFO";
    EXPECT_NE(readAll(log).find("gamestats.jsonl cannot be written"), std::string::npos);
}

// Under a file-size limit of one block the log alone passes it at once: each write past it fails
// like one to a full disk instead of the signal ending the game.
TEST_F(HostileFilesRun, FileSizeLimitEndsNoWriteButTheWrite) {
    const std::string bin = std::string(CURBSIDE_BINARY_DIR) + "/curbside";
    const std::string log = dir + "/stderr.txt";
    const std::string cmd = "ulimit -f 1; exec '" + bin + "' --headless --data-dir '" + data() +
                            "' --scene MainMenu --seconds 3 2>'" + log + "' >/dev/null";
    const int rc = std::system(("sh -c \"" + cmd + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    EXPECT_EQ(fs::file_size(log), 512u) << "the limit was reached";
}

}  // namespace
}  // namespace cs::test
