// Shared by the save-file tests: a private data folder per test, the file format's member list,
// and helpers that read and edit save files independently of the game's own writer.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"

namespace cs::savetest {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

inline const char* const kModifiedWarning = "Save file modification detected, Resetting your progress !";

// The file format: these members, in this order.
inline const std::vector<std::string> kMemberOrder = {"playerName",
                                                      "playerAvatarIndex",
                                                      "ParkingLevel",
                                                      "usevibration",
                                                      "Cash",
                                                      "Coins",
                                                      "Score",
                                                      "currentVehiclePack",
                                                      "currentTrailPack",
                                                      "BarrierPowerUps",
                                                      "CharacterPowerUps",
                                                      "HammerPowerUps",
                                                      "CrusherPowerUps",
                                                      "BarrierPowerUpTutorial",
                                                      "CharacterPowerUpTutorial",
                                                      "HammerPowerUpTutorial",
                                                      "CrusherPowerUpTutorial",
                                                      "ParkingJamModeCompleted",
                                                      "ParkingJamFirstTrial",
                                                      "LotManagementLevel",
                                                      "LotManagementTutorial",
                                                      "isLotManagementUnlocked",
                                                      "isHexaParkingUnlocked",
                                                      "ParkingLotLevelData",
                                                      "vehiclesPack",
                                                      "trailsPack",
                                                      "rewardedInfo",
                                                      "hashOfSaveData"};

// Binary mode keeps the bytes exactly as stored, which matters because the text is hashed. A file
// that can't be opened gives an empty string, not an error.
inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// Replaces the whole content. The temporary stream closes at the end of the statement, so a read
// that follows sees the full text; a failed open goes unreported.
inline void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// The names come out in file order only because Json is ordered_json; plain nlohmann::json would
// sort them and make the order check meaningless. Text that is not JSON throws.
inline std::vector<std::string> memberNames(const std::string& text) {
    std::vector<std::string> names;
    const Json j = Json::parse(text);
    for (auto& [key, value] : j.items()) names.push_back(key);
    return names;
}

// A missing member reads as null, and get then throws instead of returning an empty hash.
inline std::string storedHash(const std::string& text) {
    return Json::parse(text)["hashOfSaveData"].get<std::string>();
}

// Done on the text itself, independently of the writer the game uses.
inline std::string withHashEmptied(const std::string& text) {
    // Expects exactly one space after the colon, as dump(2) writes it. With other spacing nothing
    // matches and the text comes back unchanged.
    static const std::regex hashMember(R"re("hashOfSaveData": "[^"]*")re");
    return std::regex_replace(text, hashMember, R"("hashOfSaveData": "")");
}

// regex_match has to cover the whole string, so 63 or 65 digits fail, as do capitals. 64 hex
// digits stand for 32 bytes.
inline bool isLowercaseHex64(const std::string& s) {
    return std::regex_match(s, std::regex("[0-9a-f]{64}"));
}

// A file whose hash is its own, recomputed from its text: what a correct save leaves behind.
inline void expectConsistentFile(const std::string& text) {
    // These are EXPECT checks, so a wrong member order does not keep the hash from being checked
    // as well.
    EXPECT_EQ(memberNames(text), kMemberOrder);
    const std::string hash = storedHash(text);
    EXPECT_TRUE(isLowercaseHex64(hash)) << hash;
    // A hash can't cover itself, so it is computed over the text with the hash value emptied, and
    // the comparison does the same.
    EXPECT_EQ(hash, GSF_SaveLoad::HashGenerator(withHashEmptied(text)));
}

// Every field away from its fresh value, lists present and non-empty.
inline void fillDistinctive(SaveData& s) {
    // The bytes c3 ab are the UTF-8 form of one accented letter, and the inner quotes need
    // escaping in JSON, so the name exercises both on the way to disk and back.
    s.playerName = "Zo\xc3\xab \"Z\" Park";
    s.playerAvatarIndex = 3;
    s.ParkingLevel = 42;
    s.usevibration = false;
    s.Cash = 1500;
    s.Coins = 1234;
    s.Score = 9075;
    s.currentVehiclePack = 2;
    s.currentTrailPack = 4;
    s.BarrierPowerUps = 1;
    s.CharacterPowerUps = 2;
    s.HammerPowerUps = 3;
    s.CrusherPowerUps = 4;
    s.BarrierPowerUpTutorial = true;
    s.CharacterPowerUpTutorial = true;
    s.HammerPowerUpTutorial = true;
    s.CrusherPowerUpTutorial = true;
    s.ParkingJamModeCompleted = true;
    s.ParkingJamFirstTrial = true;
    s.LotManagementLevel = 6;
    s.LotManagementTutorial = 3;
    s.isLotManagementUnlocked = true;
    s.isHexaParkingUnlocked = true;
    s.ParkingLotLevelData = std::make_shared<std::vector<ParkingLotLevelsSaveableData>>(
        std::vector<ParkingLotLevelsSaveableData>{{2, 5}, {3, 8}});
    s.vehiclesPack =
        std::make_shared<std::vector<VehicleSaveableAttributes>>(std::vector<VehicleSaveableAttributes>{
            {0, false}, {0, false}, {500, true}, {750, true}, {900, true}, {1200, true}});
    s.trailsPack =
        std::make_shared<std::vector<TrailSaveableAttributes>>(std::vector<TrailSaveableAttributes>{
            {0, false}, {300, true}, {0, false}, {450, true}, {600, true}, {800, true}});
    // Unlike the lists above, this one is changed in place through the pointer, so rewardedInfo
    // must already be set in the record passed in.
    s.rewardedInfo->rewardVideoCount = {1, 0, 2, 0, 0, 3};
}

// Identifies one version of a file: any rewrite (atomic rename or in place) changes it.
struct FileStamp {
    // A rename over the old file shows up here, because the new file has its own inode; a write in
    // place keeps the inode and shows in mtime instead.
    ino_t inode;
    fs::file_time_type mtime;
    bool operator==(const FileStamp&) const = default;
};

inline FileStamp stampOf(const fs::path& p) {
    // The result of stat is not checked, but a missing file still yields no stamp: last_write_time
    // throws for it.
    struct stat st {};
    ::stat(p.c_str(), &st);
    return {st.st_ino, fs::last_write_time(p)};
}

// Backdates the file so that even a same-second rewrite shows in its time stamp.
inline FileStamp agedStamp(const fs::path& p) {
    // 24 * 365 hours puts the time one year back. The stamp is taken afterwards, so it holds the
    // backdated time and a later write differs clearly.
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    return stampOf(p);
}

// Member order and the two-space layout survive the round trip. The stored hash is not recomputed,
// so after a change it no longer fits the text unless the edit sets it too.
inline std::string editJson(const std::string& text, const std::function<void(Json&)>& edit) {
    Json j = Json::parse(text);
    edit(j);
    return j.dump(2);
}

// Changes the first occurrence only. If the text is absent the test is marked failed and the input
// is returned as it was, so a misspelt pattern can't pass unnoticed.
inline std::string replaceOnce(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Gives each test a private folder and a fresh global record. Tests change the record through
// live(), and call restart() to drop what is in memory while the files stay.
class SaveLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousDataPath_ = Platform::dataPath();
        std::string tmpl = (fs::temp_directory_path() / "curbside-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        Platform::setDataPath(dir_.string());
        // Comes after the path change, so that preferences from the previous folder are not
        // carried into this test.
        PlayerPrefs::Reload();
        SaveData::Instance = std::make_shared<SaveData>();
    }

    void TearDown() override {
        // The record is global and would otherwise outlive the test that filled it.
        SaveData::Instance.reset();
        Platform::setDataPath(previousDataPath_);
        PlayerPrefs::Reload();
        std::error_code ec;
        // The error_code overload reports a failed deletion through ec instead of throwing out of
        // TearDown.
        fs::remove_all(dir_, ec);
    }

    // Don't hold the reference across restart(): that replaces the record, and the old one may be
    // gone.
    SaveData& live() { return *SaveData::Instance; }
    // A new process: the boot's fresh record, before the load.
    void restart() { SaveData::Instance = std::make_shared<SaveData>(); }
    std::string savePath() const { return GSF_SaveLoad::GetSavePath(); }
    std::string saveText() const { return readFile(savePath()); }

    // Looks at the top level of the folder only. The order of directory entries is unspecified, so
    // callers should not rely on which path comes first.
    std::vector<fs::path> keptAside() const {
        std::vector<fs::path> found;
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().starts_with("SavedGame.json.corrupt-"))
                found.push_back(e.path());
        return found;
    }

    fs::path dir_;
    std::string previousDataPath_;
    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans both.
    LogCapture log_;
};

}  // namespace cs::savetest
