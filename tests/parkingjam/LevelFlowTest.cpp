// The end of a parking-jam level: the win (progress, coins, score, the panel 2 s later, ad or
// banner area), the new-mode popup, the wrap after level 300, challenge rewards, the revive offer
// and its decline, pause and home, and that a level ends only once.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/SwipeManager.h"
#include "services/LMAnalytics.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// The fixture registers a bare "Flow" scene whose builder creates the controller, the level object
// and empty panels. A test calls start(), ends the level through allOut() or a direct call, then
// advances time and reads which panels are active. sm and level are filled in by the builder, so
// they are null until start() has loaded the scene.
class LevelFlowTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
        LMAnalytics::clearRecorded();
        SceneManager::Register("MainMenu", [](Scene&) {});
        SceneManager::Register("Flow", [this](Scene&) {
            AwakeBatch batch;
            sm = GameObject::Create("SwipeManager")->AddComponent<SwipeManager>();
            level = GameObject::Create("Level")->AddComponent<ParkingJamLevel>();
            auto panel = [](const char* name) {
                GameObject* g = GameObject::Create(name);
                g->SetActive(false);
                return Ref<GameObject>(g);
            };
            // Each panel is created inactive, so a panel found active later was opened by the code
            // under test.
            sm->completePanel = panel("Complete");
            sm->failPanel = panel("Fail");
            sm->pausePanel = panel("Pause");
            sm->revivePenal = panel("Revive");
            sm->AdaptiveBannerPanel = panel("Banner");
            sm->FailNativeBanner = panel("FailBanner");
            sm->newModePopup_stay = panel("NewModeStay");
            sm->levelCompleteBtns = panel("LevelBtns");
            sm->gameCompleteBtns = panel("GameBtns");
            sm->challangeCompleteBtns = panel("ChallengeBtns");
            sm->levelFailButtons = panel("FailBtns");
            sm->reviveToResetBtn = panel("ReviveReset");
            sm->reviveForMovesBtn = panel("ReviveMoves");
            sm->LoadingScreen = panel("Loading");
            sm->HUD = GameObject::Create("HUD");
        });
    }
    // The session must exist before SaveData::Instance is written, and the level number must be
    // set before the scene loads. Coins and Score start from zero, so the totals a test reads are
    // the whole reward.
    void start(int parkingLevel, int vehicles) {
        EnsureSessionInitialized();
        SaveData::Instance->ParkingLevel = parkingLevel;
        SaveData::Instance->Coins = 0;
        SaveData::Instance->Score = 0;
        SceneManager::LoadSceneNow("Flow");
        runSeconds(0.3);  // the controller's start-up
        level->totalVehicles = vehicles;
    }
    // No vehicle drives here: the parked count is set to the total and the check is run by hand.
    // Calling it again repeats the check on a level already won.
    void allOut() {
        level->vehiclesParked = level->totalVehicles;
        level->CheckCompletionStatus();
    }
    // Each comparison adds 0 or 1. SetUp clears the record, so the count covers the current test.
    static int completeEvents() {
        int n = 0;
        for (const auto& e : LMAnalytics::recorded()) n += e.status == static_cast<int>(LevelStatus::Complete);
        return n;
    }

    SwipeManager* sm = nullptr;
    ParkingJamLevel* level = nullptr;
};

TEST_F(LevelFlowTest, WinningLevelTenGrantsCoinsAndScoreAndShowsTheBannerArea) {
    start(10, 7);
    sm->JumpValue = 3;
    LogCapture log;
    allOut();
    // Progress moves on inside the completing call, before any frame runs, while the panel and its
    // buttons come later.
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 11);
    EXPECT_FALSE(sm->swipingEnabled);
    EXPECT_FALSE(sm->HUD->activeSelf());
    // 1.9 s and then 2.1 s bracket the 2 s delay from both sides.
    runSeconds(1.9);
    EXPECT_FALSE(sm->completePanel->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(sm->completePanel->activeSelf());
    EXPECT_TRUE(sm->levelCompleteBtns->activeSelf());
    // Seven vehicles at 50 coins and 75 points each give 350 and 525. The four vehicles of the
    // next test give 200 coins at the same rate.
    EXPECT_EQ(SaveData::Instance->Coins, 350);
    EXPECT_EQ(SaveData::Instance->Score, 525);
    runSeconds(0.4);
    EXPECT_TRUE(sm->AdaptiveBannerPanel->activeSelf());
    EXPECT_FALSE(log.contains("interstitial"));
}

TEST_F(LevelFlowTest, CompletionIsReportedOnce) {
    start(10, 4);
    allOut();
    // The check runs three times in all. If each run counted, the level would reach 13 and the
    // coins 600.
    allOut();
    runSeconds(1.0);  // the level object is still there; the win removes it at 2 s
    level->CheckCompletionStatus();
    // The wait goes well past the 2 s panel, so a second delayed payout would have shown up in the
    // totals.
    runSeconds(5.0);
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 11);
    EXPECT_EQ(SaveData::Instance->Coins, 200);
    EXPECT_EQ(completeEvents(), 1);
}

TEST_F(LevelFlowTest, LevelThirtyShowsTheNewModePopupWithoutAnAd) {
    start(30, 5);
    sm->JumpValue = 1;
    LogCapture log;
    allOut();
    // The level 10 test sees the banner area by 2.5 s, so at 3 s its absence is not a matter of
    // looking too early.
    runSeconds(3.0);
    EXPECT_TRUE(sm->newModePopup_stay->activeSelf());
    EXPECT_FALSE(sm->AdaptiveBannerPanel->activeSelf());
    EXPECT_FALSE(log.contains("interstitial"));
}

TEST_F(LevelFlowTest, WinningLevelThreeHundredWrapsAndRestartPutsItBack) {
    start(300, 3);
    allOut();
    EXPECT_TRUE(SaveData::Instance->ParkingJamModeCompleted);
    EXPECT_TRUE(sm->lastLevelFlag);
    // The level goes from 300 to 1 instead of 301, so restarting from the complete panel has to
    // put the 300 back.
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 1);
    runSeconds(2.5);
    // ParkingLevel is 1 again, so the regular buttons show.
    EXPECT_TRUE(sm->levelCompleteBtns->activeSelf());
    // Counted before the restart, so the later + 1 proves one further build of the scene.
    const int builds = SceneManager::buildCount("Flow");
    sm->RestartLevelOnCompletePanl();
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 300);
    runSeconds(0.3);
    EXPECT_EQ(SceneManager::buildCount("Flow"), builds + 1);
}

TEST_F(LevelFlowTest, WinningLevelTwoNinetyNineShowsTheGameCompleteButtons) {
    start(299, 3);
    // This win advances the level to 300 before the panel opens, and that new number selects the
    // game-complete buttons.
    allOut();
    runSeconds(2.1);
    EXPECT_TRUE(sm->gameCompleteBtns->activeSelf());
    EXPECT_FALSE(sm->levelCompleteBtns->activeSelf());
}

TEST_F(LevelFlowTest, AChallengeWinPaysItsRewardAndMarksItCleared) {
    // The challenge is chosen before start(), so it is in place when the scene is built.
    GameManager::Instance().isChallangeLevel = true;
    GameManager::Instance().CurrentChallangeLevel = 5;
    start(42, 6);
    allOut();
    runSeconds(2.1);
    // Six vehicles at the regular 50 coins would give 300, so 1600 shows that the challenge has
    // its own reward. Regular progress stays at 42.
    EXPECT_EQ(SaveData::Instance->Coins, 1600);
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 42);
    EXPECT_EQ(PlayerPrefs::GetInt("ChallangeCleared5"), 1);
    EXPECT_TRUE(sm->challangeCompleteBtns->activeSelf());
}

TEST_F(LevelFlowTest, TheFirstCrashOffersAReviveAndDecliningFailsOneSecondLater) {
    start(12, 4);
    level->CheckFailStatus();
    EXPECT_TRUE(sm->revivePenal->activeSelf());
    EXPECT_TRUE(sm->reviveToResetBtn->activeSelf());
    EXPECT_TRUE(sm->isRevive);
    // Declining does not fail the level at once: the panel is still hidden at 0.9 s and open at
    // 1.1 s.
    sm->LevelFail(true);
    runSeconds(0.9);
    EXPECT_FALSE(sm->failPanel->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(sm->failPanel->activeSelf());
    EXPECT_FALSE(sm->revivePenal->activeSelf());
    EXPECT_TRUE(sm->levelFailButtons->activeSelf());
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 12);
}

TEST_F(LevelFlowTest, ABossBoardOutOfMovesOffersExtraMovesOneSecondAfterTheLastHit) {
    start(22, 5);
    // Two of five vehicles are out and no moves remain, so the board is neither won nor playable.
    level->isBossLevel = true;
    level->totalMoves = 0;
    level->vehiclesParked = 2;
    sm->MovesCheckOnHitting();
    runSeconds(0.9);
    EXPECT_FALSE(sm->revivePenal->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(sm->revivePenal->activeSelf());
    EXPECT_TRUE(sm->reviveForMovesBtn->activeSelf());
    // Just one of the two revive buttons may show, and isRevive stays false here, unlike after a
    // crash.
    EXPECT_FALSE(sm->reviveToResetBtn->activeSelf());
    EXPECT_FALSE(sm->isRevive);
}

TEST_F(LevelFlowTest, PauseStopsTimeAndHomeRestoresIt) {
    start(7, 3);
    sm->PauseLevel();
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_TRUE(AudioListener::pause);
    EXPECT_TRUE(sm->pausePanel->activeSelf());
    sm->Home();
    // Time scale and audio pause are global and outlive the scene, so Home has to restore them
    // before the menu opens. The scene itself changes on the next frame.
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(AudioListener::pause);
    frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(LevelFlowTest, ResumeRestoresTime) {
    start(7, 3);
    sm->PauseLevel();
    runSeconds(0.5);
    sm->ResumeLevel();
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(AudioListener::pause);
    EXPECT_FALSE(sm->pausePanel->activeSelf());
}

}  // namespace
}  // namespace cs
