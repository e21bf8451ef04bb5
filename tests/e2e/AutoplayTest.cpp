// Whole-game runs of the parking-jam autoplayer, headless: it must win a spread of boards (a
// regular, a water, an all-sides, a boss and a challenge board) through the real scene, its
// physics and its panels, and leave the progress a player would have.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "parkingjam/Autoplayer.h"
#include "parkingjam/LevelPackSupport.h"
#include "core/AppOptions.h"
#include "scenes/ParkingJamScene.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

class AutoplayE2E : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
        registerParkingJamScene();
        SceneManager::Register("MainMenu", [](Scene&) {});
        AutoplayRun::get().reset();
        AppOptions::get() = AppOptions{};
        AppOptions::get().autoplay = true;
        AppOptions::get().headless = true;
    }
    void TearDown() override {
        resetParkingJamContent();
        AppOptions::get() = AppOptions{};
        AutoplayRun::get().reset();
        EngineFixture::TearDown();
    }
    // Plays the range; false if the run did not end within the frame budget.
    bool play(const std::string& levels, int maxFrames) {
        AppOptions::get().levels = levels;
        SceneManager::LoadSceneNow("ParkingJam");
        return framesUntil([] { return AutoplayRun::get().finished; }, maxFrames) > 0;
    }
    static int wins() {
        int n = 0;
        for (const auto& r : AutoplayRun::get().results) n += r.won;
        return n;
    }
};

TEST_F(AutoplayE2E, WinsWaterAllSidesBossAndRegularBoards) {
    setParkingJamContent(test::shippedTemplates(), test::handMadePack());
    ASSERT_TRUE(play("9-12", 60 * 200));
    const auto& results = AutoplayRun::get().results;
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(wins(), 4);
    ASSERT_TRUE(SaveData::Instance);
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 13);
    EXPECT_EQ(SaveData::Instance->Coins, 4 * 50 * 4);
    EXPECT_EQ(SaveData::Instance->Score, 4 * 75 * 4);
    EXPECT_EQ(AutoplayRun::get().exitCode, 0);
}

TEST_F(AutoplayE2E, WrapsAfterTheLastLevelAndWinsAChallenge) {
    setParkingJamContent(test::shippedTemplates(), test::handMadePack());
    ASSERT_TRUE(play("300-301", 60 * 120));
    EXPECT_EQ(wins(), 2);
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 1);
    EXPECT_TRUE(SaveData::Instance->ParkingJamModeCompleted);
    EXPECT_EQ(PlayerPrefs::GetInt("ChallangeCleared1"), 1);
}

// The shipped pack: level 30 (water, and the lot-management popup), 31, 32 (all sides), 33 (boss).
TEST_F(AutoplayE2E, WinsASpreadOfShippedBoards) {
    if (!std::filesystem::exists(Resources::path("parkingjam/levels.json"))) GTEST_SKIP() << "no level pack";
    ASSERT_TRUE(play("30-33", 60 * 400));
    EXPECT_EQ(wins(), 4);
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 34);
    for (const auto& r : AutoplayRun::get().results) EXPECT_GT(r.moves, 0);
}

TEST_F(AutoplayE2E, WinsShippedChallengeBoards) {
    if (!std::filesystem::exists(Resources::path("parkingjam/levels.json"))) GTEST_SKIP() << "no level pack";
    ASSERT_TRUE(play("319-320", 60 * 200));
    EXPECT_EQ(wins(), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("ChallangeCleared20"), 1);
    EXPECT_EQ(SaveData::Instance->Coins, (200 * 19 + 600) + (200 * 20 + 600));
}

}  // namespace
}  // namespace cs
