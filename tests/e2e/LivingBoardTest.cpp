// The real binary on living boards, headless: the autoplayer clears a pedestrian board and a train
// board without a crash and reports what was in play; with --powerups it buys and uses them and the
// save file's stocks add up; and a script presses the barrier button with no stock, buys one on the
// panel and uses it, all through the UI.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"
#include "engine/Resources.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs {
namespace {
using json = nlohmann::json;
using test::readAll;

class LivingBoardE2E : public test::GameRunFixture {};

TEST_F(LivingBoardE2E, AutoplayClearsAPedestrianAndATrainBoardWithoutACrash) {
    const auto pack = loadLevelPack(Resources::path("parkingjam/levels.json"));
    const Templates t = loadTemplates(Resources::path("parkingjam/templates.json"));
    for (int level : {16, 205}) {
        const std::string report = dir + "/report" + std::to_string(level) + ".json";
        const test::GameRun r =
            run("--autoplay --levels " + std::to_string(level) + " --report '" + report + "'",
                "data" + std::to_string(level));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json rep = json::parse(readAll(report));
        ASSERT_EQ(rep["levels"].size(), 1u);
        const json& row = rep["levels"][0];
        const LevelData& rec = pack.at(static_cast<size_t>(level - 1));
        int trains = 0;
        for (int h : rec.hurdlePrefabIndexArr) trains += t.hurdles.at(static_cast<size_t>(h)).tag == "train";
        EXPECT_EQ(row["won"], true) << level;
        EXPECT_EQ(row["pedestrians"], static_cast<int>(rec.characterPrefabIndexArr.size())) << level;
        EXPECT_EQ(row["trains"], trains) << level;
        EXPECT_EQ(row["crashes"], 0) << level;
    }
}

TEST_F(LivingBoardE2E, PowerUpAutoplayKeepsTheStocksAddingUp) {
    const std::string report = dir + "/report.json";
    const test::GameRun r = run("--autoplay --powerups --levels 1-14 --report '" + report + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json rep = json::parse(readAll(report));
    const json save = json::parse(readAll(dir + "/data/SavedGame.json"));
    const char* fields[4][2] = {{"barrier", "BarrierPowerUps"},
                                {"character", "CharacterPowerUps"},
                                {"hammer", "HammerPowerUps"},
                                {"crusher", "CrusherPowerUps"}};
    int usedAll = 0;
    for (const auto& f : fields) {
        int used = 0, bought = 0;
        for (const json& row : rep["levels"]) {
            EXPECT_EQ(row["won"], true);
            EXPECT_EQ(row["crashes"], 0);
            used += row["powerUpsUsed"][f[0]].get<int>();
            bought += row["powerUpsBought"][f[0]].get<int>();
        }
        usedAll += used;
        EXPECT_EQ(save[f[1]].get<int>(), rep["powerUpStockAtStart"][f[0]].get<int>() + bought - used) << f[0];
    }
    EXPECT_GT(usedAll, 0);  // boards 11 to 14 show the barrier, and coins from 1 to 10 buy it
}

TEST_F(LivingBoardE2E, BarrierBoughtOnThePanelAndUsedThroughTheUi) {
    // Earn coins on boards 1 to 11 (the barrier is not used), then play board 12 by script.
    ASSERT_EQ(run("--autoplay --levels 1-11").exitCode, 0);
    const json before = json::parse(readAll(dir + "/data/SavedGame.json"));
    ASSERT_GE(before["Coins"].get<int>(), 600);
    ASSERT_EQ(before["BarrierPowerUps"], 0);
    const std::string button = "ParkingJamCanvas/HUD/PowerUps/BarrierButton";
    const std::string buy = "ParkingJamCanvas/PowerUpPurchasePanel/Card/BuyButton";
    const json steps = json::array({
        {{"waitFor", button}, {"timeout", 20}},
        {{"at", 0.5}, {"tap", button}},
        {{"waitFor", buy}},
        {{"at", 0.3}, {"tap", buy}},
        {{"at", 0.5}, {"tap", button}},
    });
    const test::GameRun r = run("--scene ParkingJam --input-script '" + file("barrier.json", steps.dump()) +
                                "' --seconds 14 --ui-dump '" + dir + "/after.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json save = json::parse(readAll(dir + "/data/SavedGame.json"));
    EXPECT_EQ(save["Coins"].get<int>(), before["Coins"].get<int>() - 600);
    EXPECT_EQ(save["BarrierPowerUps"], 0);  // bought one, used it
    const json after = loadJson("after.json");
    const json count = element(after, button + "/Badge/Count");
    ASSERT_FALSE(count.is_null());
    EXPECT_EQ(count["text"], "0");
}

}  // namespace
}  // namespace cs
