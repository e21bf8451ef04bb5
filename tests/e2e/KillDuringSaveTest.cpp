// Power cuts and task kills: the headless autoplayer is killed (SIGKILL) 200 times in four players'
// data folders of 50 kills each (run side by side), half of the kills the moment the game starts
// writing the save file, half after a random delay. After every kill the save file is valid JSON
// carrying its own hash, and ParkingLevel has never gone back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/GSF_SaveLoad.h"
#include "support/EngineFixture.h"

extern char** environ;

namespace cs {
namespace {
namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

constexpr int kKillsPerPlayer = 50;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

pid_t spawnAutoplay(const std::string& dataDir, int from, int to) {
    const std::string bin = std::string(CURBSIDE_BINARY_DIR) + "/curbside";
    const std::string levels = std::to_string(from) + "-" + std::to_string(to);
    std::vector<std::string> args = {bin,          "--headless", "--data-dir", dataDir,
                                     "--autoplay", "--levels",   levels};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

// Blocks until the n-th creation of the save's temporary file in dir, or until the process ends or
// the wait runs long; true when the temporary file was seen.
bool waitForSaveWrites(int inotifyFd, pid_t pid, int n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buf[4096] __attribute__((aligned(alignof(inotify_event))));
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{inotifyFd, POLLIN, 0};
        if (::poll(&p, 1, 5) > 0) {
            const ssize_t len = ::read(inotifyFd, buf, sizeof buf);
            for (ssize_t at = 0; at < len;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->len && std::string(e->name) == "SavedGame.json.tmp" && --n == 0) return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
    }
    return false;
}

class KillDuringSave : public ::testing::TestWithParam<int> {};

TEST_P(KillDuringSave, EveryKillLeavesAValidSaveAndNoLostLevels) {
    const std::string dir = test::makeTempDir("kill");
    std::mt19937 rng(static_cast<unsigned>(16 + GetParam()));
    int lastLevel = 1, savesHit = 0;
    for (int k = 0; k < kKillsPerPlayer; ++k) {
        const fs::path save = fs::path(dir) / "SavedGame.json";
        int from = lastLevel;
        // Near the end of the pack the level wraps to 1 by design: start that player over.
        if (from >= 296) {
            fs::remove_all(dir);
            fs::create_directories(dir);
            from = lastLevel = 1;
        }
        const int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(inotifyFd, 0);
        ::inotify_add_watch(inotifyFd, dir.c_str(), IN_CREATE);
        const pid_t pid = spawnAutoplay(dir, from, from + 4);
        ASSERT_GT(pid, 0);
        if (k % 2 == 0) {
            // Inside the write: the temporary file has just been created.
            // The first write may be the start-up's; later ones are the level-end saves.
            savesHit += waitForSaveWrites(inotifyFd, pid, std::uniform_int_distribution<int>(1, 5)(rng));
        } else {
            // From before the first frame to past the end of the run's boards.
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300000)(rng)));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(inotifyFd);

        if (!fs::exists(save)) continue;  // killed before its first save
        const std::string text = readAll(save);
        ojson j = ojson::parse(text, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << "kill " << k << ": the save is not JSON:\n" << text;
        ASSERT_TRUE(j.is_object() && j.contains("hashOfSaveData") && j.contains("ParkingLevel")) << text;
        const std::string stored = j["hashOfSaveData"].get<std::string>();
        j["hashOfSaveData"] = "";
        ASSERT_EQ(stored, GSF_SaveLoad::HashGenerator(j.dump(2)))
            << "kill " << k << ": the hash does not match";
        const int level = j["ParkingLevel"].get<int>();
        ASSERT_GE(level, lastLevel) << "kill " << k << ": progress went back";
        lastLevel = level;
    }
    EXPECT_GE(savesHit, kKillsPerPlayer / 4) << "too few kills landed inside a save to prove anything";
    EXPECT_GT(lastLevel, 1) << "no progress was ever saved";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(FourPlayers, KillDuringSave, ::testing::Range(0, 4));

}  // namespace
}  // namespace cs
