// The guide's example mode, played as a player would through the real menu: its card (shown with
// "showExampleModes" only), the car tapped, the coins paid and kept, and home again.
#include <gtest/gtest.h>

#include "core/ModeRegistry.h"
#include "e2e/GameRunSupport.h"
#include "scenes/GameModes.h"

namespace cs {
namespace {

using json = nlohmann::json;

const char* kCard = "MenuCanvas/SafeArea/Content/TripleModeScheme/TapCarCard/PlayButton";
const char* kHome = "TapCarCanvas/WinPanel/Card/HomeButton";

class TapCarMode : public test::GameRunFixture {};

TEST_F(TapCarMode, MenuCardThenOneTapPaysTenCoinsAndGoesHome) {
    const json script = {{"scene", "MainMenu"},
                         {"steps", json::array({{{"waitFor", kCard}, {"timeout", 20}},
                                                {{"at", 0.5}, {"tap", kCard}},
                                                {{"waitFor", "Car"}, {"timeout", 20}},
                                                {{"at", 1.0}, {"tap", "Car"}},
                                                {{"waitFor", kHome}, {"timeout", 10}},
                                                {{"at", 0.5}, {"tap", kHome}},
                                                {{"waitFor", "MenuCanvas"}, {"timeout", 20}}})}};
    const std::string settings = file("settings.json", R"({"showExampleModes": true})");
    const test::GameRun r = run("--settings '" + settings + "' --input-script '" + file("tap.json", script.dump()) +
                                "' --ui-dump '" + dir + "/end.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(loadJson("end.json")["scene"], "MainMenu");
    EXPECT_EQ(loadJson("data/SavedGame.json")["Coins"], 10);
}

TEST_F(TapCarMode, HiddenFromPlayersWithoutTheSetting) {
    const test::GameRun r = run("--scene MainMenu --seconds 2 --ui-dump '" + dir + "/menu.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json d = loadJson("menu.json");
    EXPECT_TRUE(element(d, kCard).is_null());
    EXPECT_FALSE(element(d, "MenuCanvas/SafeArea/Content/TripleModeScheme/ParkingJamCard/PlayButton").is_null());
}

TEST(ModeRegistryTable, EveryEntryHasItsOwnSceneIdAndRewardIndices) {
    registerModes(false);
    const auto& modes = ModeRegistry::all();
    const std::size_t count = modes.size();
    ASSERT_GE(count, 4u);
    // A second entry that claims a taken scene or reward index is refused, and the table stays as it was.
    ModeEntry clash;
    clash.id = "other";
    clash.scene = "Somewhere";
    clash.rewardIndices = {modes.front().rewardIndices.at(0)};
    EXPECT_FALSE(ModeRegistry::add(clash));
    clash.rewardIndices.clear();
    clash.scene = modes.front().scene;
    EXPECT_FALSE(ModeRegistry::add(clash));
    EXPECT_EQ(ModeRegistry::all().size(), count);
    ModeRegistry::clear();
}

}  // namespace
}  // namespace cs
