// The hexa scene frame by frame: taps through the node colliders, facing and link priority, input
// off during a move, the goal test, the tutorial's steps, level unlocking and the last level, the
// 250-coin reward, and rewards 4 and 5 arriving through the ads facade.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/GSF_SaveLoad.h"
#include "core/PlayerPrefHandler.h"
#include "core/SaveData.h"
#include "engine/Audio.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Render.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/UISystem.h"
#include "hexa/HPTutorial.h"
#include "hexa/HexaFixtures.h"
#include "hexa/HexaMode.h"
#include "hexa/HexaParkingLevel.h"
#include "hexa/HexaParkingManager.h"
#include "hexa/HexaProgress.h"
#include "hexa/LevelsLocking.h"
#include "hexa/Node.h"
#include "scenes/HexaParkingScene.h"
#include "services/GSF_AdsManager.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Drives the hexa scene through real scene loads, screen taps and simulated frames, then reads the
// result from nodes, colliders, panels, prefs and the save file. A test that plays a level first
// calls start(), which installs hand-made records and the level prefs before the scene loads, and
// then moves cars with tapNode or playTap. The manager is reached through a static instance that
// each load replaces, so mgr() and node() look it up afresh. Content and ad reward handlers also
// outlive a scene, which is why the fixture clears them around each test.
class HexaFlow : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
        // Handlers are cleared both before and after a test, so a reward sent here is answered
        // only by handlers registered during this test.
        GSF_AdsManager::ClearRewardHandlers();
        registerHexaParkingScene();
        // An empty scene is enough, since the Home button test only reads the active scene's name.
        SceneManager::Register("MainMenu", [](Scene&) {});
    }
    void TearDown() override {
        resetHexaContent();
        GSF_AdsManager::ClearRewardHandlers();
        EngineFixture::TearDown();
    }
    void start(std::vector<hexa::LevelRecord> levels, int current = 1, int unlocked = 1) {
        // Content and both prefs must be in place before the load, because the manager picks its
        // level from them while the scene comes up. The current level may lie beyond the pack, as
        // 15 does with 12 levels further down.
        setHexaContent(std::move(levels));
        PlayerPrefHandler::CurrentLevelIndex(current);
        PlayerPrefHandler::UnlockedLevels(unlocked);
        SceneManager::LoadSceneNow("HPGamePlay");
        frames(3);
        // A failed ASSERT in a helper ends only the helper, not the test that called it, so a test
        // would carry on with a null manager.
        ASSERT_TRUE(mgr());
    }
    static HexaParkingManager* mgr() { return HexaParkingManager::Instance.get(); }
    static Node* node(int i) {
        HexaParkingLevel* lvl = mgr()->activeLevel();
        // Relies on the container's children standing in record order, so index i here is the same
        // index that links, vehicles and tutorial steps use.
        return lvl->NodesContainer->transform()->GetChild(i)->gameObject()->GetComponent<Node>();
    }
    static std::string vehicleOn(int i) {
        // A free node holds a null reference, so it is checked before the component is fetched.
        GameObject* car = node(i)->vehicle.get();
        return car ? car->GetComponent<VehicleProp>()->vehicleID : "";
    }
    void tapNode(int i) {
        // Projects a point 0.4 above the node's origin to the screen, so the tap has to travel
        // through the camera and the colliders as a player's would. The cast to vec2 drops the
        // depth.
        const glm::vec3 p =
            Camera::main()->WorldToScreenPoint(node(i)->transform()->position() + glm::vec3(0, 0.4f, 0));
        tap(glm::vec2(p));
    }
    // Taps and runs until the move has settled and input is back (or the win has begun).
    void playTap(int i) {
        // The move count rises when the car arrives, not when the node is tapped, so waiting for
        // it works for roads of different lengths. The 0.35 s afterwards outlasts the quarter
        // second before input returns. Use this only for taps that should move a car: a blocked or
        // empty node never raises the count and fails after 600 frames.
        const int before = mgr()->noOfMoves;
        tapNode(i);
        ASSERT_GT(framesUntil([&] { return mgr()->noOfMoves > before; }, 600), 0) << "node " << i;
        runSeconds(0.35);
    }
    static int savedCoins() {
        std::ifstream in(GSF_SaveLoad::GetSavePath());
        // With exceptions off, a missing or damaged file gives a discarded value that is not an
        // object, so the result is -1 and not a throw.
        const auto j = nlohmann::json::parse(in, nullptr, false);
        return j.is_object() && j.contains("Coins") ? j["Coins"].get<int>() : -1;
    }
    static bool colliderOn(int i) { return node(i)->tapCollider()->enabled(); }
};

// Both neighbours are free, so link order alone decides. With left first, red turns to 270 degrees
// towards x = -4, parks on its own goal and finishes the level. With right first, it turns to 90
// degrees towards x = 4 and the level stays open.
TEST_F(HexaFlow, VehicleFacesAndTakesTheFirstFreeLink) {
    for (bool leftFirst : {true, false}) {
        start({test::forkLevel(leftFirst)});
        runSeconds(0.3);  // the 0.2 s turn
        const float yaw = node(0)->vehicle->transform()->eulerAngles().y;
        EXPECT_NEAR(yaw, leftFirst ? 270.0f : 90.0f, 1.0f);
        // The target is already chosen before the tap; the tap only sends the car there.
        EXPECT_EQ(node(0)->availableNode.node.get(), node(leftFirst ? 1 : 2));
        playTap(0);
        EXPECT_EQ(vehicleOn(leftFirst ? 1 : 2), "red");
        EXPECT_EQ(vehicleOn(0), "");
        EXPECT_EQ(mgr()->completing(), leftFirst);
    }
}

TEST_F(HexaFlow, RoadOfLengthFourTakesOneSecondAndInputReturnsAQuarterSecondAfter) {
    start({test::forkLevel(true)});
    tapNode(0);  // two frames: the tap lands on the first, the tween starts moving on the next
    EXPECT_TRUE(node(0)->driving());
    // Input goes off for all the nodes, not just the two at the ends of the road.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(colliderOn(i));
    runSeconds(0.9);
    // Together with the 30-frame limit below, this brackets the arrival: not yet at 0.9 s, but
    // soon after.
    EXPECT_EQ(mgr()->noOfMoves, 0);
    const int arrived = framesUntil([] { return mgr()->noOfMoves == 1; }, 30);
    ASSERT_GT(arrived, 0);
    // Arrival alone does not bring input back. The delay itself is measured in the next test,
    // where the move does not solve the level.
    EXPECT_FALSE(colliderOn(0));
    // This move solves the level: input stays off for good.
    runSeconds(0.4);
    EXPECT_TRUE(mgr()->completing());
    EXPECT_FALSE(colliderOn(0));
}

TEST_F(HexaFlow, BoxedInNodeIgnoresTapsAndInputComesBackAfterANonSolvingMove) {
    start({test::chainLevel()});
    tapNode(0);  // red's only neighbour holds blue
    runSeconds(0.5);
    EXPECT_EQ(mgr()->noOfMoves, 0);
    EXPECT_EQ(vehicleOn(0), "red");
    EXPECT_TRUE(colliderOn(0));
    // Blue lists node 0 first, but red stands there, so blue takes its second link to node 2.
    tapNode(1);
    ASSERT_GT(framesUntil([] { return mgr()->noOfMoves == 1; }, 120), 0);
    // 0.2 s after arrival is still inside the quarter-second wait, and the further 0.1 s below is
    // past it.
    runSeconds(0.2);
    EXPECT_FALSE(colliderOn(0));
    runSeconds(0.1);
    EXPECT_TRUE(colliderOn(0));
    tapNode(1);  // tapping the now empty node does nothing
    runSeconds(0.2);
    EXPECT_EQ(mgr()->noOfMoves, 1);
    // Node 1 is free by now, so red can drive onto its goal while blue already stands on node 2
    // and node 0 is left empty.
    playTap(0);
    EXPECT_TRUE(mgr()->completing());
}

TEST_F(HexaFlow, NotSolvedWhileAnEmptyGoalHoldsAVehicle) {
    start({test::chainLevel()});
    // Every named node holds its own vehicle, but the "empty" node holds a stranger.
    GameObject* stranger = GameObject::Create("Stranger");
    stranger->AddComponent<VehicleProp>()->vehicleID = "green";
    // Both references are copied first, because the assignments below overwrite the fields they
    // come from.
    Ref<GameObject> red = node(0)->vehicle, blue = node(1)->vehicle;
    node(1)->vehicle = red;
    node(2)->vehicle = blue;
    node(0)->vehicle = stranger;
    EXPECT_FALSE(mgr()->CheckCompletionStatus());
    // Taking the stranger away is the only change, so the refusal above came from the occupied
    // empty goal and nothing else.
    node(0)->vehicle.reset();
    EXPECT_TRUE(mgr()->CheckCompletionStatus());
    // Now the empty goal is free but red and blue stand on each other's goals, which must not
    // count as solved either.
    node(1)->vehicle = blue;
    node(2)->vehicle = red;
    EXPECT_FALSE(mgr()->CheckCompletionStatus());
}

TEST_F(HexaFlow, TutorialOpensOnlyTheCurrentStepsNode) {
    // Red and blue swap places around a triangle of roads: three steps, every node listed.
    hexa::LevelRecord rec =
        test::makeHexaLevel(1, {{"blue", 0, 0, {1, 2}}, {"empty", 3, 3, {0, 2}}, {"red", 6, 0, {0, 1}}},
                            {{"red", 0}, {"blue", 2}}, 3);
    // Steps are node indices. Tapping 0 sends red to node 1, its first link. Tapping 2 sends blue
    // to node 0, now free. Tapping 1 finds node 0 taken and sends red on to node 2, so both cars
    // are home after three taps.
    rec.tutorial = {0, 2, 1};
    start({rec});
    ASSERT_TRUE(HPTutorial::instance);
    const std::vector<int> steps = rec.tutorial;
    for (size_t s = 0; s < steps.size(); ++s) {
        // Runs before each tap, so from the second step on it also shows that a finished move
        // gives input back to the next step's node only.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(colliderOn(i), i == steps[s]) << "step " << s << " node " << i;
        EXPECT_TRUE(HPTutorial::instance->handPointers[s]->activeSelf());
        playTap(steps[s]);
    }
    EXPECT_TRUE(mgr()->completing());
    EXPECT_EQ(mgr()->noOfMoves, 3);
}

TEST_F(HexaFlow, CompletionUnlocksTheNextLevelOnlyFromTheFrontier) {
    struct Case {
        int level, unlockedBefore, unlockedAfter;
    };
    // Level 3 with 3 unlocked is the frontier, so winning it opens 4. Level 2 with 3 unlocked is a
    // replay, and the unlocked count must neither rise nor fall back.
    for (const Case c : {Case{3, 3, 4}, Case{2, 3, 3}}) {
        std::vector<hexa::LevelRecord> pack;
        for (int l = 1; l <= 4; ++l) pack.push_back(test::forkLevel(true, l));
        start(pack, c.level, c.unlockedBefore);
        playTap(0);
        // Gives the win sequence time to open its panel before the labels are read.
        runSeconds(2.0);
        EXPECT_TRUE(mgr()->screens().completePanel->activeSelf());
        EXPECT_EQ(PlayerPrefHandler::UnlockedLevels(), c.unlockedAfter) << "level " << c.level;
        EXPECT_EQ(mgr()->screens().completePanelLabel->text, "LEVEL COMPLETED");
        EXPECT_EQ(mgr()->screens().movesText->text, "COMPLETED IN 1 MOVES");
    }
}

TEST_F(HexaFlow, LevelIndexBeyondTheLastPlaysTheLastAndWrapsToOne) {
    std::vector<hexa::LevelRecord> pack;
    for (int l = 1; l <= 12; ++l) pack.push_back(test::forkLevel(true, l));
    // The saved index 15 is past the 12 levels, so the last one is played. There is no level after
    // it, so the skip button is hidden and the unlocked count stays at 12 after the win.
    start(pack, 15, 12);
    EXPECT_EQ(mgr()->levelNum, 12);
    EXPECT_FALSE(mgr()->screens().skipLvlBtn->activeSelf());
    playTap(0);
    runSeconds(2.0);
    EXPECT_EQ(mgr()->screens().completePanelLabel->text, "GAME COMPLETED");
    EXPECT_TRUE(mgr()->screens().gameCompleteBtns->activeSelf());
    EXPECT_FALSE(mgr()->screens().levelCompleteBtns->activeSelf());
    EXPECT_EQ(PlayerPrefHandler::UnlockedLevels(), 12);
    mgr()->NextLevel();
    frames(3);
    EXPECT_EQ(PlayerPrefHandler::CurrentLevelIndex(), 1);
    EXPECT_EQ(mgr()->levelNum, 1);
}

TEST_F(HexaFlow, WinPaysAndSavesCoinsCountsTheLabelAndGivesStars) {
    start({test::forkLevel(true)});
    // The payout is measured against the balance before the win, so the test does not depend on
    // how many coins the save starts with.
    const int before = SaveData::Instance->Coins;
    playTap(0);
    ASSERT_GT(framesUntil([] { return mgr()->screens().completePanel->activeSelf(); }, 200), 0);
    // The full 250 is in the balance as soon as the panel shows; the label only catches up with it
    // afterwards.
    EXPECT_EQ(SaveData::Instance->Coins, before + 250);
    // The reward label counts 0, 5, 10, ... one step per 0.1 s of real time.
    std::vector<std::string> seen;
    // Stores a text only when it differs from the last one, so the result is the order of values
    // and not the frames each one lasted. The 400 frames stop a stuck label from hanging the test.
    for (int f = 0; f < 400 && seen.size() < 6; ++f) {
        if (seen.empty() || seen.back() != mgr()->screens().scoreText->text)
            seen.push_back(mgr()->screens().scoreText->text);
        frames(1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "5", "10", "15", "20", "25"}));
    EXPECT_EQ(hexaStars(1), 3);
    EXPECT_EQ(mgr()->screens().movesText->text, "COMPLETED IN 1 MOVES");
    EXPECT_EQ(mgr()->screens().bestText->text, "your best: 1 \u00B7 par: 1");
    // Read from the file on disk, so it shows that the win was saved and not just added in memory.
    EXPECT_EQ(savedCoins(), before + 250);
}

TEST_F(HexaFlow, StarsLeaveRoomForATapAndItsUndo) {
    struct Case {
        int taps, optimal, stars;
    };
    // The cases sit on both sides of each limit. With a par of 10, three stars last to 12 taps,
    // two to 20, and 21 gives one. With a par of 2, four taps is both two over par and twice par,
    // so no tap count gives two stars and 5 falls straight to one. An optimum of -1, the fixture's
    // default, gives one star.
    for (const Case c :
         {Case{2, 2, 3}, Case{4, 2, 3}, Case{5, 2, 1}, Case{10, 10, 3}, Case{12, 10, 3}, Case{13, 10, 2},
          Case{20, 10, 2}, Case{21, 10, 1}, Case{3, 1, 3}, Case{4, 1, 1}, Case{7, -1, 1}})
        EXPECT_EQ(starsForTaps(c.taps, c.optimal), c.stars) << c.taps << "/" << c.optimal;
}

TEST_F(HexaFlow, AWrongTapAndItsUndoStillWinThreeStarsAndTheBestKeepsTheFewestTaps) {
    start({test::chainLevel()});
    // The chain's par is 2, and two spare taps still earn three stars, hence 4.
    EXPECT_EQ(mgr()->screens().targetText->text, "up to 4 taps");
    EXPECT_TRUE(mgr()->screens().targetChip->activeSelf());
    // Blue forwards, blue back (the undo), blue forwards again, then red home: 4 taps for a par of 2.
    for (int n : {1, 2, 1, 0}) playTap(n);
    ASSERT_GT(framesUntil([] { return mgr()->screens().completePanel->activeSelf(); }, 200), 0);
    EXPECT_EQ(mgr()->screens().movesText->text, "COMPLETED IN 4 MOVES");
    EXPECT_EQ(mgr()->screens().bestText->text, "your best: 4 \u00B7 par: 2");
    EXPECT_EQ(hexaStars(1), 3);
    EXPECT_EQ(hexaBestTaps(1), 4);

    // Stars and best taps must survive the restart, since the plays below are compared with what
    // this first one left.
    mgr()->RestartLevel();
    frames(3);
    for (int n : {1, 0}) playTap(n);
    ASSERT_GT(framesUntil([] { return mgr()->screens().completePanel->activeSelf(); }, 200), 0);
    EXPECT_EQ(mgr()->screens().bestText->text, "your best: 2 \u00B7 par: 2");
    mgr()->RestartLevel();
    frames(3);
    // Blue goes out and back twice before the solution, which makes 6 taps. That is more than
    // twice the par of 2 and worth one star by itself, so a plain overwrite would show up below.
    for (int n : {1, 2, 1, 2, 1, 0}) playTap(n);
    ASSERT_GT(framesUntil([] { return mgr()->screens().completePanel->activeSelf(); }, 200), 0);
    // A worse play shows the best kept, and never lowers the stars already won.
    EXPECT_EQ(mgr()->screens().bestText->text, "your best: 2 \u00B7 par: 2");
    EXPECT_EQ(hexaBestTaps(1), 2);
    EXPECT_EQ(hexaStars(1), 3);
}

TEST_F(HexaFlow, StarsWonBeforeTheBestTapsWereKeptStayReadable) {
    // A player's progress from before: stars stored, no best taps.
    PlayerPrefs::SetInt("HexaStars1", 2);
    EXPECT_EQ(hexaStars(1), 2);
    // Zero means that no best has been kept yet.
    EXPECT_EQ(hexaBestTaps(1), 0);
    recordHexaStars(1, 1);
    EXPECT_EQ(hexaStars(1), 2);
    // The call returns the best after recording. The first 9 is stored although the old value
    // reads 0, so 0 is not taken for a record to beat, and the later 11 leaves the 9 in place.
    EXPECT_EQ(recordHexaBestTaps(1, 9), 9);
    EXPECT_EQ(recordHexaBestTaps(1, 11), 9);
}

TEST_F(HexaFlow, ABlockedCarShakesAndBumpsAndNothingElseChanges) {
    start({test::chainLevel()});
    runSeconds(0.3);
    const NullAudioBackend* audio = Audio::nullBackend();
    ASSERT_TRUE(audio);
    Transform* car = node(0)->vehicle->transform();
    // The shake moves only this child along its local x. The car's own transform must stay still,
    // so the two are watched separately.
    Transform* body = car->GetChild(0);
    const glm::vec3 carAt = car->position();
    const glm::quat carTurn = car->rotation();
    // The record outlives a test; count from here.
    const int bumps = audio->count("bump"), engines = audio->count("engine");
    tapNode(0);  // red's only neighbour holds blue
    EXPECT_EQ(audio->count("bump"), bumps + 1);
    EXPECT_EQ(audio->count("engine"), engines);
    float widest = 0.0f;
    // Keeps the widest offset because a single frame could catch the body passing through the
    // middle. The 30 frames also outlast the shake, so the body must be back at exactly zero when
    // the loop ends.
    for (int f = 0; f < 30; ++f) {
        widest = std::max(widest, std::abs(body->localPosition.x));
        frames(1);
    }
    EXPECT_GT(widest, 0.05f);
    EXPECT_EQ(body->localPosition, glm::vec3(0.0f));
    EXPECT_EQ(car->position(), carAt);
    EXPECT_EQ(car->rotation(), carTurn);
    EXPECT_EQ(mgr()->noOfMoves, 0);
    EXPECT_EQ(vehicleOn(0), "red");
    EXPECT_EQ(vehicleOn(1), "blue");
    EXPECT_FALSE(node(0)->driving());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(colliderOn(i)) << i;
    EXPECT_TRUE(mgr()->tappingEnabled);
    // Tapped again mid-shake, it starts over from the middle rather than drifting off.
    tapNode(0);
    frames(2);
    tapNode(0);
    runSeconds(0.5);
    // One bump from the first tap and one from each of the two later ones: a tap during a shake
    // still counts.
    EXPECT_EQ(audio->count("bump"), bumps + 3);
    EXPECT_EQ(body->localPosition, glm::vec3(0.0f));
    // An empty spot holds no car to bump.
    playTap(1);
    tapNode(1);
    runSeconds(0.3);
    EXPECT_EQ(audio->count("bump"), bumps + 3);
    playTap(0);
    EXPECT_TRUE(mgr()->completing());
}

TEST_F(HexaFlow, DoubleRewardThroughTheFacadePaysOnceAndSaves) {
    start({test::forkLevel(true)});
    playTap(0);
    runSeconds(2.0);
    // Read after the win has paid its own 250, so only the doubled reward can change the balance
    // from here on.
    const int coins = SaveData::Instance->Coins;
    // The reward code is the right one but the status is a failure, so the handler must pay
    // nothing.
    GSF_AdsManager::EarnExtraCoins("fail", "gained", kRewardHexaDouble);
    runSeconds(0.2);
    EXPECT_EQ(SaveData::Instance->Coins, coins);
    GSF_AdsManager::EarnExtraCoins("success", "gained", kRewardHexaDouble);
    runSeconds(0.05);
    EXPECT_EQ(SaveData::Instance->Coins, coins);  // 0.1 s later, not at once
    runSeconds(0.1);
    EXPECT_EQ(SaveData::Instance->Coins, coins + 250);
    EXPECT_FALSE(mgr()->screens().doubleRewardButton->interactable);
    EXPECT_EQ(savedCoins(), coins + 250);
}

TEST_F(HexaFlow, SkipRewardThroughTheFacadeMovesOnAndUnlocks) {
    std::vector<hexa::LevelRecord> pack;
    for (int l = 1; l <= 3; ++l) pack.push_back(test::forkLevel(true, l));
    start(pack, 2, 2);
    // Counting scene builds shows that one reward causes exactly one load; an index of 3 alone
    // would not reveal a second.
    const int builds = SceneManager::buildCount("HPGamePlay");
    GSF_AdsManager::EarnExtraCoins("success", "gained", kRewardHexaSkip);
    runSeconds(0.2);
    EXPECT_EQ(SceneManager::buildCount("HPGamePlay"), builds + 1);
    EXPECT_EQ(PlayerPrefHandler::UnlockedLevels(), 3);
    EXPECT_EQ(PlayerPrefHandler::CurrentLevelIndex(), 3);
    EXPECT_EQ(mgr()->levelNum, 3);
    // The old scene's handler went with it; the new controller registered its own.
    GSF_AdsManager::EarnExtraCoins("success", "gained", kRewardHexaSkip);
    runSeconds(0.2);
    // The saved index may run past the three levels of the pack; as with 15 of 12 above, the cap
    // comes when a level is loaded.
    EXPECT_EQ(PlayerPrefHandler::CurrentLevelIndex(), 4);
}

TEST_F(HexaFlow, PauseFreezesAMoveAndResumeFinishesIt) {
    start({test::chainLevel()});
    tapNode(1);
    // Long enough for the car to be under way, but well short of its arrival.
    runSeconds(0.2);
    mgr()->PauseLevel();
    EXPECT_TRUE(mgr()->screens().pausePanel->activeSelf());
    EXPECT_EQ(Time::timeScale, 0.0f);
    const glm::vec3 frozen = node(1)->vehicle->transform()->position();
    // Without the pause, two seconds would easily finish this 3-unit road, so an unchanged
    // position proves that the move follows scaled time.
    runSeconds(2.0);
    EXPECT_EQ(node(1)->vehicle->transform()->position(), frozen);
    EXPECT_EQ(mgr()->noOfMoves, 0);
    mgr()->ResumeLevel();
    EXPECT_FALSE(mgr()->screens().pausePanel->activeSelf());
    ASSERT_GT(framesUntil([] { return mgr()->noOfMoves == 1; }, 120), 0);
    EXPECT_EQ(vehicleOn(2), "blue");
}

TEST_F(HexaFlow, SkipWithoutNetworkDoesNothingAndAnUnwatchedVideoGivesTheLevelBack) {
    // Two levels, so that there is a next one to skip to and the unchanged index at the end means
    // something.
    start({test::chainLevel(1), test::chainLevel(2)});
    Platform::setOffline(true);
    // Offline, the skip gives up before it touches anything: taps stay on and no loading screen
    // appears.
    mgr()->SkipLevel();
    EXPECT_TRUE(mgr()->tappingEnabled);
    EXPECT_FALSE(mgr()->screens().LoadingScreen->activeSelf());
    Platform::setOffline(false);
    mgr()->SkipLevel();
    EXPECT_FALSE(mgr()->tappingEnabled);
    EXPECT_TRUE(mgr()->screens().LoadingScreen->activeSelf());
    // Just over two seconds without a reward, after which the level must hand input back and stay
    // on the same index.
    runSeconds(2.1);  // no reward came back
    EXPECT_TRUE(mgr()->tappingEnabled);
    EXPECT_FALSE(mgr()->screens().LoadingScreen->activeSelf());
    EXPECT_EQ(PlayerPrefHandler::CurrentLevelIndex(), 1);
}

TEST_F(HexaFlow, HomeGoesToTheMenuWithTimeRunning) {
    start({test::chainLevel()});
    // Pausing first sets the time scale to 0. It is global, so going home has to put it back to 1
    // or the menu would start frozen.
    mgr()->PauseLevel();
    mgr()->HomeBtn();
    frames(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
    EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST_F(HexaFlow, LevelSelectOpensTheUnlockedEntriesOnly) {
    std::vector<hexa::LevelRecord> pack;
    for (int l = 1; l <= 5; ++l) pack.push_back(test::forkLevel(true, l));
    start(pack, 1, 3);
    mgr()->OpenLevelSelect();
    frames(1);
    GameObject* grid =
        mgr()->screens().levelSelectPanel->GetComponent<LevelsLocking>()->contentContainer.get();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(grid->transform()->GetChild(i)->gameObject()->GetComponent<Button>()->interactable, i < 3)
            << i;
    runSeconds(0.3);  // entries bind their buttons 0.25 s after their first frame
    // Children count from 0, so child 2 is the entry for level 3, the last of the unlocked ones.
    grid->transform()->GetChild(2)->gameObject()->GetComponent<Button>()->Click();
    frames(3);
    EXPECT_EQ(mgr()->levelNum, 3);
}

TEST_F(HexaFlow, LevelMapMarksTheCurrentLevelShowsStarsAndBestTapsAndSaysWhatOpensALock) {
    std::vector<hexa::LevelRecord> pack;
    for (int l = 1; l <= 6; ++l) pack.push_back(test::forkLevel(true, l));
    // Progress is written before the scene loads and the map opens, since the entries show what is
    // stored.
    recordHexaStars(1, 3);
    recordHexaBestTaps(1, 1);
    recordHexaStars(2, 2);  // won before best taps were kept
    start(pack, 3, 3);
    mgr()->OpenLevelSelect();
    frames(1);
    auto* locking = mgr()->screens().levelSelectPanel->GetComponent<LevelsLocking>();
    Transform* grid = locking->contentContainer->transform();
    // Takes the level number from 1 and turns it into a child index from 0.
    auto part = [&](int level, const char* name) {
        return grid->GetChild(level - 1)->Find(name)->gameObject();
    };
    for (int level = 1; level <= 6; ++level) {
        EXPECT_EQ(part(level, "Current")->activeSelf(), level == 3) << level;
        EXPECT_EQ(part(level, "Lock")->activeSelf(), level > 3) << level;
    }
    EXPECT_TRUE(part(1, "BestTaps")->activeSelf());
    EXPECT_EQ(part(1, "BestTaps")->GetComponent<Text>()->text, "1 tap");
    EXPECT_FALSE(part(2, "BestTaps")->activeSelf());
    auto starAlpha = [&](int level, int s) {
        return part(level, "Stars")->transform()->GetChild(s)->gameObject()->GetComponent<Image>()->color.a;
    };
    // Stars count from 0, so two stars won means that index 1 is fully opaque and index 2 is
    // dimmed.
    EXPECT_EQ(starAlpha(2, 1), 1.0f);
    EXPECT_LT(starAlpha(2, 2), 1.0f);

    // A tap on a lock: the entry stays shut and the map says what opens it.
    const RectTransform* lockRect = part(5, "Lock")->GetComponent<RectTransform>();
    // Uses the rectangle as drawn on screen, so the tap lands in the middle of the lock wherever
    // the layout puts it.
    const Rect r = UISystem::drawnRect(lockRect);
    tap({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    frames(20);
    EXPECT_EQ(mgr()->levelNum, 3);
    EXPECT_TRUE(locking->lockMessage->gameObject()->activeSelf());
    // Level 5 is two past the unlocked 3, so the text names both level 4 and the level to solve
    // now. Level 4 is the very next one and gets the shorter sentence below.
    EXPECT_EQ(locking->lockMessage->text, "Level 5 opens after level 4: solve level 3 first");
    EXPECT_EQ(LevelsLocking::lockHint(4, 3), "Solve level 3 to open level 4");
}

TEST_F(HexaFlow, BrokenPackFileOpensTheSceneWithoutLevels) {
    const std::string root = Resources::contentRoot();
    std::filesystem::create_directories(dataDir + "/content/hexa");
    // The text breaks off inside the first record, so parsing it fails.
    std::ofstream(dataDir + "/content/hexa/levels.json") << "{\"levels\": [ {\"level\": 1,";
    Resources::setContentRoot(dataDir + "/content");
    // Drops the pack in use after the root has changed, so the load below has to turn to the
    // broken file.
    resetHexaContent();
    SceneManager::LoadSceneNow("HPGamePlay");
    frames(10);
    // The root goes back before the first ASSERT, so a failure cannot leave later tests reading
    // from this folder.
    Resources::setContentRoot(root);
    ASSERT_TRUE(mgr());
    EXPECT_EQ(mgr()->levelCount(), 0);
    EXPECT_FALSE(mgr()->tappingEnabled);
    EXPECT_TRUE(GameObject::Find("NoLevels"));
}

TEST_F(HexaFlow, UnsoundRecordIsNotBuiltAndTakesNoTaps) {
    hexa::LevelRecord broken = test::chainLevel();
    // The chain has nodes 0 to 2 only, so a link to 9 leads nowhere.
    broken.nodes[2].links.push_back({9, 0});
    start({broken});
    EXPECT_TRUE(mgr()->nodes.empty());
    EXPECT_FALSE(mgr()->tappingEnabled);
    // Runs on without any nodes, to show that the per-frame code copes with a level that was not
    // built.
    frames(10);
}

}  // namespace
}  // namespace cs
