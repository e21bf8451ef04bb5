// Runs the real binary headless, as a player's first starts would, and checks what it leaves in the
// data folder: the save file with its hash, the preferences, and recovery from edits and garbage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "core/GSF_SaveLoad.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {
namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

// Launches the curbside binary through a shell against a temporary data folder, then judges the
// run by its exit status, its log and the files left on disk. Tests that damage or alter a save
// write it between runs, so the next start has to cope with it. The expected hash is recomputed
// from the text found on disk, not stored in the tests. Each test gets its own folder, and the
// later runs within a test depend on what the earlier ones wrote there.
struct RunResult {
    int exitCode;
    std::string log;
};

// `script`: an input script for the run; without one the player agreed to the terms before.
RunResult runGame(const std::string& dataDir, double seconds, const std::string& script = {}) {
    const std::string bin = std::string(CURBSIDE_BINARY_DIR) + "/curbside";
    const std::string logFile = dataDir + "/run.log";
    // A scripted run skips this, which is how the first-start test still meets the consent notice.
    if (script.empty()) test::agreedEarlier(dataDir);
    // Several runs share one folder. Without the removal, a run that wrote no log would be judged
    // by the previous run's text.
    fs::remove(logFile);
    std::string cmd = "'" + bin + "' --headless --data-dir '" + dataDir + "' --seconds " + std::to_string(seconds) +
                      " --log '" + logFile + "'" + (script.empty() ? "" : " --input-script '" + script + "'") +
                      " 2>/dev/null";
    // The result is a wait status, not the exit code, so it is unpacked below. Anything but a
    // normal exit becomes -1, which fails the checks for 0.
    int rc = std::system(cmd.c_str());
    std::ifstream in(logFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ss.str()};
}

// A file that cannot be opened yields an empty string, on which the JSON parse in the callers
// throws.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// The hash covers the file's own text with the hash member emptied.
std::string expectedHash(const std::string& fileText) {
    // The ordered type keeps the members in file order and the assignment leaves the hash member
    // in its place. A sorting JSON type would dump different text and so give a different hash.
    ojson j = ojson::parse(fileText);
    j["hashOfSaveData"] = "";
    return GSF_SaveLoad::HashGenerator(j.dump(2));
}

int occurrences(const std::string& hay, const std::string& needle) {
    int n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

class BootRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::makeTempDir("boot");
        save = fs::path(dir) / "SavedGame.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
    fs::path save;
};

TEST_F(BootRun, FirstStartLeavesAHashedSaveAndThePreferences) {
    // The first start waits on the consent notice until PLAY is pressed.
    const std::string script = dir + "-play.json";
    writeAll(script, R"({"steps": [{"waitFor": "ConsentCanvas/Dialog/PlayButton", "timeout": 3},
                                  {"at": 0.3, "tap": "ConsentCanvas/Dialog/PlayButton"}]})");
    // Passing a script keeps the folder from being marked as agreed beforehand.
    RunResult r = runGame(dir, 8, script);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    ASSERT_TRUE(fs::exists(save));
    std::string text = readAll(save);
    ojson j = ojson::parse(text);
    // The comparison covers names, order and count, so a member added to the save must be added
    // here at the same position.
    const std::vector<std::string> order = {
        "playerName", "playerAvatarIndex", "ParkingLevel", "usevibration", "Cash", "Coins", "Score",
        "currentVehiclePack", "currentTrailPack", "BarrierPowerUps", "CharacterPowerUps", "HammerPowerUps",
        "CrusherPowerUps", "BarrierPowerUpTutorial", "CharacterPowerUpTutorial", "HammerPowerUpTutorial",
        "CrusherPowerUpTutorial", "ParkingJamModeCompleted", "ParkingJamFirstTrial", "LotManagementLevel",
        "LotManagementTutorial", "isLotManagementUnlocked", "isHexaParkingUnlocked", "ParkingLotLevelData",
        "vehiclesPack", "trailsPack", "rewardedInfo", "hashOfSaveData"};
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, order);
    EXPECT_NE(text.find("\n  \"playerName\""), std::string::npos);  // pretty-printed
    std::string hash = j["hashOfSaveData"];
    EXPECT_TRUE(std::regex_match(hash, std::regex("[0-9a-f]{64}")));
    // Hashing the text just read proves that the stored hash belongs to this content, not merely
    // that it looks like one.
    EXPECT_EQ(hash, expectedHash(text));
    EXPECT_EQ(j["ParkingLevel"], 1);

    ojson prefs = ojson::parse(readAll(fs::path(dir) / "prefs.json"));
    EXPECT_EQ(prefs["ints"]["IsFirsttime"], 1);
    EXPECT_NE(r.log.find("PREF VALUE (ShowHexaMode)"), std::string::npos) << "the chain should reach the menu";
}

TEST_F(BootRun, HandEditedCoinsSurviveWithOneWarningAndAFreshHash) {
    ASSERT_EQ(runGame(dir, 4).exitCode, 0);
    ojson j = ojson::parse(readAll(save));
    // Only the coins change. The old hash stays in the file and no longer matches, which is what
    // the next start must notice.
    j["Coins"] = 4242;
    writeAll(save, j.dump(2));
    RunResult r = runGame(dir, 4);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(occurrences(r.log, "Save file modification detected, Resetting your progress !"), 1) << r.log;
    std::string text = readAll(save);
    ojson after = ojson::parse(text);
    // Whatever the logged message says about resetting, the edited value has to survive.
    EXPECT_EQ(after["Coins"], 4242);
    EXPECT_EQ(after["hashOfSaveData"], expectedHash(text));
    // The second run stored a matching hash, so a third start has nothing to warn about.
    RunResult again = runGame(dir, 4);
    EXPECT_EQ(occurrences(again.log, "Save file modification detected"), 0);
}

TEST_F(BootRun, RemovedMembersComeBack) {
    ASSERT_EQ(runGame(dir, 4).exitCode, 0);
    ojson j = ojson::parse(readAll(save));
    j.erase("CrusherPowerUps");
    j.erase("CrusherPowerUpTutorial");
    writeAll(save, j.dump(2));
    ASSERT_EQ(runGame(dir, 4).exitCode, 0);
    ojson after = ojson::parse(readAll(save));
    EXPECT_EQ(after["CrusherPowerUps"], 0);
    EXPECT_EQ(after["CrusherPowerUpTutorial"], false);
}

TEST_F(BootRun, AGarbageFileIsKeptAsideAndReplaced) {
    // The save is written before any run here, and opening a stream does not create missing
    // folders.
    fs::create_directories(dir);
    writeAll(save, "this is not json {");
    RunResult r = runGame(dir, 4);
    ASSERT_EQ(r.exitCode, 0);
    // The name is matched by its prefix only, since the part after the dash is not fixed here.
    // Exactly one copy must exist, with the garbage unchanged.
    int asides = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("SavedGame.json.corrupt-", 0) == 0) {
            ++asides;
            EXPECT_EQ(readAll(e.path()), "this is not json {");
        }
    EXPECT_EQ(asides, 1);
    std::string text = readAll(save);
    EXPECT_EQ(ojson::parse(text)["hashOfSaveData"], expectedHash(text));
}

}  // namespace
}  // namespace cs
