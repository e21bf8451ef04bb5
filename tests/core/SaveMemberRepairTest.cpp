// A save file with one member the game cannot use: that member, and only that member, takes its
// fresh value and is named in the log; a copy of the file as it was is kept; the player is told
// once. Integers in any JSON spelling keep their value and cost nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/GameManager.h"
#include "core/SaveTestSupport.h"

namespace cs::savetest {
namespace {

// The member's line as written ("  \"Coins\": 1234,"), its value replaced by raw JSON text.
std::string withRawValue(const std::string& text, const std::string& key, const std::string& raw) {
    const std::string head = "\"" + key + "\": ";
    const auto at = text.find(head);
    EXPECT_NE(at, std::string::npos) << key;
    if (at == std::string::npos) return text;
    auto end = text.find('\n', at);
    if (text[end - 1] == ',') --end;
    return text.substr(0, at + head.size()) + raw + text.substr(end);
}

struct RepairCase {
    const char* name;
    std::function<std::string(const std::string&)> damage;  // applied to a saved distinctive record
    std::function<void(Json&)> expect;                      // the rewritten file, from the original
    const char* lost;                                       // the member the log names; "" for none
};

std::function<std::string(const std::string&)> raw(const char* key, const char* value) {
    return [=](const std::string& t) { return withRawValue(t, key, value); };
}
std::function<std::string(const std::string&)> edit(std::function<void(Json&)> e) {
    return [=](const std::string& t) { return editJson(t, e); };
}
std::function<void(Json&)> set(const char* key, Json value) {
    return [=](Json& j) { j[key] = value; };
}
void unchanged(Json&) {}

class SaveMemberRepairTest : public SaveLoadTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(SaveMemberRepairTest, CostsOnlyTheUnreadableMember) {
    const RepairCase& c = GetParam();
    fillDistinctive(live());
    GSF_SaveLoad::SaveProgress();
    const std::string original = saveText();
    const std::string damaged = c.damage(original);
    ASSERT_NE(damaged, original);
    writeFile(savePath(), damaged);
    (void)TakeDamagedFileNotice();

    restart();
    GSF_SaveLoad::LoadProgress();

    // The record as loaded, in the file's own form.
    Json want = Json::parse(original);
    c.expect(want);
    want["hashOfSaveData"] = "";
    EXPECT_EQ(GSF_SaveLoad::SaveObjectJSON(), want.dump(2));

    const std::string lost = c.lost;
    const auto aside = keptAside();
    if (lost.empty()) {
        EXPECT_EQ(log_.countContaining("could not be read"), 0);
        EXPECT_TRUE(aside.empty());
        EXPECT_FALSE(TakeDamagedFileNotice());
    } else {
        EXPECT_EQ(log_.countContaining("Save file member " + lost + " could not be read"), 1) << lost;
        EXPECT_EQ(log_.countContaining("Save file member "), 1) << "only the damaged member is named";
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), damaged) << "the copy is the file as it was";
        EXPECT_EQ(log_.countContaining(aside[0].string()), 1);
        EXPECT_TRUE(TakeDamagedFileNotice());
        EXPECT_FALSE(TakeDamagedFileNotice()) << "the notice is given once";
        expectConsistentFile(saveText());
        EXPECT_EQ(Json::parse(saveText())["hashOfSaveData"], live().hashOfSaveData);
    }

    // The next start takes the rewritten file as it is.
    log_.clear();
    restart();
    GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(log_.entries().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Members, SaveMemberRepairTest,
    ::testing::Values(
        // Integral numbers in other spellings are the same integers.
        RepairCase{"IntegralFraction", raw("ParkingLevel", "42.0"), unchanged, ""},
        RepairCase{"Exponent", raw("Coins", "1E2"), set("Coins", 100), ""},
        RepairCase{"ExponentWithFraction", raw("Score", "90.75e2"), unchanged, ""},
        RepairCase{"NegativeZero", raw("LotManagementTutorial", "-0.0"), set("LotManagementTutorial", 0), ""},
        RepairCase{"UnreadableUnknownMember",
                   [](const std::string& t) { return withRawValue(t, "Coins", "1234, \"legacy\": 1e400"); },
                   unchanged, ""},
        // One unreadable member costs only itself.
        RepairCase{"NumberBeyondDouble", raw("Coins", "1e400"), set("Coins", 0), "Coins"},
        RepairCase{"LoneSurrogate", raw("playerName", R"("\ud800")"), set("playerName", "(No Name)"),
                   "playerName"},
        RepairCase{"InvalidUtf8", raw("playerName", "\"Zo\xff\""), set("playerName", "(No Name)"),
                   "playerName"},
        RepairCase{"StringForInteger", raw("Score", R"("lots")"), set("Score", 0), "Score"},
        RepairCase{"Fraction", raw("Cash", "1.5"), set("Cash", 0), "Cash"},
        RepairCase{"BeyondInt32", raw("ParkingLevel", "5000000000"), set("ParkingLevel", 1), "ParkingLevel"},
        RepairCase{"NullForBool", raw("usevibration", "null"), set("usevibration", true), "usevibration"},
        RepairCase{"ElementMemberWrongType", edit([](Json& j) { j["vehiclesPack"][3]["Locked"] = 1; }),
                   [](Json& j) { j["vehiclesPack"][3]["Locked"] = false; }, "vehiclesPack[3].Locked"},
        RepairCase{"ElementNotAnObject", edit([](Json& j) { j["trailsPack"][1] = "x"; }),
                   [](Json& j) {
                       j["trailsPack"][1] = Json{{"Price", 0}, {"Locked", false}};
                   },
                   "trailsPack[1]"},
        RepairCase{"ListNotAList", edit([](Json& j) { j["ParkingLotLevelData"] = Json::object(); }),
                   set("ParkingLotLevelData", Json::array()), "ParkingLotLevelData"},
        RepairCase{"VideoCountWrongType",
                   edit([](Json& j) { j["rewardedInfo"]["rewardVideoCount"][2] = "2"; }),
                   [](Json& j) { j["rewardedInfo"]["rewardVideoCount"][2] = 0; },
                   "rewardedInfo.rewardVideoCount[2]"},
        RepairCase{"RewardedInfoNotAnObject", edit([](Json& j) { j["rewardedInfo"] = 3; }),
                   set("rewardedInfo", Json{{"rewardVideoCount", Json::array()}}), "rewardedInfo"},
        // Lists longer than the game uses are cut to what it uses.
        RepairCase{"LotListLongerThanTheLot", edit([](Json& j) {
                       for (int i = 2; i <= static_cast<int>(kSavedLotLevels); ++i)
                           j["ParkingLotLevelData"].push_back(
                               {{"StartStandsToAvtive", i}, {"ParkingSlotsToActive", i}});
                   }),
                   [](Json& j) {
                       for (int i = 2; i < static_cast<int>(kSavedLotLevels); ++i)
                           j["ParkingLotLevelData"].push_back(
                               {{"StartStandsToAvtive", i}, {"ParkingSlotsToActive", i}});
                   },
                   "ParkingLotLevelData"},
        RepairCase{"MoreVideoCountsThanOffers",
                   edit([](Json& j) { j["rewardedInfo"]["rewardVideoCount"].push_back(9); }), unchanged,
                   "rewardedInfo.rewardVideoCount"}),
    [](const auto& info) { return std::string(info.param.name); });

// A list of a million entries is read, cut and written back small, never rewritten whole.
TEST_F(SaveLoadTest, MillionEntryList_IsCutToTheLotsLevels) {
    fillDistinctive(live());
    GSF_SaveLoad::SaveProgress();
    std::string entries;
    for (int i = 0; i < 1000000; ++i) entries += "{\"StartStandsToAvtive\": 1, \"ParkingSlotsToActive\": 2},";
    entries.pop_back();
    const std::string text = saveText();
    const auto from = text.find("\"ParkingLotLevelData\": [");
    const auto to = text.find("\"vehiclesPack\"");
    writeFile(savePath(),
              text.substr(0, from) + "\"ParkingLotLevelData\": [" + entries + "],\n  " + text.substr(to));

    restart();
    GSF_SaveLoad::LoadProgress();
    ASSERT_TRUE(live().ParkingLotLevelData);
    EXPECT_EQ(live().ParkingLotLevelData->size(), kSavedLotLevels);
    EXPECT_EQ(live().Coins, 1234);
    EXPECT_LT(fs::file_size(savePath()), 4096u);
    EXPECT_EQ(log_.countContaining("Save file member ParkingLotLevelData could not be read"), 1);
}

}  // namespace
}  // namespace cs::savetest
