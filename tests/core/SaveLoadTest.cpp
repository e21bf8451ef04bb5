// Behaviour of the save file: what a first start writes, what a load keeps and rewrites, how the
// hash reacts to edits, and what happens to unusable files and failed writes.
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

#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"

namespace cs {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const char* const kModifiedWarning = "Save file modification detected, Resetting your progress !";

// The file format: these members, in this order.
const std::vector<std::string> kMemberOrder = {
    "playerName", "playerAvatarIndex", "ParkingLevel", "usevibration", "Cash", "Coins", "Score",
    "currentVehiclePack", "currentTrailPack", "BarrierPowerUps", "CharacterPowerUps", "HammerPowerUps",
    "CrusherPowerUps", "BarrierPowerUpTutorial", "CharacterPowerUpTutorial", "HammerPowerUpTutorial",
    "CrusherPowerUpTutorial", "ParkingJamModeCompleted", "ParkingJamFirstTrial", "LotManagementLevel",
    "LotManagementTutorial", "isLotManagementUnlocked", "isHexaParkingUnlocked", "ParkingLotLevelData",
    "vehiclesPack", "trailsPack", "rewardedInfo", "hashOfSaveData"};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::vector<std::string> memberNames(const std::string& text) {
    std::vector<std::string> names;
    const Json j = Json::parse(text);
    for (auto& [key, value] : j.items()) names.push_back(key);
    return names;
}

std::string storedHash(const std::string& text) { return Json::parse(text)["hashOfSaveData"].get<std::string>(); }

// Done on the text itself, independently of the writer the game uses.
std::string withHashEmptied(const std::string& text) {
    static const std::regex hashMember(R"re("hashOfSaveData": "[^"]*")re");
    return std::regex_replace(text, hashMember, R"("hashOfSaveData": "")");
}

bool isLowercaseHex64(const std::string& s) { return std::regex_match(s, std::regex("[0-9a-f]{64}")); }

// A file whose hash is its own, recomputed from its text: what a correct save leaves behind.
void expectConsistentFile(const std::string& text) {
    EXPECT_EQ(memberNames(text), kMemberOrder);
    const std::string hash = storedHash(text);
    EXPECT_TRUE(isLowercaseHex64(hash)) << hash;
    EXPECT_EQ(hash, GSF_SaveLoad::HashGenerator(withHashEmptied(text)));
}

// Every field away from its fresh value, lists present and non-empty.
void fillDistinctive(SaveData& s) {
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
    s.vehiclesPack = std::make_shared<std::vector<VehicleSaveableAttributes>>(
        std::vector<VehicleSaveableAttributes>{{0, false}, {0, false}, {500, true}, {750, true}, {900, true}, {1200, true}});
    s.trailsPack = std::make_shared<std::vector<TrailSaveableAttributes>>(
        std::vector<TrailSaveableAttributes>{{0, false}, {300, true}, {0, false}, {450, true}, {600, true}, {800, true}});
    s.rewardedInfo->rewardVideoCount = {1, 0, 2, 0, 0, 3};
}

// Identifies one version of a file: any rewrite (atomic rename or in place) changes it.
struct FileStamp {
    ino_t inode;
    fs::file_time_type mtime;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return {st.st_ino, fs::last_write_time(p)};
}

// Backdates the file so that even a same-second rewrite shows in its time stamp.
FileStamp agedStamp(const fs::path& p) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    return stampOf(p);
}

std::string editJson(const std::string& text, const std::function<void(Json&)>& edit) {
    Json j = Json::parse(text);
    edit(j);
    return j.dump(2);
}

std::string replaceOnce(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class SaveLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDataPath_ = Platform::dataPath();
        std::string tmpl = (fs::temp_directory_path() / "curbside-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        Platform::setDataPath(dir_.string());
        PlayerPrefs::Reload();
        SaveData::Instance = std::make_shared<SaveData>();
    }

    void TearDown() override {
        SaveData::Instance.reset();
        Platform::setDataPath(previousDataPath_);
        PlayerPrefs::Reload();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    SaveData& live() { return *SaveData::Instance; }
    // A new process: the boot's fresh record, before the load.
    void restart() { SaveData::Instance = std::make_shared<SaveData>(); }
    std::string savePath() const { return GSF_SaveLoad::GetSavePath(); }
    std::string saveText() const { return readFile(savePath()); }

    std::vector<fs::path> keptAside() const {
        std::vector<fs::path> found;
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().starts_with("SavedGame.json.corrupt-")) found.push_back(e.path());
        return found;
    }

    fs::path dir_;
    std::string previousDataPath_;
    LogCapture log_;
};

TEST_F(SaveLoadTest, FirstStart_WritesFreshRecordPrettyPrintedWithHash) {
    ASSERT_FALSE(fs::exists(savePath()));
    GSF_SaveLoad::LoadProgress();

    ASSERT_TRUE(fs::exists(savePath()));
    EXPECT_EQ(fs::path(savePath()).filename(), "SavedGame.json");
    const std::string text = saveText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '{') << "no byte-order mark";
    expectConsistentFile(text);
    for (const auto& name : kMemberOrder)
        EXPECT_NE(text.find("\n  \"" + name + "\": "), std::string::npos) << name << " on a line of its own";

    const Json j = Json::parse(text);
    EXPECT_EQ(j["playerName"], "(No Name)");
    EXPECT_EQ(j["ParkingLevel"], 1);
    EXPECT_EQ(j["usevibration"], true);
    EXPECT_EQ(j["LotManagementLevel"], 1);
    for (auto& [key, value] : j.items()) {
        if (key == "ParkingLevel" || key == "LotManagementLevel" || key == "usevibration") continue;
        if (value.is_number()) {
            EXPECT_EQ(value, 0) << key;
        } else if (value.is_boolean()) {
            EXPECT_EQ(value, false) << key;
        }
    }
    for (const char* list : {"ParkingLotLevelData", "vehiclesPack", "trailsPack"}) EXPECT_EQ(j[list], Json::array());
    EXPECT_EQ(j["rewardedInfo"], Json({{"rewardVideoCount", Json::array()}}));
    EXPECT_EQ(log_.entries().size(), 0u) << "a first start is silent";
}

TEST_F(SaveLoadTest, HashGenerator_MatchesPublishedDigests) {
    struct Case {
        std::string text;
        std::string digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) EXPECT_EQ(GSF_SaveLoad::HashGenerator(c.text), c.digest) << c.text;
}

TEST_F(SaveLoadTest, HashGenerator_StableAndChangedByAnySingleCharacter) {
    fillDistinctive(live());
    const std::string text = GSF_SaveLoad::SaveObjectJSON();
    const std::string hash = GSF_SaveLoad::HashGenerator(text);
    EXPECT_EQ(GSF_SaveLoad::HashGenerator(text), hash);
    EXPECT_EQ(GSF_SaveLoad::HashGenerator(std::string(text)), hash);
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string changed = text;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        ASSERT_NE(GSF_SaveLoad::HashGenerator(changed), hash) << "character " << i;
    }
}

TEST_F(SaveLoadTest, HashedText_IsTheFileTextWithItsHashEmptied) {
    fillDistinctive(live());
    live().hashOfSaveData = "stale";
    GSF_SaveLoad::SaveProgress();

    const std::string text = saveText();
    EXPECT_EQ(GSF_SaveLoad::SaveObjectJSON(), withHashEmptied(text));
    EXPECT_EQ(live().hashOfSaveData, storedHash(text));
    expectConsistentFile(text);
}

TEST_F(SaveLoadTest, HashCopy_SharesListsWithLiveRecordAndHasNoHash) {
    fillDistinctive(live());
    live().hashOfSaveData = "abc";
    const SaveData copy = GSF_SaveLoad::SaveObjectCreator();
    EXPECT_EQ(copy.ParkingLotLevelData.get(), live().ParkingLotLevelData.get());
    EXPECT_EQ(copy.vehiclesPack.get(), live().vehiclesPack.get());
    EXPECT_EQ(copy.trailsPack.get(), live().trailsPack.get());
    EXPECT_EQ(copy.rewardedInfo.get(), live().rewardedInfo.get());
    EXPECT_EQ(copy.usevibration, live().usevibration);
    EXPECT_TRUE(copy.hashOfSaveData.empty());
}

TEST_F(SaveLoadTest, UntouchedFile_LoadsEveryFieldAndWritesNothing) {
    fillDistinctive(live());
    GSF_SaveLoad::SaveProgress();
    const std::string saved = GSF_SaveLoad::SaveObjectJSON();
    const FileStamp before = agedStamp(savePath());

    restart();
    const auto held = SaveData::Instance;
    GSF_SaveLoad::LoadProgress();

    EXPECT_EQ(SaveData::Instance.get(), held.get()) << "controllers keep the same record";
    EXPECT_EQ(GSF_SaveLoad::SaveObjectJSON(), saved);
    EXPECT_EQ(live().playerName, "Zo\xc3\xab \"Z\" Park");
    EXPECT_EQ(live().Coins, 1234);
    EXPECT_FALSE(live().usevibration);
    ASSERT_TRUE(live().vehiclesPack);
    EXPECT_EQ(live().vehiclesPack->size(), 6u);
    EXPECT_EQ(live().rewardedInfo->rewardVideoCount, (std::vector<std::int32_t>{1, 0, 2, 0, 0, 3}));
    EXPECT_EQ(stampOf(savePath()), before);
    EXPECT_EQ(log_.entries().size(), 0u);
}

TEST_F(SaveLoadTest, AbsentLists_AreWrittenEmptyAndReadBackPresent) {
    ASSERT_FALSE(live().ParkingLotLevelData);
    GSF_SaveLoad::SaveProgress();
    const Json j = Json::parse(saveText());
    for (const char* list : {"ParkingLotLevelData", "vehiclesPack", "trailsPack"}) EXPECT_EQ(j[list], Json::array());

    restart();
    GSF_SaveLoad::LoadProgress();
    ASSERT_TRUE(live().ParkingLotLevelData);
    ASSERT_TRUE(live().vehiclesPack);
    ASSERT_TRUE(live().trailsPack);
    EXPECT_TRUE(live().ParkingLotLevelData->empty());
    EXPECT_TRUE(live().vehiclesPack->empty());
    EXPECT_TRUE(live().trailsPack->empty());
    EXPECT_EQ(log_.count(LogType::Warning), 0) << "present-empty hashes like absent";
}

// Each edit makes the hash disagree; the load must keep going, rewrite a consistent file once,
// and leave a file that the next start accepts silently.
struct TamperCase {
    const char* name;
    std::function<std::string(const std::string&)> edit;
};

class SaveTamperTest : public SaveLoadTest, public ::testing::WithParamInterface<TamperCase> {};

TEST_P(SaveTamperTest, WarnsOnceAndRewritesAFileTheNextStartAccepts) {
    fillDistinctive(live());
    GSF_SaveLoad::SaveProgress();
    writeFile(savePath(), GetParam().edit(saveText()));

    restart();
    GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(log_.countContaining(kModifiedWarning), 1);
    EXPECT_EQ(log_.entries().size(), 1u);
    expectConsistentFile(saveText());

    log_.clear();
    const FileStamp rewritten = agedStamp(savePath());
    restart();
    GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(log_.entries().size(), 0u);
    EXPECT_EQ(stampOf(savePath()), rewritten);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SaveTamperTest,
    ::testing::Values(
        TamperCase{"CoinsChangedByHand",
                   [](const std::string& t) { return replaceOnce(t, "\"Coins\": 1234", "\"Coins\": 99999"); }},
        TamperCase{"VibrationSwitchedByHand",
                   [](const std::string& t) {
                       return replaceOnce(t, "\"usevibration\": false", "\"usevibration\": true");
                   }},
        TamperCase{"ListElementChanged",
                   [](const std::string& t) { return replaceOnce(t, "\"Price\": 1200", "\"Price\": 0"); }},
        TamperCase{"CrusherMembersRemoved",
                   [](const std::string& t) {
                       return editJson(t, [](Json& j) {
                           j.erase("CrusherPowerUps");
                           j.erase("CrusherPowerUpTutorial");
                       });
                   }},
        TamperCase{"HashMemberRemoved",
                   [](const std::string& t) { return editJson(t, [](Json& j) { j.erase("hashOfSaveData"); }); }},
        TamperCase{"HashEmptied", [](const std::string& t) { return withHashEmptied(t); }},
        TamperCase{"HashInCapitals",
                   [](const std::string& t) {
                       return editJson(t, [](Json& j) {
                           std::string h = j["hashOfSaveData"];
                           for (char& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                           j["hashOfSaveData"] = h;
                       });
                   }},
        // As another version of the game would write it: its own member set, hashed as it stands.
        TamperCase{"WrittenWithAnExtraMember",
                   [](const std::string& t) {
                       std::string other = editJson(t, [](Json& j) { j["legacyGems"] = 5; });
                       return editJson(other, [&](Json& j) {
                           j["hashOfSaveData"] = GSF_SaveLoad::HashGenerator(withHashEmptied(other));
                       });
                   }},
        TamperCase{"MemberOfWrongType",
                   [](const std::string& t) { return editJson(t, [](Json& j) { j["Score"] = "lots"; }); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveLoadTest, HandEditedCoins_StayInForceAcrossTheNextStart) {
    fillDistinctive(live());
    GSF_SaveLoad::SaveProgress();
    writeFile(savePath(), replaceOnce(saveText(), "\"Coins\": 1234", "\"Coins\": 99999"));

    restart();
    GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(live().Coins, 99999);
    EXPECT_EQ(live().ParkingLevel, 42) << "no field is reset";
    EXPECT_EQ(Json::parse(saveText())["Coins"], 99999);

    restart();
    GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(live().Coins, 99999);
    EXPECT_EQ(log_.countContaining(kModifiedWarning), 1);
}

TEST_F(SaveLoadTest, MissingMembers_KeepTheBootValuesAndComeBackInTheFile) {
    fillDistinctive(live());
    GSF_SaveLoad::SaveProgress();
    writeFile(savePath(), editJson(saveText(), [](Json& j) {
                  j.erase("CrusherPowerUps");
                  j.erase("CrusherPowerUpTutorial");
              }));

    restart();
    GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(live().CrusherPowerUps, 0);
    EXPECT_FALSE(live().CrusherPowerUpTutorial);
    EXPECT_EQ(live().HammerPowerUps, 3) << "the members present are still read";
    const Json j = Json::parse(saveText());
    EXPECT_EQ(j["CrusherPowerUps"], 0);
    EXPECT_EQ(j["CrusherPowerUpTutorial"], false);
    EXPECT_EQ(log_.countContaining(kModifiedWarning), 1);
}

TEST_F(SaveLoadTest, WrongTypedMember_KeepsTheLiveFieldAndReadsTheRest) {
    const char* const badCoins[] = {R"("lots")", "5000000000", "-2147483649", "12.5", "true", "null", "[1]"};
    for (const char* bad : badCoins) {
        SCOPED_TRACE(bad);
        SaveData::Instance = std::make_shared<SaveData>();
        fillDistinctive(live());
        GSF_SaveLoad::SaveProgress();
        writeFile(savePath(), replaceOnce(saveText(), "\"Coins\": 1234", std::string("\"Coins\": ") + bad));

        restart();
        live().Coins = 77;
        GSF_SaveLoad::LoadProgress();
        EXPECT_EQ(live().Coins, 77);
        EXPECT_EQ(live().Cash, 1500);
        EXPECT_EQ(Json::parse(saveText())["Coins"], 77);
        expectConsistentFile(saveText());
    }
    EXPECT_EQ(log_.countContaining(kModifiedWarning), static_cast<int>(std::size(badCoins)));
    EXPECT_EQ(log_.count(LogType::Error), 0);
}

TEST_F(SaveLoadTest, DeleteThenLoad_WritesTheInMemoryValues) {
    live().Coins = 10;
    GSF_SaveLoad::SaveProgress();
    GSF_SaveLoad::DeleteProgress();
    EXPECT_FALSE(fs::exists(savePath()));
    EXPECT_EQ(live().Coins, 10) << "the live record is not touched";

    live().Coins = 25;
    live().ParkingLevel = 9;
    GSF_SaveLoad::LoadProgress();
    const std::string text = saveText();
    EXPECT_EQ(Json::parse(text)["Coins"], 25);
    EXPECT_EQ(Json::parse(text)["ParkingLevel"], 9);
    expectConsistentFile(text);

    GSF_SaveLoad::DeleteProgress();
    GSF_SaveLoad::DeleteProgress();
    EXPECT_EQ(log_.entries().size(), 0u) << "deleting nothing is not an error";
}

struct CorruptCase {
    const char* name;
    std::string contents;
};

class SaveCorruptTest : public SaveLoadTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(SaveCorruptTest, IsKeptAsideAndReplacedByTheLiveRecord) {
    writeFile(savePath(), GetParam().contents);
    live().Coins = 33;
    GSF_SaveLoad::LoadProgress();

    const auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(aside[0].filename().string(), std::regex(R"(SavedGame\.json\.corrupt-\d+)")))
        << aside[0];
    EXPECT_EQ(readFile(aside[0]), GetParam().contents);
    EXPECT_EQ(log_.count(LogType::Warning), 1);
    EXPECT_EQ(log_.countContaining(aside[0].string()), 1) << "the log names the kept file";
    EXPECT_EQ(log_.countContaining(kModifiedWarning), 0);

    EXPECT_EQ(live().Coins, 33);
    const std::string text = saveText();
    EXPECT_EQ(Json::parse(text)["Coins"], 33);
    expectConsistentFile(text);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveCorruptTest,
                         ::testing::Values(CorruptCase{"NotJson", "this is not json"},
                                           CorruptCase{"Truncated", "{\n  \"playerName\": \"(No Name)\",\n  \"Coi"},
                                           CorruptCase{"Empty", ""},
                                           CorruptCase{"TopLevelArray", "[1, 2, 3]"},
                                           CorruptCase{"BinaryBytes", std::string("\x00\xff\xfe\x01{", 5)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveLoadTest, UnreadableSavePath_IsKeptAsideAndReplaced) {
    fs::create_directory(savePath());
    writeFile(fs::path(savePath()) / "inside", "keep me");
    GSF_SaveLoad::LoadProgress();

    const auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0] / "inside"), "keep me");
    EXPECT_TRUE(fs::is_regular_file(savePath()));
    expectConsistentFile(saveText());
}

TEST_F(SaveLoadTest, CorruptFile_NeverReplacesAFileKeptAsideEarlier) {
    // Earlier keepers for this second and the next few, so the new names must step around them.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    std::vector<std::pair<fs::path, std::string>> earlier;
    for (int k = 0; k < 5; ++k) {
        fs::path p = savePath() + ".corrupt-" + std::to_string(now + k);
        earlier.emplace_back(p, "earlier " + std::to_string(k));
        writeFile(p, earlier.back().second);
    }

    for (const char* garbage : {"first garbage", "second garbage"}) {
        writeFile(savePath(), garbage);
        GSF_SaveLoad::LoadProgress();
    }

    for (const auto& [p, contents] : earlier) EXPECT_EQ(readFile(p), contents) << p;
    std::vector<std::string> kept;
    for (const auto& p : keptAside()) kept.push_back(readFile(p));
    EXPECT_EQ(kept.size(), earlier.size() + 2);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "first garbage"), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "second garbage"), 1);
}

// Failures that hold for any user, root included: permissions are not relied on.
struct WriteFailure {
    const char* name;
    std::function<void(const fs::path& dataDir)> arrange;
};

class SaveWriteFailureTest : public SaveLoadTest, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(SaveWriteFailureTest, LogsAnErrorNamingTheFileAndKeepsTheRecord) {
    GetParam().arrange(dir_);
    live().Coins = 6;
    GSF_SaveLoad::SaveProgress();
    EXPECT_EQ(log_.count(LogType::Error), 1);
    EXPECT_EQ(log_.countContaining(GSF_SaveLoad::GetSavePath()), 1);
    EXPECT_EQ(live().Coins, 6);

    log_.clear();
    GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(log_.count(LogType::Error), 1) << "a first start that cannot write still starts";
    EXPECT_EQ(live().Coins, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SaveWriteFailureTest,
    ::testing::Values(WriteFailure{"TemporaryNameIsAFolder",
                                   [](const fs::path&) { fs::create_directory(GSF_SaveLoad::GetSavePath() + ".tmp"); }},
                      WriteFailure{"DataFolderUnderARegularFile",
                                   [](const fs::path& dir) {
                                       writeFile(dir / "blocker", "x");
                                       Platform::setDataPath((dir / "blocker" / "data").string());
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveLoadTest, FailedWrite_LeavesThePreviousFileIntact) {
    live().Coins = 5;
    GSF_SaveLoad::SaveProgress();
    const std::string previous = saveText();

    fs::create_directory(savePath() + ".tmp");
    live().Coins = 6;
    GSF_SaveLoad::SaveProgress();
    EXPECT_EQ(saveText(), previous);
    EXPECT_EQ(log_.count(LogType::Error), 1);

    fs::remove(savePath() + ".tmp");
    GSF_SaveLoad::SaveProgress();
    EXPECT_EQ(Json::parse(saveText())["Coins"], 6) << "the next save goes through";
}

}  // namespace
}  // namespace cs
