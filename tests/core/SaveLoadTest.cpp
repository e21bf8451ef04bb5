// Behaviour of the save file: what a first start writes, what a load keeps and rewrites, and how
// the hash reacts to edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/SaveTestSupport.h"

namespace cs::savetest {
namespace {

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
    for (const char* list : {"ParkingLotLevelData", "vehiclesPack", "trailsPack"})
        EXPECT_EQ(j[list], Json::array());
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
    for (const char* list : {"ParkingLotLevelData", "vehiclesPack", "trailsPack"})
        EXPECT_EQ(j[list], Json::array());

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
        TamperCase{
            "CoinsChangedByHand",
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
        TamperCase{
            "HashMemberRemoved",
            [](const std::string& t) { return editJson(t, [](Json& j) { j.erase("hashOfSaveData"); }); }},
        TamperCase{"HashEmptied", [](const std::string& t) { return withHashEmptied(t); }},
        TamperCase{"HashInCapitals",
                   [](const std::string& t) {
                       return editJson(t, [](Json& j) {
                           std::string h = j["hashOfSaveData"];
                           for (char& c : h)
                               c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
                   }}),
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

// The live record still holds the hash of its last save; a file that lost its own must not be
// vouched for by that one.
TEST_F(SaveLoadTest, FileWithoutItsHash_IsRewrittenEvenWhileTheRecordHoldsOne) {
    const std::function<void(Json&)> edits[] = {[](Json& j) { j.erase("hashOfSaveData"); },
                                                [](Json& j) { j["hashOfSaveData"] = 7; }};
    for (const auto& edit : edits) {
        fillDistinctive(live());
        GSF_SaveLoad::SaveProgress();
        ASSERT_FALSE(live().hashOfSaveData.empty());
        writeFile(savePath(), editJson(saveText(), edit));

        log_.clear();
        GSF_SaveLoad::LoadProgress();
        EXPECT_EQ(log_.countContaining(kModifiedWarning), 1);
        expectConsistentFile(saveText());
    }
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

TEST_F(SaveLoadTest, WrongTypedMember_TakesItsFreshValueAndTheRestIsRead) {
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
        EXPECT_EQ(live().Coins, 0) << "the fresh value, not whatever the record held";
        EXPECT_EQ(live().Cash, 1500);
        EXPECT_EQ(Json::parse(saveText())["Coins"], 0);
        expectConsistentFile(saveText());
    }
    EXPECT_EQ(log_.countContaining(kModifiedWarning), static_cast<int>(std::size(badCoins)));
    EXPECT_EQ(log_.countContaining("Save file member Coins could not be read"),
              static_cast<int>(std::size(badCoins)));
    EXPECT_EQ(log_.count(LogType::Error), 0);
}

// A save of an unchanged record over the file it wrote leaves the file alone; whatever happened
// to the file since, or a changed record, writes it again.
TEST_F(SaveLoadTest, RepeatedSave_RewritesOnlyWhenRecordOrFileChanged) {
    struct Case {
        const char* name;
        std::function<void()> between;
        bool rewritten;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"record changed", [this] { live().Coins += 1; }, true},
        {"file deleted", [this] { fs::remove(savePath()); }, true},
        {"file edited to other text", [this] { writeFile(savePath(), saveText() + " "); }, true},
        {"file replaced by a link", [this] {
             const fs::path copy = fs::path(savePath()).string() + ".copy";
             fs::copy_file(savePath(), copy, fs::copy_options::overwrite_existing);
             fs::remove(savePath());
             fs::create_symlink(copy, savePath());
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GSF_SaveLoad::SaveProgress();
        const FileStamp before = agedStamp(savePath());
        c.between();
        GSF_SaveLoad::SaveProgress();
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(savePath())));
        EXPECT_EQ(stampOf(savePath()) != before, c.rewritten);
        expectConsistentFile(saveText());
        EXPECT_EQ(Json::parse(saveText())["Coins"], live().Coins);
    }
    EXPECT_EQ(log_.entries().size(), 0u);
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

}  // namespace
}  // namespace cs::savetest
