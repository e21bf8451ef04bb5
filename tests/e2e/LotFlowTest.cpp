// The lot through its real buttons and tap targets, headless: from the menu's lot card into the
// lot, a waiting car tapped on its stand and sent to a slot, its pay-out, and home again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"

namespace cs {
namespace {
using json = nlohmann::json;
using test::readAll;

class LotFlowE2E : public test::GameRunFixture {};

TEST_F(LotFlowE2E, MenuCardOpensTheLotACarIsParkedAndPaysAndHomeReturns) {
    std::filesystem::create_directories(dir + "/data");
    file("data/SavedGame.json", R"({"ParkingLevel": 31})");
    const std::string play = "MenuCanvas/SafeArea/Content/TripleModeScheme/LotCard/PlayButton";
    const std::string home = "LotCanvas/TopBar/HomeButton";
    const json steps = json::array({
        {{"waitFor", play}, {"timeout", 8}},
        {{"at", 0.3}, {"tap", play}},
        {{"waitFor", home}, {"timeout", 10}},
        // The first car needs 0.2 s to be sent and 1.5 s to drive onto the stand.
        {{"at", 3.0}, {"tap", "Level 1/Stands/Stand 1"}},
        {{"at", 0.4}, {"tap", "Level 1/Slots/Slot 1"}},
        // Drive, turn, a second's pause and the parking bar.
        {{"at", 12.0}, {"tap", home}},
        {{"waitFor", play}, {"timeout", 10}},
    });
    const test::GameRun r = run("--input-script '" + file("lot.json", json{{"steps", steps}}.dump(1)) +
                                "' --ui-dump '" + dir + "/end.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(loadJson("end.json")["scene"], "MainMenu");
    const json save = json::parse(readAll(dir + "/data/SavedGame.json"));
    EXPECT_TRUE(save["isLotManagementUnlocked"].get<bool>());
    EXPECT_EQ(save["Cash"], 10);  // one simple car of lot 1
    // The hand went through its first hints: a car on a stand, the stand selected, the slot tapped.
    EXPECT_GE(save["LotManagementTutorial"].get<int>(), 2);
    EXPECT_EQ(save["ParkingLotLevelData"].size(), 8u);
}

TEST_F(LotFlowE2E, WatchedVideoFromTheTwoXButtonStartsDoubleCash) {
    std::filesystem::create_directories(dir + "/data");
    file("data/SavedGame.json", R"({"ParkingLevel": 31, "LotManagementTutorial": 5})");
    const std::string twoX = "LotCanvas/TwoXButton";
    const std::string close = "HouseAds/HouseAdCard/Card/Close";
    const json steps = json::array({
        {{"waitFor", twoX}, {"timeout", 30}},
        {{"at", 0.5}, {"tap", twoX}},
        // The rewarded clip runs to its end before its close button takes a tap.
        {{"waitFor", close}, {"timeout", 10}},
        {{"at", 6.0}, {"tap", close}},
    });
    const std::string script =
        file("twox.json", json{{"scene", "LotManagementAStar"}, {"steps", steps}}.dump(1));
    const test::GameRun r =
        run("--input-script '" + script + "' --seconds 32 --ui-dump '" + dir + "/twox.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json d = loadJson("twox.json");
    EXPECT_FALSE(element(d, "LotCanvas/TwoXRewardBar").is_null()) << "no double-cash bar after the video";
    EXPECT_TRUE(element(d, twoX).is_null()) << "the offer stays up while double cash runs";
}

TEST_F(LotFlowE2E, LotDumpListsStandsSlotsAndTheNextPriceTag) {
    const test::GameRun r = run("--scene LotManagementAStar --seconds 3 --ui-dump '" + dir + "/lot.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json d = loadJson("lot.json");
    int stands = 0, slots = 0, buttons = 0;
    for (const json& w : d["world"]) {
        stands += w["tag"] == "StandPoint";
        slots += w["tag"] == "ParkingPoint";
        buttons += w["tag"] == "PurchaseButton";
    }
    // Lot 1: 3 stands and 8 slots; the next stand and the next slot show a price tag each.
    EXPECT_EQ(stands, 3);
    EXPECT_EQ(slots, 8);
    EXPECT_EQ(buttons, 2);
    EXPECT_FALSE(element(d, "LotCanvas/TopBar/CashChip/CashText").is_null());
}

}  // namespace
}  // namespace cs
