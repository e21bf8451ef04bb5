// The board's rewarded videos and the revive panel in the real scene, with the ad facade's
// callback driven by hand: skip, double coins, extra moves, a revive after a water crash, a video
// closed early, the offline panel and the decline, each to the frame on the fixed clock.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "core/Settings.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Render.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "parkingjam/GenerateLevel.h"
#include "parkingjam/LevelPackSupport.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/ParkingJamMode.h"
#include "parkingjam/ReviveController.h"
#include "parkingjam/RewardedButton.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/board/Board.h"
#include "scenes/ParkingJamScene.h"
#include "services/GSF_AdsManager.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// The pack is parsed on the first call and kept for the whole run, so the returned reference stays
// valid across tests. Level n sits at index n - 1.
const std::vector<LevelData>& shippedPack() {
    static const std::vector<LevelData> pack = loadLevelPack(Resources::path("parkingjam/levels.json"));
    return pack;
}

// The first regular board with a swipe that runs into water, and that swipe.
struct WaterCrash {
    // Boards count from 1, so 0 means that no water crash was found; drown() turns that into a
    // null pointer.
    int level = 0;
    pj::Move move;
};
// The search runs once and its result is shared by the tests. Boards are tried in rising order,
// vehicles by index and forward before backward, so the same pack gives the same board and swipe
// on each run.
const WaterCrash& waterCrash() {
    static const WaterCrash found = [] {
        for (int n = 1; n <= 300; ++n) {
            // Multiples of eleven are left out, among them board 33, which the tests below use as
            // a boss board with a move limit.
            if (n % 11 == 0) continue;
            // Board 1 is element 0 of the pack. at() throws if the search runs past the end of a
            // shorter pack.
            const pj::Board b =
                pj::boardFromLevel(shippedPack().at(static_cast<size_t>(n - 1)), test::shippedTemplates());
            // The index v is later used to pick a child of the scene's vehicle container, so the
            // board model and the built scene must list their vehicles in the same order.
            for (int v = 0; v < static_cast<int>(b.vehicles.size()); ++v)
                for (bool fwd : {true, false})
                    if (pj::slideOutcome(b, {v, fwd}).kind == pj::SlideKind::Drown)
                        return WaterCrash{n, {v, fwd}};
        }
        return WaterCrash{};
    }();
    return found;
}

// Most tests follow one path: build() opens a board, a crash, win or exhausted move count brings
// up a panel, press() clicks its video button, answer() plays the ads module, and runSeconds()
// moves the clock past the delay being checked. The save, the settings and the singleton instances
// are shared state, so values a test depends on are set by hand first.
class RewardsTest : public test::EngineFixture {
  protected:
    // The scenes and the level content have to be registered before build() loads anything.
    // MainMenu gets an empty builder, so the name can be loaded without building a real menu.
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
        registerParkingJamScene();
        SceneManager::Register("MainMenu", [](Scene&) {});
        setParkingJamContent(test::shippedTemplates(), shippedPack());
    }
    // The settings are cleared so that the countdown switched on by winWithCountdown() does not
    // leak into the test that expects it to be off.
    void TearDown() override {
        Settings::clear();
        resetParkingJamContent();
        EngineFixture::TearDown();
    }
    // Opens the board of `parkingLevel` and runs until it can be played.
    SwipeManager* build(int parkingLevel, bool closeBossPopup = true) {
        // The session comes first because SaveData::Instance is dereferenced on the next line, and
        // the level is stored before the load because the scene builds the board the save names.
        EnsureSessionInitialized();
        SaveData::Instance->ParkingLevel = parkingLevel;
        SceneManager::LoadSceneNow("ParkingJam");
        // The generator may not exist in the first frames, hence the null check before its flag is
        // read. The 600 bounds the wait, so a board that fails to build cannot hang the run.
        framesUntil(
            [] {
                auto* g = FindObjectOfType<GenerateLevel>();
                return g && g->built;
            },
            600);
        // This half second is already spent when a test gets the manager back: a further
        // runSeconds(1.2) in a test means about 1.7 s after the board was built.
        runSeconds(0.5);
        // Swiping stays disabled while the boss popup is open, so it is closed here unless a test
        // wants to look at it. On a regular board the popup is inactive and this does nothing.
        SwipeManager* sm = SwipeManager::instance.get();
        if (closeBossPopup && sm && sm->bossLevelPopup && sm->bossLevelPopup->activeSelf())
            sm->CheckOnPopUpClosed(sm->bossLevelPopup.get());
        return sm;
    }
    // Reads the container's current children, so a vehicle removed from the board drops out and
    // those behind it move down one index. Call it again after a removal instead of keeping the
    // list.
    static std::vector<MovementScript*> vehicles() {
        std::vector<MovementScript*> out;
        for (auto* ch : ParkingJamLevel::instance->vehiclesContainer->transform()->children())
            out.push_back(ch->gameObject()->GetComponent<MovementScript>());
        return out;
    }
    // Builds the water board and swipes its vehicle into the water; runs until the crash.
    MovementScript* drown() {
        // The board of waterCrash().level must already be open, through build(), because the
        // vehicle index only has meaning there.
        const WaterCrash& w = waterCrash();
        if (w.level == 0) return nullptr;
        MovementScript* m = vehicles().at(static_cast<size_t>(w.move.vehicle));
        swipe(m, w.move.forward);
        // The revive flag marks the crash, and the wait ends on the frame it is set, so delays
        // measured by the tests start there. The vehicle is returned even if the wait runs out,
        // which is why some tests also assert isRevive.
        framesUntil([] { return SwipeManager::instance->isRevive; }, 600);
        return m;
    }
    void swipe(MovementScript* v, bool forward) {
        Camera* cam = Camera::main();
        // The touch point is the vehicle's position raised by 0.6 units and projected to the
        // screen, so the pointer goes through the same camera picking as a real finger.
        const glm::vec2 at =
            glm::vec2(cam->WorldToScreenPoint(v->transform()->position() + glm::vec3(0, 0.6f, 0)));
        // Forward along +Z is a swipe up the screen and along +X a swipe to the right; with none
        // of the three flags set the vehicle faces -X. A vehicle facing -Z that is swiped backward
        // gets (0, -1) negated, so the finger moves up.
        glm::vec2 dir = v->forwardAlongPositiveZ   ? glm::vec2(0, 1)
                        : v->forwardAlongNegativeZ ? glm::vec2(0, -1)
                        : v->forwardAlongPositiveX ? glm::vec2(1, 0)
                                                   : glm::vec2(-1, 0);
        if (!forward) dir = -dir;
        // Down, move and up each get a frame of their own, so the game sees a drag and not a
        // single tap. The finger travels 40 units: from (200, 300) with direction (0, -1) it is
        // lifted at (200, 260).
        Input::pointerDown(0, at);
        frames(1);
        Input::pointerMove(0, at + dir * 40.0f);
        frames(1);
        Input::pointerUp(0, at + dir * 40.0f);
        frames(1);
    }
    // Clicks the component directly, but only after checking that a player could: the object must
    // be visible through all its parents and the button enabled. A failed ASSERT here leaves
    // press() alone; the calling test carries on.
    static void press(const Ref<GameObject>& b) {
        ASSERT_TRUE(b && b->activeInHierarchy());
        Button* btn = b->GetComponent<Button>();
        ASSERT_TRUE(btn && btn->interactable);
        btn->Click();
    }
    static bool waiting(const Ref<GameObject>& b) { return b->GetComponent<RewardedButton>()->waiting(); }
    // What the ad facade hears from the ads module for a request of that index.
    static void answer(int index, const char* status) {
        // In these tests "succeeded" reports that the clip has started and leaves the button
        // waiting, "success" pays the reward, and "fail" ends the request without one. The index
        // has to match the reward of the pressed button.
        GSF_AdsManager::EarnExtraCoins(status, "gained", index);
    }
    // Wins the eight-vehicle board 21 with 100 coins in hand, with the bonus countdown switched on.
    SwipeManager* winWithCountdown() {
        // The setting is on before the board is opened and won, so the win takes the countdown
        // path.
        Settings::setBool("bonusVideoCountdown", true);
        SwipeManager* sm = build(21);
        // Set after the build so that the totals are exact: 100 in hand plus 400 for the board is
        // 500, and a doubled reward makes 900.
        SaveData::Instance->Coins = 100;
        // The board is won by its counter alone: no vehicle is driven out, and the completion
        // check compares the two numbers.
        ParkingJamLevel::instance->vehiclesParked = ParkingJamLevel::instance->totalVehicles;
        ParkingJamLevel::instance->CheckCompletionStatus();
        return sm;
    }
    static Button* panelButton(const Ref<GameObject>& panel, const char* name) {
        return panel->transform()->Find("Card")->Find(name)->gameObject()->GetComponent<Button>();
    }
    // Only a missing button gives null. The manager, its panel and the Card child must exist.
    static Button* revivePanelButton(const char* name) {
        Transform* t = SwipeManager::instance->revivePenal->transform()->Find("Card")->Find(name);
        return t ? t->gameObject()->GetComponent<Button>() : nullptr;
    }
};

TEST_F(RewardsTest, SkippingLevelTwelveSavesThirteenAndReloadsOnIt) {
    SwipeManager* sm = build(12);
    ASSERT_TRUE(sm);
    runSeconds(1.2);
    ASSERT_TRUE(sm->inGameSkipLevelButton->activeSelf());
    press(sm->inGameSkipLevelButton);
    EXPECT_TRUE(waiting(sm->inGameSkipLevelButton));
    answer(kRewardSkipLevel, "succeeded");
    answer(kRewardSkipLevel, "success");
    // Checked without advancing the clock, so it proves that the payment is deferred and does not
    // happen inside the callback.
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 12);  // the reward comes 0.05 s later
    runSeconds(0.1);
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 13);
    // The skip reloads the scene, which replaces the manager. The wait therefore looks up the
    // instance anew on each try and the old sm is not used again.
    framesUntil(
        [] {
            return SwipeManager::instance && SwipeManager::instance.get() != nullptr &&
                   FindObjectOfType<GenerateLevel>() && FindObjectOfType<GenerateLevel>()->built &&
                   SwipeManager::instance->levelNum == 13;
        },
        600);
    EXPECT_EQ(SwipeManager::instance->levelNum, 13);
    EXPECT_EQ(SwipeManager::instance->levelText->text, "LEVEL  #  13");
}

TEST_F(RewardsTest, AVideoClosedEarlyPaysNothingAndGivesTheButtonBack) {
    SwipeManager* sm = build(12);
    runSeconds(1.2);
    press(sm->inGameSkipLevelButton);
    answer(kRewardSkipLevel, "succeeded");
    runSeconds(2.0);
    EXPECT_TRUE(waiting(sm->inGameSkipLevelButton));  // the clip is playing
    answer(kRewardSkipLevel, "fail");
    runSeconds(0.5);
    EXPECT_FALSE(waiting(sm->inGameSkipLevelButton));
    EXPECT_TRUE(sm->inGameSkipLevelButton->GetComponent<Button>()->interactable);
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 12);
    // Only the addresses are compared: the same manager still in place means that the scene was
    // not loaded again.
    EXPECT_EQ(SwipeManager::instance.get(), sm);  // no reload
}

TEST_F(RewardsTest, ARequestNobodyAnswersGivesTheButtonBackAfterItsTimeout) {
    SwipeManager* sm = build(12);
    runSeconds(1.2);
    press(sm->inGameSkipLevelButton);
    // No answer is sent. The two waits bracket the timeout: the button still waits at 3.5 s and
    // has been given back by 4.5 s.
    runSeconds(3.5);
    EXPECT_TRUE(waiting(sm->inGameSkipLevelButton));
    runSeconds(1.0);
    EXPECT_FALSE(waiting(sm->inGameSkipLevelButton));
}

TEST_F(RewardsTest, OfflineTheRewardButtonsDoNothing) {
    SwipeManager* sm = build(12);
    runSeconds(1.2);
    Platform::setOffline(true);
    // press() insists on an enabled button, so being offline does not disable this one; the click
    // itself is what leads to no request.
    press(sm->inGameSkipLevelButton);
    EXPECT_FALSE(waiting(sm->inGameSkipLevelButton));
}

TEST_F(RewardsTest, DoubleCoinsOnAnEightVehicleBoardAddsFourHundredOnce) {
    SwipeManager* sm = build(21);
    // The sums below depend on this count: eight vehicles earn 400, which is 50 each. Doubling
    // adds the same 400 again, so 500 becomes 900 and not 1000.
    ASSERT_EQ(ParkingJamLevel::instance->totalVehicles, 8);
    SaveData::Instance->Coins = 100;
    ParkingJamLevel::instance->vehiclesParked = 8;
    ParkingJamLevel::instance->CheckCompletionStatus();
    runSeconds(2.5);
    ASSERT_EQ(SaveData::Instance->Coins, 500);  // the regular reward
    ASSERT_TRUE(sm->complete2xBtn1 && sm->complete2xBtn1->gameObject()->activeInHierarchy());
    press(sm->complete2xBtn1->gameObject());
    answer(kRewardDoubleCoins, "succeeded");
    answer(kRewardDoubleCoins, "success");
    runSeconds(0.1);
    EXPECT_EQ(SaveData::Instance->Coins, 900);
    // The save holds the new total at once, while the label on the panel is given time to reach
    // it.
    runSeconds(5.5);
    EXPECT_EQ(sm->totalCoins->text, "900");
    EXPECT_FALSE(sm->complete2xBtn1->interactable);
}

TEST_F(RewardsTest, ExtraMovesOnABossBoardWithNoneLeftGiveFiveAndCloseThePanel) {
    SwipeManager* sm = build(33);
    ParkingJamLevel* level = ParkingJamLevel::instance.get();
    ASSERT_TRUE(level->isBossLevel);
    // With the count at zero the clearance check opens the revive panel with its extra-moves
    // button. Starting from zero also makes the paid amount readable directly as 5.
    level->totalMoves = 0;
    sm->MovesCheckOnClearance();
    ASSERT_TRUE(sm->revivePenal->activeSelf());
    ASSERT_TRUE(sm->reviveForMovesBtn->activeSelf());
    press(sm->reviveForMovesBtn);
    EXPECT_TRUE(waiting(sm->reviveForMovesBtn));
    answer(kRewardExtraMoves, "succeeded");
    answer(kRewardExtraMoves, "success");
    runSeconds(0.1);
    EXPECT_EQ(level->totalMoves, 5);
    EXPECT_EQ(sm->movesText->text, "5");
    EXPECT_FALSE(sm->revivePenal->activeSelf());
    EXPECT_FALSE(sm->reviveForMovesBtn->activeSelf());
}

TEST_F(RewardsTest, AReviveAfterAWaterCrashCountsTheVehicleOutAndPlayGoesOn) {
    SwipeManager* sm = build(waterCrash().level);
    ParkingJamLevel* level = ParkingJamLevel::instance.get();
    MovementScript* crashed = drown();
    ASSERT_TRUE(crashed);
    ASSERT_TRUE(sm->isRevive);
    ASSERT_TRUE(sm->revivePenal->activeSelf());
    EXPECT_EQ(sm->lastVehicle.get(), crashed->gameObject());
    ASSERT_TRUE(ReviveController::instance);
    press(sm->reviveToResetBtn);
    EXPECT_TRUE(waiting(sm->reviveToResetBtn));
    answer(kRewardRevive, "succeeded");
    // The clip runs longer than the three seconds after which a declined board fails, so a failure
    // timer still running behind the video would show up here.
    runSeconds(5.0);
    answer(kRewardRevive, "success");
    runSeconds(0.1);
    EXPECT_FALSE(sm->revivePenal->activeSelf());
    EXPECT_FALSE(sm->isRevive);
    EXPECT_FALSE(sm->reviveUsed);
    EXPECT_FALSE(level->flag);
    // With other vehicles left, the crashed one counts as parked instead of being put back, so the
    // counter reads 1 of the total.
    EXPECT_EQ(level->vehiclesParked, 1);
    EXPECT_EQ(level->counterText->text, "1/" + std::to_string(level->totalVehicles));
    const size_t before = static_cast<size_t>(level->totalVehicles);
    // The removed vehicle is given two frames to leave the container before the children are
    // counted.
    frames(2);
    EXPECT_EQ(vehicles().size(), before - 1);
    // Again longer than the three-second failure delay, to show that the revive left no failure
    // pending.
    runSeconds(4.0);
    EXPECT_FALSE(sm->levelFailed);
    EXPECT_FALSE(sm->failPanel->activeSelf());
}

TEST_F(RewardsTest, ASecondCrashOnTheBoardIsOfferedTheReviveAgain) {
    SwipeManager* sm = build(waterCrash().level);
    ASSERT_TRUE(drown());
    press(sm->reviveToResetBtn);
    answer(kRewardRevive, "success");
    runSeconds(0.1);
    ASSERT_FALSE(sm->revivePenal->activeSelf());
    // The next crash, as a vehicle reports it.
    sm->lastVehicle = vehicles().front()->gameObject();
    // The crash is reported by hand, with lastVehicle filled in first because the revive acts on
    // that vehicle. The first revive must not have used up the offer.
    ParkingJamLevel::instance->CheckFailStatus();
    EXPECT_TRUE(sm->revivePenal->activeSelf());
    EXPECT_TRUE(sm->isRevive);
    EXPECT_TRUE(sm->reviveToResetBtn->activeSelf());
    EXPECT_FALSE(sm->levelFailed);
}

TEST_F(RewardsTest, AReviveOnABossBoardWithNoMovesLeftOffersExtraMovesASecondLater) {
    SwipeManager* sm = build(33);
    ParkingJamLevel* level = ParkingJamLevel::instance.get();
    level->totalMoves = 0;
    sm->lastVehicle = vehicles().front()->gameObject();
    level->CheckFailStatus();
    ASSERT_TRUE(sm->isRevive);
    press(sm->reviveToResetBtn);
    answer(kRewardRevive, "success");
    // The panel has to be seen closed before it opens again. At 0.1 s the revive is done; by 1.1 s
    // the same panel is back, now with the extra-moves button in place of the revive button.
    runSeconds(0.1);
    EXPECT_FALSE(sm->revivePenal->activeSelf());
    runSeconds(1.0);
    EXPECT_TRUE(sm->revivePenal->activeSelf());
    EXPECT_TRUE(sm->reviveForMovesBtn->activeSelf());
    EXPECT_FALSE(sm->reviveToResetBtn->activeSelf());
}

TEST_F(RewardsTest, AReviveOfTheLastVehiclePutsItBackWhereItWasTouched) {
    SwipeManager* sm = build(waterCrash().level);
    ParkingJamLevel* level = ParkingJamLevel::instance.get();
    // Set before the crash so that the swiped vehicle is the last one. The revive then restores it
    // to the board, where with others remaining it would count it out.
    level->vehiclesParked = level->totalVehicles - 1;  // as if the others had left
    MovementScript* crashed = drown();
    ASSERT_TRUE(crashed && sm->isRevive);
    // A copy taken before the revive, so the comparison below does not depend on what the revive
    // does to the field.
    const glm::vec3 touched = crashed->reSpawnPos;
    // lastWalker holds what the vehicle ran into, here the water. The revive switches that object
    // off, and the vehicle becomes draggable again.
    GameObject* water = sm->lastWalker.get();
    ASSERT_TRUE(water && water->CompareTag("stream"));
    press(sm->reviveToResetBtn);
    answer(kRewardRevive, "success");
    runSeconds(0.1);
    EXPECT_FALSE(sm->isRevive);
    EXPECT_TRUE(crashed->CompareTag("Draggable"));
    EXPECT_EQ(crashed->transform()->localPosition(), touched);
    EXPECT_FALSE(water->activeSelf());
    EXPECT_FALSE(sm->lastVehicle);
}

TEST_F(RewardsTest, AReviveVideoClosedEarlyLeavesThePanelWithItsButtonsUsable) {
    SwipeManager* sm = build(waterCrash().level);
    ASSERT_TRUE(drown());
    press(sm->reviveToResetBtn);
    answer(kRewardRevive, "succeeded");
    answer(kRewardRevive, "fail");
    // Closing the video early must not count as a decline: four seconds is past the three-second
    // failure delay and the board is still open.
    runSeconds(4.0);
    EXPECT_TRUE(sm->revivePenal->activeSelf());
    EXPECT_TRUE(sm->isRevive);
    EXPECT_FALSE(sm->levelFailed);
    EXPECT_TRUE(sm->reviveToResetBtn->activeSelf());
    EXPECT_TRUE(sm->reviveToResetBtn->GetComponent<Button>()->interactable);
    EXPECT_TRUE(revivePanelButton("NoThanksButton")->interactable);
    // A second try that pays revives.
    press(sm->reviveToResetBtn);
    answer(kRewardRevive, "success");
    runSeconds(0.1);
    EXPECT_FALSE(sm->isRevive);
}

TEST_F(RewardsTest, OfflineTheCrashPanelSaysSoAndTheBoardFailsThreeSecondsLater) {
    SwipeManager* sm = build(waterCrash().level);
    // Offline before the crash, so the panel opens with its message showing and both buttons
    // visible but disabled.
    Platform::setOffline(true);
    ASSERT_TRUE(drown());
    ASSERT_TRUE(sm->revivePenal->activeSelf());
    Text* toast = ReviveController::instance->toastMsg.get();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->gameObject()->activeSelf());
    EXPECT_EQ(toast->text, "Internet not available at the moment");
    EXPECT_FALSE(sm->reviveToResetBtn->GetComponent<Button>()->interactable);
    EXPECT_FALSE(revivePanelButton("NoThanksButton")->interactable);
    // The waits of 2.9 s and 0.2 s bracket the three-second delay: not failed at 2.9, failed at
    // 3.1. The fail panel follows about a second after that.
    runSeconds(2.9);
    EXPECT_FALSE(sm->levelFailed);
    runSeconds(0.2);
    EXPECT_TRUE(sm->levelFailed);
    EXPECT_FALSE(sm->revivePenal->activeSelf());
    runSeconds(1.1);
    EXPECT_TRUE(sm->failPanel->activeSelf());
}

TEST_F(RewardsTest, ReviveTappedAfterTheNetworkWentSaysSoAndFailsThreeSecondsLater) {
    SwipeManager* sm = build(waterCrash().level);
    ASSERT_TRUE(drown());
    // Here the network goes after the panel has opened with working buttons. The tap finds out,
    // and the buttons are hidden, not just disabled.
    Platform::setOffline(true);
    press(sm->reviveToResetBtn);
    EXPECT_EQ(ReviveController::instance->toastMsg->text, "Internet not available at the moment");
    EXPECT_FALSE(sm->reviveToResetBtn->activeSelf());
    EXPECT_FALSE(revivePanelButton("NoThanksButton")->gameObject()->activeSelf());
    runSeconds(2.9);
    EXPECT_FALSE(sm->levelFailed);
    runSeconds(0.2);
    EXPECT_TRUE(sm->levelFailed);
}

TEST_F(RewardsTest, NoThanksEndsTheBoardThreeSecondsLater) {
    SwipeManager* sm = build(waterCrash().level);
    ASSERT_TRUE(drown());
    Button* no = revivePanelButton("NoThanksButton");
    no->Click();
    EXPECT_FALSE(sm->reviveToResetBtn->activeSelf());
    EXPECT_FALSE(no->gameObject()->activeSelf());
    runSeconds(2.9);
    EXPECT_FALSE(sm->levelFailed);
    runSeconds(0.2);
    EXPECT_TRUE(sm->levelFailed);
    // A revive video that pays after the decline changes nothing.
    answer(kRewardRevive, "success");
    // Long enough for a late revive to take effect and for the fail panel to open. isRevive still
    // being set shows that the revive did not run.
    runSeconds(1.2);
    EXPECT_TRUE(sm->failPanel->activeSelf());
    EXPECT_TRUE(sm->isRevive);
}

TEST_F(RewardsTest, TheWinsBonusCountdownCountsFromThreeAndNoThanksGoesToTheCompletionPanel) {
    SwipeManager* sm = winWithCountdown();
    // The countdown opens two seconds after the win; the extra 0.05 s steps past that edge, so one
    // second later the label is safely inside 02.
    runSeconds(2.05);
    ASSERT_TRUE(sm->CountdownForRewardedInterAd->activeSelf());
    EXPECT_FALSE(sm->completePanel->activeSelf());
    EXPECT_EQ(sm->CountdownText->text, "03");
    runSeconds(1.0);
    EXPECT_EQ(sm->CountdownText->text, "02");
    panelButton(sm->CountdownForRewardedInterAd, "NoThanksButton")->Click();
    EXPECT_FALSE(sm->CountdownForRewardedInterAd->activeSelf());
    EXPECT_TRUE(sm->completePanel->activeSelf());
    // Declining the bonus costs only the bonus: the regular 400 is still added to the 100.
    EXPECT_EQ(SaveData::Instance->Coins, 500);
    runSeconds(5.0);  // the count does not go on behind the panel
    EXPECT_EQ(sm->CountdownText->text, "02");
}

TEST_F(RewardsTest, TheBonusVideoWatchedToItsEndDoublesTheCoinsAfterContinue) {
    SwipeManager* sm = winWithCountdown();
    // Two seconds to the countdown, then four one-second steps and 0.1 s of slack. The count asks
    // for the video itself, so no button is pressed before the answers.
    runSeconds(2.0 + 4.1);  // 03, 02, 01, 00, then the video
    EXPECT_FALSE(sm->CountdownForRewardedInterAd->activeSelf());
    answer(kRewardDoubleCoins, "succeeded");
    answer(kRewardDoubleCoins, "success");
    ASSERT_TRUE(sm->rewardedInterSuccessPopUp->activeSelf());
    EXPECT_FALSE(sm->completePanel->activeSelf());
    panelButton(sm->rewardedInterSuccessPopUp, "ContinueButton")->Click();
    EXPECT_FALSE(sm->rewardedInterSuccessPopUp->activeSelf());
    // The completion panel follows Continue after about half a second: closed at 0.4 s, open at
    // 0.6 s.
    runSeconds(0.4);
    EXPECT_FALSE(sm->completePanel->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(sm->completePanel->activeSelf());
    EXPECT_EQ(SaveData::Instance->Coins, 900);
    EXPECT_FALSE(sm->complete2xBtn1->interactable);
}

TEST_F(RewardsTest, ABonusVideoThatCannotPlayLeadsStraightToTheCompletionPanel) {
    SwipeManager* sm = winWithCountdown();
    runSeconds(2.0 + 4.1);
    // The failure arrives without a start before it and the panel is open in the same call, with
    // no popup or delay. The double-coins button stays enabled because nothing was doubled.
    answer(kRewardDoubleCoins, "fail");
    EXPECT_TRUE(sm->completePanel->activeSelf());
    EXPECT_EQ(SaveData::Instance->Coins, 500);
    EXPECT_TRUE(sm->complete2xBtn1->interactable);
}

TEST_F(RewardsTest, WithoutTheSettingTheWinGoesStraightToTheCompletionPanel) {
    SwipeManager* sm = build(21);
    ParkingJamLevel::instance->vehiclesParked = ParkingJamLevel::instance->totalVehicles;
    ParkingJamLevel::instance->CheckCompletionStatus();
    runSeconds(2.05);
    EXPECT_FALSE(sm->CountdownForRewardedInterAd->activeSelf());
    EXPECT_TRUE(sm->completePanel->activeSelf());
}

// The completion panel has a way home, and Escape there goes on to the next board as NEXT does.
TEST_F(RewardsTest, TheCompletionPanelHasHomeAndEscapeIsNext) {
    SwipeManager* sm = build(21);
    ParkingJamLevel::instance->vehiclesParked = ParkingJamLevel::instance->totalVehicles;
    ParkingJamLevel::instance->CheckCompletionStatus();
    runSeconds(2.05);
    ASSERT_TRUE(sm->completePanel->activeSelf());
    Transform* home = sm->completePanel->transform()->Find("Card")->Find("LevelCompleteBtns")->Find("HomeButton");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->gameObject()->activeInHierarchy());
    // The Ref turns empty once its object is destroyed, which is how the test tells a reloaded
    // scene from the old one, as both have the same name.
    Ref<SwipeManager> before = sm;
    Input::keyDown(Key::Escape);
    frames(2);
    // Two frames after the key the reload may be still pending or already done, and either is
    // accepted.
    EXPECT_TRUE(SceneManager::switchPending() || SceneManager::activeSceneName() == "ParkingJam");
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 22);  // the won board moved the progress on
    runSeconds(1.0);
    EXPECT_EQ(SceneManager::activeSceneName(), "ParkingJam");
    EXPECT_FALSE(before);  // a fresh board: NEXT reloaded the scene
    EXPECT_TRUE(SwipeManager::instance);
}

// Walks pointers to the Refs and skips empty ones, so a panel that the board did not create counts
// as not showing.
bool anyTutorialShowing(SwipeManager* sm) {
    for (const Ref<GameObject>* p : {&sm->barrierTutorialPanel, &sm->characterTutorialPanel,
                                     &sm->hammerTutorialPanel, &sm->crusherTutorialPanel})
        if (*p && (*p)->activeSelf()) return true;
    return false;
}

TEST_F(RewardsTest, LevelTwentySixIntroducesItsPedestrianFirstAndTheTutorialFollowsTheClose) {
    // The session is started here, ahead of build(), because the two save fields below must be in
    // place before the board loads.
    EnsureSessionInitialized();
    SaveData::Instance->BarrierPowerUpTutorial = true;  // the barrier is known: the freeze is next
    SaveData::Instance->CharacterPowerUps = 1;
    SwipeManager* sm = build(26);
    ASSERT_TRUE(sm->grannyPanel->activeSelf());
    EXPECT_EQ(sm->grannyText->text, sm->grannyTextArr.at(1));
    // Exactly one picture may show, the one at the same index as the text, so each of the others
    // is checked to be off.
    for (size_t k = 0; k < sm->grannySpritesArr.size(); ++k)
        EXPECT_EQ(sm->grannySpritesArr[k]->activeSelf(), k == 1);
    // A second of waiting proves that the tutorial is held back by the open panel and is not
    // merely late.
    runSeconds(1.0);
    EXPECT_FALSE(anyTutorialShowing(sm));
    sm->grannyPanel->transform()->Find("Close")->gameObject()->GetComponent<Button>()->Click();
    EXPECT_FALSE(sm->grannyPanel->activeSelf());
    EXPECT_TRUE(sm->swipingEnabled);
    EXPECT_TRUE(sm->characterTutorialPanel->activeSelf());
}

TEST_F(RewardsTest, BossLevelThirtyThreeShowsItsPopupFirstAndSwipesStartWhenItIsClosed) {
    // Passing false keeps the popup that build() would otherwise close.
    SwipeManager* sm = build(33, false);
    ASSERT_TRUE(sm->bossLevelPopup->activeSelf());
    EXPECT_FALSE(sm->swipingEnabled);
    EXPECT_FALSE(sm->grannyPanel->activeSelf());
    runSeconds(1.0);
    EXPECT_FALSE(anyTutorialShowing(sm));
    sm->CheckOnPopUpClosed(sm->bossLevelPopup.get());
    EXPECT_TRUE(sm->swipingEnabled);
    EXPECT_FALSE(sm->bossLevelPopup->activeSelf());
}

TEST_F(RewardsTest, ThePowerUpPanelsVideoPaysOneUnitAndClosesThePanel) {
    SwipeManager* sm = build(25);
    const int before = SaveData::Instance->HammerPowerUps;
    // The ID selects which power-up the shared panel's video pays, so it is set before the
    // request. The panel is activated too, since press() rejects a button under an inactive
    // parent.
    sm->powerUpID = 3;  // the hammer, as its empty button opens the panel
    sm->rewardedPanelForPowerUps->SetActive(true);
    Ref<GameObject> video =
        sm->rewardedPanelForPowerUps->transform()->Find("Card")->Find("VideoButton")->gameObject();
    press(video);
    EXPECT_TRUE(waiting(video));
    answer(kRewardPowerUps, "succeeded");
    answer(kRewardPowerUps, "success");
    runSeconds(0.1);
    EXPECT_EQ(SaveData::Instance->HammerPowerUps, before + 1);
    EXPECT_EQ(sm->hammerCount->text, std::to_string(before + 1));
    EXPECT_FALSE(sm->rewardedPanelForPowerUps->activeSelf());
}

}  // namespace
}  // namespace cs
