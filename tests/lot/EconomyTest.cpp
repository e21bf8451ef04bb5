// Cash, purchases in their fixed order, the per-level counts in the save file, progression, the
// tutorial hand, the interstitial pacing and double cash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "LotFixture.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "core/GameManager.h"
#include "engine/Time.h"
#include "lot/LotMode.h"
#include "parkingjam/ParkingJamMode.h"

namespace cs {
namespace {

using test::LotFixture;

// Runs the lot's money rules against the real scene and reads the results from live objects,
// recorded analytics and the save file. Purchases mostly call the controller directly, spend cash
// and raise the counts from which stands, slots, price tags, car supply and camera take their
// state. Tests that need an earlier session either write a save before load() or drop all memory
// and load again. The later groups step through the tutorial hand, the ad pause and double cash by
// frames, and finish with lot content that has no usable levels.
class LotEconomy : public LotFixture {
  protected:
    // A new process: nothing in memory, the save file on disk.
    void restart() {
        // The scene goes first, while the manager and save it uses still exist. With
        // SaveData::Instance empty, what the next load shows must come from disk. load() also
        // takes gc, supply and input again, so stand() and slot() reach the new scene.
        SceneManager::shutdown();
        GameManager::resetForTests();
        SaveData::Instance.reset();
        GameController::onUpdateCashEventForPurchase.clear();
        load(false);
    }
    // Parses the file on disk rather than SaveData, so a check through it fails when a value was
    // changed in memory but not saved. A missing or malformed file makes parse throw.
    nlohmann::json savedFile() {
        std::ifstream in(GSF_SaveLoad::GetSavePath());
        return nlohmann::json::parse(in);
    }
    // Looks for an exact id among the events recorded since SetUp cleared them. It tells that an
    // event was sent, not how many times.
    bool designEvent(const std::string& id) {
        for (const auto& e : LMAnalytics::recorded())
            if (e.kind == "design" && e.id == id) return true;
        return false;
    }
};

// The test content has two levels, each with one stand and one slot open at the start, hence two
// entries of 1 and 1. Only the next item in order shows a price: slot 1 does, slot 2 waits until
// slot 1 is bought.
TEST_F(LotEconomy, NewPlayerGetsTheAuthoredCountsSavedAtOnce) {
    load(false);
    const auto file = savedFile();
    ASSERT_EQ(file["ParkingLotLevelData"].size(), 2u);
    EXPECT_EQ(file["ParkingLotLevelData"][0]["StartStandsToAvtive"], 1);
    EXPECT_EQ(file["ParkingLotLevelData"][0]["ParkingSlotsToActive"], 1);
    EXPECT_EQ(stand(0)->CurrentStandSituation, CurrentParkState::IsFree);
    EXPECT_EQ(stand(1)->CurrentStandSituation, CurrentParkState::NotPurchased);
    EXPECT_TRUE(stand(1)->priceObj->activeSelf());
    EXPECT_TRUE(slot(1)->priceObj->activeSelf());
    EXPECT_FALSE(slot(2)->priceObj->activeSelf());
    EXPECT_FALSE(slot(1)->numObj->activeSelf());
}

TEST_F(LotEconomy, PurchasesTakeTheNextIndexAndExactCashLeavesZero) {
    load(false);
    // Exactly slot 1's price, so the purchase must accept cash equal to the price and not only
    // more.
    save().Cash = 30;
    // Even a tap on another slot's button buys the next one in order, at the tapped one's price.
    gc->OnDestinationPointsPurchaseClick(slot(1));
    EXPECT_EQ(save().Cash, 0);
    EXPECT_EQ(slot(1)->Parkingsituation, CurrentParkState::IsFree);
    EXPECT_TRUE(slot(1)->numObj->activeSelf());
    EXPECT_TRUE(slot(2)->priceObj->activeSelf());
    // The saved count includes the slot that was open from the start: 1 + 1 bought = 2.
    EXPECT_EQ(gc->savedEntry()->ParkingSlotsToActive, 2);
    EXPECT_TRUE(designEvent("parklotpurchased:1:2_parklotpurchased_1_2_parkpointpurchased"));
    // 2 slots reach startPlacingNumCars; slot 1's number 3 and pump join the supply's lists.
    EXPECT_TRUE(supply->startPlacingNumCars);
    EXPECT_FALSE(supply->startPlacingOtherCars);
    // The slot's authored number is 3 and its entry in this list is 2.
    EXPECT_EQ(supply->numCountList, (std::vector<int>{2}));
    EXPECT_EQ(supply->otherAllTypeofPointList, (std::vector<int>{15}));
    // Short of cash: nothing happens, no message.
    save().Cash = 39;
    // Slot 2 costs 40, so 39 is one short. Cash and slot state must both stay as they were.
    gc->OnDestinationPointsPurchaseClick(slot(2));
    EXPECT_EQ(save().Cash, 39);
    EXPECT_EQ(slot(2)->Parkingsituation, CurrentParkState::NotPurchased);
    save().Cash = 50;
    gc->OnstartPointsPurchase(stand(1));
    EXPECT_EQ(save().Cash, 0);
    EXPECT_EQ(stand(1)->CurrentStandSituation, CurrentParkState::IsFree);
    EXPECT_TRUE(stand(1)->BorderLinesToEnable->activeSelf());
    EXPECT_TRUE(designEvent("standlotpurchased:1:2_standlotpurchased_1_2_standpointpurchased"));
}

TEST_F(LotEconomy, TappingTheRealPriceTagBuys) {
    load(false);
    save().Cash = 100;
    // Goes through the screen tap instead of calling the controller, so the button's place and its
    // link to the purchase are covered too. The slot costs 30 and the stand 50, which leaves 20 of
    // the 100.
    tapPriceTag(slot(1)->priceObj.get());
    EXPECT_EQ(gc->savedEntry()->ParkingSlotsToActive, 2);
    tapPriceTag(stand(1)->priceObj.get());
    EXPECT_EQ(gc->savedEntry()->StartStandsToAvtive, 2);
    EXPECT_EQ(save().Cash, 20);
}

TEST_F(LotEconomy, LastSlotShowsTheNextLevelOfferAndCameraMovesFromItsThreshold) {
    load(false);
    save().Cash = 1000;
    // The offer object is there from the start; only its price and button are switched on once the
    // last slot is bought.
    auto* next = L().nextlevelPurchaseObj->GetComponent<NextLevelPurchase>();
    Animator* cam = gc->CamAni.get();
    ASSERT_NE(cam, nullptr);
    gc->OnDestinationPointsPurchaseClick(slot(1));
    // Two slots are open now, one below the camera threshold of 3, so no state has been played.
    EXPECT_TRUE(cam->statesPlayed().empty());
    gc->OnDestinationPointsPurchaseClick(slot(2));  // 3 = MoveCamToNextPos = startPlacingOtherCars
    EXPECT_EQ(cam->statesPlayed().size(), 1u);
    EXPECT_TRUE(supply->startPlacingOtherCars);
    EXPECT_FALSE(next->priceObj->activeSelf());
    // Opens the fourth and last slot, which is what brings up the offer for the next level.
    gc->OnDestinationPointsPurchaseClick(slot(3));
    EXPECT_EQ(cam->statesPlayed().size(), 2u);  // again at every later purchase
    EXPECT_TRUE(next->priceObj->activeSelf());
    EXPECT_TRUE(next->purchaseButton->activeSelf());
}

// Cash is 200 - 30 - 50 = 120. The test never saves by itself, so the purchases have to write both
// the cash and the counts.
TEST_F(LotEconomy, CountsAndCashSurviveARestart) {
    load(false);
    save().Cash = 200;
    gc->OnDestinationPointsPurchaseClick(slot(1));
    gc->OnstartPointsPurchase(stand(1));
    restart();
    EXPECT_EQ(save().Cash, 120);
    EXPECT_EQ(L().nbrOfActiveParkObjs, 2);
    EXPECT_EQ(L().nbrOfActiveStands, 2);
    EXPECT_EQ(slot(1)->Parkingsituation, CurrentParkState::IsFree);
    EXPECT_EQ(stand(1)->CurrentStandSituation, CurrentParkState::IsFree);
    EXPECT_TRUE(slot(2)->priceObj->activeSelf());
    // The supply's list is built again from the slots that are open after loading, so the number 3
    // slot is back in it without a new purchase.
    EXPECT_EQ(supply->numCountList, (std::vector<int>{2}));
}

TEST_F(LotEconomy, NextLevelPurchaseSavesReportsAndReloads) {
    load(false);
    save().Cash = 1000;
    // Slots 1 to 3 cost 30 + 40 + 60 = 130, well inside the 1000, and leave all four slots open
    // before the next level is bought.
    for (int i = 1; i < 4; ++i) gc->OnDestinationPointsPurchaseClick(slot(i));
    auto* next = L().nextlevelPurchaseObj->GetComponent<NextLevelPurchase>();
    // The next level loads the same scene name again, so the name cannot show that a reload took
    // place. A build count higher than this one can.
    const int builds = SceneManager::buildCount("LotManagementAStar");
    gc->onNextLevelPurchase(next);
    EXPECT_EQ(save().LotManagementLevel, 2);
    // The event is static and outlives the scene, so the old level's listeners must be gone before
    // the new one is built.
    EXPECT_EQ(GameController::onUpdateCashEventForPurchase.count(), 0);
    EXPECT_TRUE(
        designEvent("nextlvlpurchased:_saveData.LotManagementLevel:nextlvlpurchased_2_nextpurchased"));
    EXPECT_EQ(savedFile()["LotManagementLevel"], 2);
    EXPECT_TRUE(gc->screen.loadingScreen->activeSelf());
    ASSERT_GT(framesUntil([&] { return SceneManager::buildCount("LotManagementAStar") > builds; }, 120), 0);
    frames(1);
    // The old controller went with its scene. gc has to be taken again before it is used.
    gc = GameController::instance.get();
    // The saved level counts from 1 and currentLevel from 0, so saved level 2 is index 1.
    EXPECT_EQ(gc->currentLevel, 1);
    // Level 1's purchases stay in the file.
    EXPECT_EQ(savedFile()["ParkingLotLevelData"][0]["ParkingSlotsToActive"], 4);
}

// One saved entry for two levels: the first keeps its 3 slots and the second is added with the
// authored 1. Saved level 3 is past the end and becomes 1, so the scene opens with the 3 slots of
// the first entry.
TEST_F(LotEconomy, LevelPastTheLastStartsAgainAtOneAndShortListsAreExtended) {
    SaveData::Instance = std::make_shared<SaveData>();
    GameManager::Instance().Initialized = true;
    save().LotManagementLevel = 3;  // two levels exist
    save().ParkingLotLevelData = std::make_shared<std::vector<ParkingLotLevelsSaveableData>>(
        std::vector<ParkingLotLevelsSaveableData>{{2, 3}});
    // Has to come before load(), which must meet these values as an earlier session's save.
    GSF_SaveLoad::SaveProgress();
    load(false);
    EXPECT_EQ(save().LotManagementLevel, 1);
    ASSERT_EQ(save().ParkingLotLevelData->size(), 2u);
    EXPECT_EQ((*save().ParkingLotLevelData)[0].ParkingSlotsToActive, 3);  // the player's purchases
    EXPECT_EQ((*save().ParkingLotLevelData)[1].ParkingSlotsToActive, 1);  // authored
    EXPECT_EQ(L().nbrOfActiveParkObjs, 3);
}

// Each entry holds stands, then slots. With two stands and four slots in a level, 9 becomes 2, 99
// becomes 4 and -3 becomes 0. The second entry is corrected in the save as well, although level 1
// is the one being played.
TEST_F(LotEconomy, OutOfRangeSavedCountsAreClampedNotIndexedPast) {
    SaveData::Instance = std::make_shared<SaveData>();
    GameManager::Instance().Initialized = true;
    save().ParkingLotLevelData = std::make_shared<std::vector<ParkingLotLevelsSaveableData>>(
        std::vector<ParkingLotLevelsSaveableData>{{9, 99}, {-3, 1}});
    GSF_SaveLoad::SaveProgress();
    load(false);
    EXPECT_EQ(L().nbrOfActiveStands, 2);
    EXPECT_EQ(L().nbrOfActiveParkObjs, 4);
    EXPECT_EQ((*save().ParkingLotLevelData)[1].StartStandsToAvtive, 0);
    save().Cash = 1000;
    // All four slots are open, so there is no next index. The call must return without taking
    // cash, even with plenty of it.
    gc->OnDestinationPointsPurchaseClick(slot(3));  // nothing left to buy: no change
    EXPECT_EQ(save().Cash, 1000);
}

TEST_F(LotEconomy, StartReportsTheLevelAndColoursTagsAfterOneSecond) {
    load(false);
    save().Cash = 45;
    // load() switches the start steps off, so the scene is built again by hand and the flag set
    // before its first frame, when those steps would run.
    SceneManager::LoadSceneNow("LotManagementAStar");
    GameController::instance->runStartSteps = true;
    frames(1);
    gc = GameController::instance.get();
    bool started = false;
    for (const auto& e : LMAnalytics::recorded())
        started = started || (e.kind == "progression" && e.id == "lm_startedlvl_1" && e.status == 1);
    EXPECT_TRUE(started);
    StartPoint* s = stand(1);
    // Blue is neither the colour the tag gets nor one it could have kept by chance. Still blue at
    // 0.9 s and red at 1.1 s places the recolouring at about one second.
    s->PriceText->color = Color(0, 0, 1, 1);
    runSeconds(0.9);
    EXPECT_EQ(s->PriceText->color.b, 1.0f);
    runSeconds(0.2);
    EXPECT_EQ(s->PriceText->color.r, 1.0f);  // 45 < 50
    EXPECT_EQ(s->PriceText->color.b, 0.0f);
}

class LotHints : public LotFixture {};

// The saved number is the next step to show, so the hand stands at position number minus one: at 1
// it is at index 0, at 5 at index 4. Spending or a slot tap may hide the hand without changing the
// number.
TEST_F(LotHints, FiveStepsOfTheTutorialHand) {
    load(false);
    GameObject* hand = gc->screen.handObj.get();
    // Compares local positions exactly, which works because the hand is set onto the marker's
    // position and not moved towards it.
    auto handAt = [&](int k) {
        return hand->transform()->localPosition() == gc->screen.moveHandPos[static_cast<size_t>(k)]->localPosition();
    };
    EXPECT_FALSE(hand->activeInHierarchy());
    // Step 0: the first car on a stand.
    carOnStand(0, supply->SimpleCars);
    EXPECT_EQ(save().LotManagementTutorial, 1);
    EXPECT_TRUE(hand->activeInHierarchy());
    EXPECT_TRUE(handAt(0));
    // Step 1: selecting the stand.
    tapStand(0);
    EXPECT_EQ(save().LotManagementTutorial, 2);
    EXPECT_TRUE(handAt(1));
    // Step 2 with less than 100 cash: the slot tap only hides the hand.
    tapSlot(0);
    EXPECT_EQ(save().LotManagementTutorial, 2);
    EXPECT_FALSE(hand->activeInHierarchy());
    // The first gain that leaves 100 shows hint 2; spending hides it.
    save().Cash = 70;
    // 70 + 30 reaches 100 exactly, so the limit itself counts. The next hint behaves the same way:
    // 90 + 30 = 120 is too little, 120 + 30 = 150 is enough.
    gc->increaseCash(30);
    EXPECT_EQ(save().LotManagementTutorial, 3);
    EXPECT_TRUE(handAt(2));
    gc->decreaseCash(10);
    EXPECT_FALSE(hand->activeInHierarchy());
    gc->increaseCash(30);  // 120: below 150
    EXPECT_EQ(save().LotManagementTutorial, 3);
    gc->increaseCash(30);
    EXPECT_EQ(save().LotManagementTutorial, 4);
    EXPECT_TRUE(handAt(3));
    gc->decreaseCash(1);
    EXPECT_FALSE(hand->activeInHierarchy());
    // 5000 is not enough for hint 4; a gain to 6000 is.
    save().Cash = 5000;
    gc->increaseCash(30);
    EXPECT_EQ(save().LotManagementTutorial, 4);
    save().Cash = 5990;
    gc->increaseCash(10);
    EXPECT_EQ(save().LotManagementTutorial, 5);
    EXPECT_TRUE(handAt(4));
    gc->decreaseCash(10);  // step 5: spending no longer hides it
    EXPECT_TRUE(hand->activeInHierarchy());
    // Reads the file to show that the last step was stored and not just counted in memory.
    std::ifstream in(GSF_SaveLoad::GetSavePath());
    EXPECT_EQ(nlohmann::json::parse(in)["LotManagementTutorial"], 5);
}

// The same tap moves the step from 2 to 3 and hides the hand, so the hint counts as shown although
// it is not left on screen.
TEST_F(LotHints, SlotTapAtStepTwoWithCashShowsHintTwoAndHidesItAtOnce) {
    load(false);
    save().LotManagementTutorial = 2;
    save().Cash = 100;
    tapSlot(0);
    EXPECT_EQ(save().LotManagementTutorial, 3);
    EXPECT_FALSE(gc->screen.handObj->activeInHierarchy());
}

class LotAds : public LotFixture {};

TEST_F(LotAds, FifthParkedCarPausesTheGameForTheInterstitial) {
    load(false);
    // Needed for the counts below: without a network showAds() does not count at all.
    ASSERT_TRUE(gc->isInternetAvailable);
    for (int i = 0; i < 4; ++i) gc->showAds();
    EXPECT_EQ(gc->showAdsCount, 4);
    EXPECT_FALSE(gc->screen.adLoadPanel->activeSelf());
    gc->showAds();
    // The fifth call sets the count back to 0 as it opens the panel, so the next pause needs five
    // more.
    EXPECT_EQ(gc->showAdsCount, 0);
    EXPECT_TRUE(gc->screen.adLoadPanel->activeSelf());
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_GE(gc->screen.adfiller->fillAmount, 0.999f);
    // Scaled waits stand still: a car's bar does not move.
    const double t = Time::time;
    // runSeconds goes on in real time while the time scale is 0. The pause lasts 2 s of it: still
    // on after 1.9 s, over after 2.1 s.
    runSeconds(1.9);
    EXPECT_EQ(Time::time, t);
    EXPECT_EQ(Time::timeScale, 0.0f);
    runSeconds(0.2);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(gc->screen.adLoadPanel->activeSelf());
}

TEST_F(LotAds, NoNetworkNoCountNoOffer) {
    // Set before the scene is built so that the controller starts without a network. The flag is
    // global and is put back at the end for the tests that follow.
    Platform::setOffline(true);
    load(false);
    // Six calls are one more than the usual five, so a count that ignored the network would show
    // up.
    for (int i = 0; i < 6; ++i) gc->showAds();
    EXPECT_EQ(gc->showAdsCount, 0);
    runSeconds(gc->timeToEnableTwoXObj + 1);
    EXPECT_FALSE(gc->screen.twoXButton->activeSelf());
    Platform::setOffline(false);
}

TEST_F(LotAds, ParkedCarsCountTowardsTheInterstitial) {
    load(false);
    gc->adsToShowAfterParkCount = 2;
    save().LotManagementTutorial = 5;
    for (int i = 0; i < 2; ++i) {
        CarHandler* car = carOnStand(0, supply->SimpleCars, i);
        tapStand(0);
        tapSlot(0);
        ASSERT_GT(framesUntil([&] { return car->CarSituationState == CarSituationStates::IsParked; }, 600),
                  0);
        if (i == 0) {
            // Slot 0 is the only open slot, so the second car needs it free again. The wait after
            // this one also sees the first car out of play before the next round.
            ASSERT_GT(framesUntil([&] { return slot(0)->Parkingsituation == CurrentParkState::IsFree; }, 600),
                      0);
            ASSERT_GT(
                framesUntil([&] { return car->CarSituationState == CarSituationStates::IsFreenNow; }, 600),
                0);
        }
    }
    // Checked right after the second car parks, while the pause is still on. Further waits could
    // run past its end.
    EXPECT_TRUE(gc->adPauseRunning());
}

TEST_F(LotAds, DoubleCashForItsTimeThenTheOfferReturns) {
    load(false);
    save().LotManagementTutorial = 5;
    runSeconds(gc->timeToEnableTwoXObj - 0.1);
    EXPECT_FALSE(gc->screen.twoXButton->activeSelf());
    runSeconds(0.2);
    ASSERT_TRUE(gc->screen.twoXButton->activeSelf());
    // A failed video grants nothing; a video for another index neither.
    GSF_AdsManager::EarnExtraCoins("fail", "", kRewardLotDoubleCash);
    GSF_AdsManager::EarnExtraCoins("success", "", kRewardDoubleCoins);
    // A reward takes effect 0.1 s after its callback. Waiting 0.2 s makes sure a wrong grant would
    // have shown by now.
    runSeconds(0.2);
    EXPECT_EQ(gc->isTwoX, 1);
    GSF_AdsManager::EarnExtraCoins("success", "", kRewardLotDoubleCash);
    frames(3);
    EXPECT_EQ(gc->isTwoX, 1);  // 0.1 s later
    frames(4);
    EXPECT_EQ(gc->isTwoX, 2);
    EXPECT_FALSE(gc->screen.twoXButton->activeSelf());
    EXPECT_TRUE(gc->screen.twoXRewardBar->activeSelf());
    save().Cash = 0;
    gc->increaseCash(20);
    EXPECT_EQ(save().Cash, 40);
    runSeconds(15);
    // Half of the 30 s are gone. The tolerance of 0.05 stands for 1.5 s. The 15.1 s below then
    // pass the end by a little.
    EXPECT_NEAR(gc->screen.twoXfiller->fillAmount, 0.5f, 0.05f);
    runSeconds(15.1);
    EXPECT_EQ(gc->isTwoX, 1);
    EXPECT_FALSE(gc->screen.twoXRewardBar->activeSelf());
    gc->increaseCash(20);
    // Back to single pay: 40 + 20 = 60. At double it would be 80.
    EXPECT_EQ(save().Cash, 60);
    // The wait for the next offer is counted from the end of the bonus, not from the moment the
    // video was rewarded.
    runSeconds(gc->timeToEnableTwoXObj + 0.1);
    EXPECT_TRUE(gc->screen.twoXButton->activeSelf());
}

TEST_F(LotAds, RewardAfterTheSceneIsGoneDoesNothing) {
    load(false);
    // gc now points to a controller that is gone, so nothing after this line may use it. The
    // reward call must cope without one.
    SceneManager::shutdown();
    GSF_AdsManager::EarnExtraCoins("success", "", kRewardLotDoubleCash);  // must not touch a dead controller
    SUCCEED();
}

}  // namespace
}  // namespace cs

namespace cs {
namespace {

class LotNoContent : public test::LotFixture {};

TEST_F(LotNoContent, EmptyLevelTableShowsAMessageAndAWayHome) {
    // Replaces the two levels from SetUp and so has to come before load(). The controller and the
    // supply must exist even with no level, as load() uses both.
    setLotContent({});
    // An empty scene is enough here; it only has to be a name the home button can load.
    SceneManager::Register("MainMenu", [](Scene&) {});
    load(false);
    frames(2);
    EXPECT_TRUE(gc->allLevels.empty());
    EXPECT_TRUE(!save().ParkingLotLevelData || save().ParkingLotLevelData->empty());  // nothing stored
    GameObject* home = GameObject::Find("HomeButton");
    ASSERT_NE(home, nullptr);
    GameObject* card = GameObject::Find("NoLotCard");
    ASSERT_NE(card, nullptr);
    // Searches below the card, so the button clicked is the card's own and not another one of the
    // same name.
    card->transform()->Find("HomeButton")->gameObject()->GetComponent<Button>()->Click();
    ASSERT_GT(framesUntil([] { return SceneManager::activeSceneName() == "MainMenu"; }, 120), 0);
}

// Binary mode keeps line endings as they are on disk, which a byte comparison needs. A file that
// cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(LotNoContent, BrokenOrEmptyLotFileLeavesTheSaveByteIdenticalAndNamesTheFault) {
    struct Case {
        const char* what;
        std::string file;
        const char* named;  // the log line must say this
    };
    std::string negative = test::miniLotJson(1);
    // 21 is the length of the text being replaced, quotes and the number 100 included. If the test
    // content is reworded and the text is no longer found, replace throws.
    negative.replace(negative.find("\"nextLevelPrice\": 100"), 21, "\"nextLevelPrice\": -9");
    const Case cases[] = {
        {"not JSON", "{\"levels\": [ {", "not valid JSON"},
        {"an empty list", "{\"levels\": []}", "empty"},
        {"a negative price", negative, "nextLevelPrice"},
    };
    // The content root is global. It is kept here and put back after the loop, so later tests read
    // the normal content.
    const std::string root = Resources::contentRoot();
    std::filesystem::create_directories(dataDir + "/content/lot");
    Resources::setContentRoot(dataDir + "/content");
    std::vector<std::string> errors;
    // The listener writes to the local vector and must be removed before that vector goes out of
    // scope.
    const int listener = Debug::addListener([&errors](const LogEntry& e) {
        if (e.type == LogType::Error) errors.push_back(e.message);
    });
    SaveData::Instance = std::make_shared<SaveData>();
    GameManager::Instance().Initialized = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the scene reads it.
        std::ofstream(dataDir + "/content/lot/levels.json", std::ios::binary | std::ios::trunc) << c.file;
        // Drops the levels held in memory, those from SetUp or from the case before, so that
        // levels.json is read again.
        resetLotContent();
        // A player on lot 5 with purchases on every lot.
        save().LotManagementLevel = 5;
        save().Cash = 4321;
        // Eight lots and level 5 do not fit an empty level table. Treating the failure as "no
        // levels" and fitting the save to it would cut these values, and the byte comparison would
        // catch that.
        save().ParkingLotLevelData =
            std::make_shared<std::vector<ParkingLotLevelsSaveableData>>(8, ParkingLotLevelsSaveableData{3, 9});
        GSF_SaveLoad::SaveProgress();
        const std::string before = fileBytes(GSF_SaveLoad::GetSavePath());
        // Leaves only the errors of this case, so front() is the first one its own load reports.
        errors.clear();
        load(false);
        // Runs on for a while so that a save made some frames after loading would also be noticed.
        frames(90);
        EXPECT_NE(GameObject::Find("NoLotCard"), nullptr);
        EXPECT_EQ(fileBytes(GSF_SaveLoad::GetSavePath()), before);
        EXPECT_EQ(save().LotManagementLevel, 5);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find("levels.json"), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find(c.named), std::string::npos) << errors.front();
    }
    Debug::removeListener(listener);
    Resources::setContentRoot(root);
    resetLotContent();
}

}  // namespace
}  // namespace cs
