// The four power-ups in the real scene, frame by frame: the button with and without stock, the
// purchase panel, the barrier and character time-outs, the hammer on the last vehicle, the crusher
// through a row of vehicles, and the first-use tutorial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Animator.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Screen.h"
#include "engine/UISystem.h"
#include "parkingjam/CharacterInfo.h"
#include "parkingjam/GenerateLevel.h"
#include "parkingjam/Hint.h"
#include "parkingjam/LevelPackSupport.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/MovingObstacles.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/Waypoints.h"
#include "parkingjam/board/Solver.h"
#include "scenes/ParkingJamScene.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

using test::GridVehicle;

// Levels 8, 12, 13: the ordered board with two cones. Level 14: one vehicle. Level 15: three
// vertical vehicles side by side on rows 1-2 (the crusher block at row 2 of the -X side sends it
// through all three). Level 16: cones and a granny walking the margin below the board.
std::vector<LevelData> pack() {
    std::vector<LevelData> p = test::handMadePack();
    // Level numbers start at 1 and records at 0, so level 12 is p[11]. The cones at (0, 0) and (4,
    // 2) keep clear of columns 1 and 3 and rows 3 and 4, along which the four vehicles leave.
    for (int lv : {8, 12, 13}) {
        test::addHurdle(p[lv - 1], 0, 0, 0);
        test::addHurdle(p[lv - 1], 0, 4, 2);
    }
    LevelData one;
    one.dataAlreadyStored = true;
    one.gridSize = "5x5";
    test::addVehicle(one, {0, 2, 2, pj::Facing::PosZ});
    p[13] = one;
    LevelData row = one;
    // The three arrays run in parallel and addVehicle appends to each. They have to be emptied
    // together, or a template would be paired with another vehicle's position.
    row.vehiclePrefabIndexArr.clear();
    row.vehiclePOSArr.clear();
    row.vehicleROTArr.clear();
    for (int c : {1, 2, 3}) test::addVehicle(row, {0, c, 1, pj::Facing::PosZ});
    // The fourth vehicle stands in row 4, away from the crusher's row 2, so the level is still
    // unfinished after the crush.
    test::addVehicle(row, {0, 3, 4, pj::Facing::PosX});
    p[14] = row;
    LevelData peds = test::orderedBoard();
    peds.hasCharactersInIt = true;
    peds.characterPrefabIndexArr = {0};
    peds.characterPOSArr = {{-4, 0, -6.5f}};
    peds.characterROTArr = {{0, 90, 0}};
    WaypointInfo w;
    w.waypointsCount = 2;
    // The first point equals the character's own position, so the walk begins on the route and
    // heads for x = 4. waypointsCount has to match the number of points.
    w.waypointPOSArr = {{-4, 0, -6.5f}, {4, 0, -6.5f}};
    w.waypointROTArr = {{0, 90, 0}, {0, 270, 0}};
    peds.characterWPArr = {w};
    test::addHurdle(peds, 0, 0, 0);
    test::addHurdle(peds, 0, 4, 2);
    p[15] = peds;
    return p;
}

// The fixture runs the real parking-jam scene on the pack above. A test first writes stock, coins
// and tutorial marks into save, then calls build() for a level, presses buttons or taps the
// screen, and steps frames to watch the result. sm and level belong to the latest build, so
// pointers taken from an earlier one must not be kept across another build().
class PowerUpTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
        registerParkingJamScene();
        // The pack has to be installed before the first scene load, which builds its board from
        // it.
        setParkingJamContent(test::shippedTemplates(), pack());
        EnsureSessionInitialized();
        save = SaveData::Instance;
    }
    void TearDown() override {
        // The installed pack is not part of the fixture object, so it is taken back here before
        // the engine is torn down.
        resetParkingJamContent();
        EngineFixture::TearDown();
    }
    SwipeManager* build(int parkingLevel) {
        save->ParkingLevel = parkingLevel;
        SceneManager::LoadSceneNow("ParkingJam");
        // The board is built over a number of frames after the load, so this polls until the
        // generator reports it done, for at most 600 frames. The null test covers frames in which
        // no generator exists yet.
        framesUntil(
            [] {
                auto* g = FindObjectOfType<GenerateLevel>();
                return g && g->built;
            },
            600);
        frames(30);  // past the vehicles' own set-up and the tutorial check
        // Both pointers are fetched again after every load, since a new scene brings new objects.
        sm = SwipeManager::instance.get();
        level = ParkingJamLevel::instance.get();
        return sm;
    }
    // Ids run from 1 to 4 in the order barrier, character, hammer, crusher, the same numbers the
    // controller keeps in powerUpID. The index is not checked, so 0 or 5 would read outside the
    // array.
    Button* button(int id) const {
        const Ref<Button>* b[4] = {&sm->disableBarriersPowerUpBtn, &sm->disableGranniesPowerUpBtn,
                                   &sm->hammerPowerUpBtn, &sm->crusherPowerUpBtn};
        return b[id - 1]->get();
    }
    // The order is that of the container's children. The hint tests rely on it matching the
    // vehicle order of the record, because a solver move names its vehicle by index.
    std::vector<MovementScript*> vehicles() const {
        std::vector<MovementScript*> out;
        for (auto* ch : level->vehiclesContainer->transform()->children())
            out.push_back(ch->gameObject()->GetComponent<MovementScript>());
        return out;
    }
    std::vector<GameObject*> hurdles() const {
        std::vector<GameObject*> out;
        for (auto* ch : level->hurldesParentObj->transform()->children()) out.push_back(ch->gameObject());
        return out;
    }
    // The default lift aims 0.8 units above the object's origin, at the body of a vehicle. Pass 0
    // for an object that is to be tapped at its origin.
    glm::vec2 screenOf(GameObject* g, float lift = 0.8f) const {
        return glm::vec2(
            Camera::main()->WorldToScreenPoint(g->transform()->position() + glm::vec3(0, lift, 0)));
    }
    // Reads what really reached the disk, not the copy in memory. Exceptions are turned off, so a
    // missing or malformed file gives a discarded value, which a caller can detect with
    // is_object().
    nlohmann::json savedFile() const {
        std::ifstream f(dataDir + "/SavedGame.json");
        return nlohmann::json::parse(f, nullptr, false);
    }
    std::shared_ptr<SaveData> save;
    SwipeManager* sm = nullptr;
    ParkingJamLevel* level = nullptr;
};

struct PriceCase {
    int id;
    const char* priceLine;
};

class PowerUpWithoutStock : public PowerUpTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(PowerUpWithoutStock, OpensThePurchasePanelAndNothingElse) {
    const PriceCase& c = GetParam();
    // With all four tutorials marked as seen, none can open on this level and hold swipes in place
    // of the purchase panel.
    save->BarrierPowerUpTutorial = save->CharacterPowerUpTutorial = save->HammerPowerUpTutorial =
        save->CrusherPowerUpTutorial = true;
    // Level 16 has both cones and a walker, so the barrier and character buttons are on offer
    // along with the other two.
    build(16);
    ASSERT_TRUE(button(c.id)->gameObject()->activeInHierarchy());
    button(c.id)->Click();
    frames(1);
    EXPECT_TRUE(sm->rewardedPanelForPowerUps->activeSelf());
    EXPECT_FALSE(sm->swipingEnabled);  // the panel holds swipes
    EXPECT_EQ(sm->powerUpID, c.id);
    EXPECT_EQ(sm->coinsAmountForPowerUpsPurchase->text, c.priceLine);
    // A press without stock must not start anything. The buttons staying interactable confirms it,
    // since a running power-up disables all four.
    EXPECT_FALSE(sm->disableBarriersPowerUpUsed || sm->disableGranniesPowerUpUsed || sm->hammerPowerUpInUse ||
                 sm->crusherPowerUpInUse);
    for (int id = 1; id <= 4; ++id) EXPECT_TRUE(button(id)->interactable);
}

INSTANTIATE_TEST_SUITE_P(Table, PowerUpWithoutStock,
                         ::testing::Values(PriceCase{1, "600 COINS"}, PriceCase{2, "500 COINS"},
                                           PriceCase{3, "300 COINS"}, PriceCase{4, "2000 COINS"}));

struct PurchaseCase {
    int coins;
    int coinsAfter;
    int stockAfter;
    bool panelOpen;
    // Null means that no toast may show.
    const char* toast;
};

class PowerUpPurchase : public PowerUpTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(PowerUpPurchase, BuysOneBarrierWhenTheCoinsAllow) {
    const PurchaseCase& c = GetParam();
    // The barrier costs 600: 700 coins leave 100, exactly 600 leave 0 and are still enough, and
    // 599 are refused and stay untouched.
    save->Coins = c.coins;
    build(12);
    button(1)->Click();
    frames(1);
    sm->PurchasePowerUpWithCoins();
    frames(2);
    EXPECT_EQ(save->Coins, c.coinsAfter);
    EXPECT_EQ(save->BarrierPowerUps, c.stockAfter);
    EXPECT_EQ(sm->disableBarriersCount->text, std::to_string(c.stockAfter));
    EXPECT_EQ(sm->rewardedPanelForPowerUps->activeSelf(), c.panelOpen);
    // Swiping comes back when the panel closes, so a refused purchase leaves it held.
    EXPECT_EQ(sm->swipingEnabled, !c.panelOpen);
    EXPECT_FALSE(sm->disableBarriersPowerUpUsed);  // bought, not used
    EXPECT_EQ(sm->powerupToast->gameObject()->activeSelf(), c.toast != nullptr);
    if (c.toast) {
        EXPECT_EQ(sm->powerupToast->text, c.toast);
    }
    const nlohmann::json file = savedFile();
    ASSERT_TRUE(file.is_object());
    // The values on disk are compared after a successful purchase. A refusal changes neither coins
    // nor stock.
    if (!c.panelOpen) {
        EXPECT_EQ(file["Coins"], c.coinsAfter);
        EXPECT_EQ(file["BarrierPowerUps"], c.stockAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PowerUpPurchase,
    ::testing::Values(PurchaseCase{700, 100, 1, false, nullptr}, PurchaseCase{600, 0, 1, false, nullptr},
                      PurchaseCase{599, 599, 0, true, "Not enough coins for this purchase"}));

// Coins are not spent by a slip: the close button of every tip card that opens under the HUD
// keeps at least 60 reference pixels from the hint, in a portrait and a landscape window.
TEST_F(PowerUpTest, NoTipCardCloseButtonLiesWithinSixtyPixelsOfTheHint) {
    for (glm::ivec2 size : {glm::ivec2(540, 960), glm::ivec2(900, 700)}) {
        SCOPED_TRACE(size.x);
        // The window size is set before the build, so the scene is laid out for it from the start.
        Screen::width = size.x;
        Screen::height = size.y;
        build(5);
        auto* hint = sm->GetComponent<HintController>();
        ASSERT_TRUE(hint && hint->hintButton && hint->hintButton->activeSelf());
        float scale = 1.0f;
        // The rectangle is in drawn pixels. The scale obtained with it turns the measured distance
        // back into reference pixels, so one limit of 60 serves both windows.
        const Rect q = UISystem::drawnRect(hint->hintButton->GetComponent<RectTransform>(), &scale);
        for (const Ref<GameObject>* card : {&sm->barrierTutorialPanel, &sm->characterTutorialPanel,
                                            &sm->hammerTutorialPanel, &sm->crusherTutorialPanel, &sm->grannyPanel,
                                            &sm->challangeModeTutorial}) {
            ASSERT_TRUE(*card);
            (*card)->SetActive(true);
            Transform* close = (*card)->transform()->Find("Close");
            ASSERT_NE(close, nullptr) << (*card)->name;
            const Rect c = UISystem::drawnRect(close->gameObject()->GetComponent<RectTransform>());
            // The gap along one axis, or 0 where the rectangles overlap on it. With the hint
            // spanning 100 to 150 and a button starting at 200, dx is 50. Gaps of 30 and 40
            // combine to a distance of 50.
            const float dx = std::max({0.0f, q.x - (c.x + c.width), c.x - (q.x + q.width)});
            const float dy = std::max({0.0f, q.y - (c.y + c.height), c.y - (q.y + q.height)});
            EXPECT_GE(std::hypot(dx, dy) / scale, 60.0f) << (*card)->name;
            (*card)->SetActive(false);
        }
    }
    // The screen size is static and would carry over into later tests, so the portrait size is put
    // back.
    Screen::width = 540;
    Screen::height = 960;
}

TEST_F(PowerUpTest, BarrierClearsTheHurdlesForSixSecondsThenLetsOneBePassedForASecond) {
    // With two in stock, one is left after the use, which tells a single deduction from an emptied
    // stock.
    save->BarrierPowerUps = 2;
    save->BarrierPowerUpTutorial = true;
    save->CharacterPowerUpTutorial = true;
    build(12);
    ASSERT_EQ(hurdles().size(), 2u);
    button(1)->Click();
    frames(1);
    EXPECT_TRUE(sm->disableBarriersPowerUpUsed);
    EXPECT_EQ(save->BarrierPowerUps, 1);
    EXPECT_EQ(sm->disableBarriersCount->text, "1");
    // The stock is written to disk as soon as the power-up starts, not when it runs out.
    EXPECT_EQ(savedFile()["BarrierPowerUps"], 1);
    // A hurdle is switched off in two ways, object and collider, and both have to be undone at the
    // end.
    for (GameObject* h : hurdles()) {
        EXPECT_FALSE(h->activeSelf());
        EXPECT_FALSE(h->GetComponent<BoxCollider>()->enabled());
    }
    for (int id = 1; id <= 4; ++id) EXPECT_FALSE(button(id)->interactable);
    // Half-way the bar shows half the time left.
    frames(180);
    // 180 frames at 60 a second are 3 of the 6 seconds. The tolerance takes in the extra frame
    // after the click.
    EXPECT_NEAR(sm->barriersFillBar->fillAmount, 0.5f, 0.02f);
    // The frames waited here and the 180 before them should add up to 360, which is 6 seconds.
    const int back = framesUntil([&] { return !sm->disableBarriersPowerUpUsed; }, 400);
    EXPECT_NEAR(180 + back, 360, 2);
    for (GameObject* h : hurdles()) {
        EXPECT_TRUE(h->activeSelf());
        EXPECT_TRUE(h->GetComponent<BoxCollider>()->enabled());
    }
    // Bar and timer go back to full, ready for the next use.
    EXPECT_FLOAT_EQ(sm->barriersFillBar->fillAmount, 1.0f);
    EXPECT_FLOAT_EQ(sm->timeLeftForDisablingBarriers, 6.0f);
    EXPECT_TRUE(sm->disableBarriersFlag);
    for (int id = 1; id <= 4; ++id) EXPECT_TRUE(button(id)->interactable);
    // The grace second is 60 frames: the flag is still up after 55 and down after 65.
    frames(55);
    EXPECT_TRUE(sm->disableBarriersFlag);
    frames(10);
    EXPECT_FALSE(sm->disableBarriersFlag);
}

TEST_F(PowerUpTest, CharacterFreezesTheWalkersForSixSeconds) {
    save->CharacterPowerUps = 1;
    save->BarrierPowerUpTutorial = true;
    build(16);
    auto* walker = FindObjectOfType<Waypoints>();
    ASSERT_TRUE(walker);
    ASSERT_TRUE(button(2)->gameObject()->activeInHierarchy());
    button(2)->Click();
    frames(1);
    EXPECT_FALSE(walker->enabled());
    EXPECT_FALSE(walker->anim->GetBool("Move"));
    // Taken once the walker is frozen, so the comparison 300 frames later can be exact. Another 70
    // frames pass the 6 second mark at 360, and 10 more give it time to move off.
    const glm::vec3 held = walker->transform()->position();
    frames(300);
    EXPECT_EQ(walker->transform()->position(), held);
    frames(70);
    EXPECT_TRUE(walker->enabled());
    EXPECT_FALSE(sm->disableGranniesPowerUpUsed);
    frames(10);
    EXPECT_NE(walker->transform()->position(), held);
}

TEST_F(PowerUpTest, HammerOnTheLastVehicleWinsTheLevel) {
    save->HammerPowerUps = 1;
    save->HammerPowerUpTutorial = true;
    build(14);
    ASSERT_EQ(level->totalVehicles, 1);
    MovementScript* v = vehicles().front();
    button(3)->Click();
    frames(1);
    EXPECT_TRUE(sm->hammerPowerUpInUse && sm->hammerPowerUpUsed);
    EXPECT_TRUE(v->highlighterSprite->activeSelf());
    tap(screenOf(v->gameObject()));
    // The in-use flag covers the choice of a target and drops with the tap. The hammer object and
    // the remembered vehicle carry the rest of the strike.
    EXPECT_FALSE(sm->hammerPowerUpInUse);
    ASSERT_TRUE(sm->hammer);
    EXPECT_EQ(sm->VehicleToDisableOnHammerHit.get(), v);
    // The vehicle counts as out when the hammer lands, some frames after the tap, not at the tap
    // itself.
    ASSERT_GT(framesUntil([&] { return level->vehiclesParked == 1; }, 30), 0);
    EXPECT_TRUE(level->flag);  // the completion check ran: the level is won
    EXPECT_FALSE(v->GetComponent<BoxCollider>()->enabled());
    // The highlight and the locked buttons are released by the time the hammer object is gone.
    ASSERT_GT(framesUntil([&] { return !sm->hammer; }, 200), 0);
    EXPECT_FALSE(v->highlighterSprite->activeSelf());
    EXPECT_TRUE(button(1)->interactable);
}

TEST_F(PowerUpTest, CrusherThroughThreeVehiclesCountsThree) {
    save->CrusherPowerUps = 1;
    save->CrusherPowerUpTutorial = true;
    build(15);
    ASSERT_EQ(level->totalVehicles, 4);
    auto* cam = Camera::main();
    // Read before the click, because pressing the button starts the zoom.
    const float fov0 = cam->fieldOfView;
    button(4)->Click();
    frames(1);
    EXPECT_TRUE(sm->crusherPowerUpInUse);
    GameObject* blocks = level->crusherCubesContainer->child(0)->gameObject();
    ASSERT_TRUE(blocks->activeSelf());
    frames(70);
    // 70 frames are a little over a second, enough for the zoom out to finish. The view widens by
    // 22 / 16 = 1.375, so 40 degrees would become 55.
    EXPECT_NEAR(cam->fieldOfView, fov0 * 22.0f / 16.0f, 0.05f);
    // The block beside the -X edge on row 2 (z = 0) heads the crusher along that row.
    GameObject* block = blocks->transform()->GetChild(2)->gameObject();
    // The tag confirms that child 2 is a block that can be tapped, so a change in the order of the
    // blocks fails here and not at the tap.
    ASSERT_EQ(block->tag, "transparentCube");
    tap(screenOf(block, 0.0f));
    EXPECT_FALSE(blocks->activeSelf());
    ASSERT_TRUE(sm->crusher);
    // Unlike the hammer's flag, this one stays up after the tap until the crusher has finished its
    // run.
    ASSERT_GT(framesUntil([&] { return !sm->crusherPowerUpInUse; }, 300), 0);
    EXPECT_EQ(level->vehiclesParked, 3);
    EXPECT_EQ(level->counterText->text, "3/4");
    // Three of four vehicles are out, so the completion check must not have ended the level.
    EXPECT_FALSE(level->flag);
    frames(1);
    EXPECT_FALSE(sm->crusher);
    EXPECT_TRUE(button(2)->interactable);
    frames(70);  // the zoom back takes about a second from the launch
    EXPECT_NEAR(cam->fieldOfView, fov0, 0.05f);
}

TEST_F(PowerUpTest, LevelTwelveShowsTheBarrierTutorialOnceAndSavesIt) {
    save->BarrierPowerUps = 2;
    build(12);
    // The mark is set and saved when the tutorial opens, not when it is finished, so leaving
    // half-way does not bring it back.
    EXPECT_TRUE(save->BarrierPowerUpTutorial);
    EXPECT_EQ(savedFile()["BarrierPowerUpTutorial"], true);
    EXPECT_TRUE(sm->barrierTutorialPanel->activeSelf());
    EXPECT_TRUE(sm->barrierPointer->activeSelf());
    EXPECT_TRUE(sm->isTutorialActiveFlag);
    // Touches select nothing while it shows; the power-up's own button ends it.
    tap(screenOf(vehicles().front()->gameObject()));
    EXPECT_FALSE(sm->ms);
    button(1)->Click();
    frames(1);
    EXPECT_FALSE(sm->isTutorialActiveFlag);
    EXPECT_FALSE(sm->barrierTutorialPanel->activeSelf());
    EXPECT_FALSE(sm->barrierPointer->activeSelf());

    // One barrier is still in stock and level 13 has the same cones, so it is the saved mark that
    // keeps the tutorial closed.
    build(13);
    EXPECT_FALSE(sm->barrierTutorialPanel->activeSelf());
    EXPECT_FALSE(sm->isTutorialActiveFlag);
}

TEST_F(PowerUpTest, NoTutorialWithoutStockOrWithoutItsButton) {
    build(12);  // no barrier stock
    EXPECT_FALSE(sm->barrierTutorialPanel->activeSelf());
    // A tutorial that could not be shown must not be marked as seen, or the player would never get
    // it later.
    EXPECT_FALSE(save->BarrierPowerUpTutorial);
    save->BarrierPowerUps = 2;
    // Stock and cones are both present on this level, which leaves the hidden button as the reason
    // for no tutorial.
    build(8);  // up to level 10 the barrier button needs its flag
    EXPECT_FALSE(button(1)->gameObject()->activeSelf());
    EXPECT_FALSE(sm->barrierTutorialPanel->activeSelf());
    EXPECT_FALSE(save->BarrierPowerUpTutorial);
}

// The same pack, read for its pedestrian: built from the record and walking the route it holds.
class LivingBoard : public PowerUpTest {};

TEST_F(LivingBoard, APedestrianFromTheRecordWalksItsRouteFromChildOne) {
    build(16);
    ASSERT_TRUE(level->characters);
    ASSERT_EQ(level->characters->transform()->childCount(), 1);
    // The character's root holds the walker as child 0 and its route points as child 1.
    GameObject* root = level->characters->child(0)->gameObject();
    auto* walker = root->child(0)->gameObject()->GetComponent<Waypoints>();
    ASSERT_TRUE(walker);
    EXPECT_EQ(walker->tag(), "granny");
    Transform* holder = root->child(1);
    ASSERT_EQ(walker->waypoints.size(), 2u);
    ASSERT_EQ(holder->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // The walker's list has to follow the order of the holder's children, since that order is
        // the route.
        EXPECT_EQ(walker->waypoints[static_cast<size_t>(i)].get(), holder->GetChild(i)->gameObject());
        EXPECT_EQ(holder->GetChild(i)->gameObject()->name, "WP" + std::to_string(i));
    }
    // The far point keeps the record's x of 4 in world space, although the character itself was
    // placed at -4.
    EXPECT_NEAR(holder->GetChild(1)->position().x, 4.0f, 1e-4f);
    auto* info = root->GetComponent<CharacterInfo>();
    EXPECT_EQ(info->_waypointInfo.waypointsCount, 2);
    // It walks towards the far end, facing it, with its walk cycle on.
    const float x0 = walker->transform()->position().x;
    // One second of walking must cover more than 1 unit along +X.
    frames(60);
    EXPECT_GT(walker->transform()->position().x, x0 + 1.0f);
    EXPECT_GT(walker->transform()->forward().x, 0.99f);
    EXPECT_TRUE(walker->anim->GetBool("Move"));
}

TEST_F(LivingBoard, ABoardWithoutBlockingHurdlesOffersNoBarrier) {
    build(9);  // a water tile only
    ASSERT_TRUE(level->hurldesParentObj);  // still there for the board capture
    EXPECT_FALSE(button(1)->gameObject()->activeSelf());
    // Cones do block, so the same button appears on this level.
    build(12);
    EXPECT_TRUE(button(1)->gameObject()->activeSelf());
}

class HintTest : public PowerUpTest {};

TEST_F(HintTest, ShowsTheSolversNextSwipeForItsPriceAndNotWithoutTheCoins) {
    save->Coins = 150;
    build(12);
    auto* hint = sm->GetComponent<HintController>();
    ASSERT_TRUE(hint);
    ASSERT_TRUE(hint->hintButton->activeSelf());
    // pack() builds the records afresh with the same content that SetUp installed. The solver run
    // here and the hint controller therefore look at the same level 12 board.
    const LevelData rec = pack()[11];
    const pj::SolveResult plan =
        pj::solve(pj::boardFromLevel(rec, test::shippedTemplates()), pj::Goal::AllOut);
    ASSERT_TRUE(plan.solved);
    hint->ShowHint();
    ASSERT_TRUE(hint->lastAnswer.found);
    EXPECT_EQ(hint->lastAnswer.move, plan.plan.front());
    // A hint costs 100: 150 coins become 50, saved at once, and the second request finds too few
    // and takes nothing.
    EXPECT_EQ(save->Coins, 50);
    EXPECT_EQ(savedFile()["Coins"], 50);
    // The pointer hangs under the vehicle it hints at, so its parent shows whether the move's
    // index led to the right one.
    ASSERT_TRUE(hint->pointer);
    EXPECT_EQ(hint->pointer->transform()->parent()->gameObject(),
              vehicles()[static_cast<size_t>(plan.plan.front().vehicle)]->gameObject());

    hint->ShowHint();  // 50 coins: not enough
    EXPECT_EQ(save->Coins, 50);
    EXPECT_TRUE(hint->toast->gameObject()->activeSelf());
    EXPECT_EQ(hint->toast->text, "Not enough coins for a hint");
}

TEST_F(HintTest, AVehicleInFlightIsNotHinted) {
    save->Coins = 1000;
    build(12);
    auto* hint = sm->GetComponent<HintController>();
    const pj::SolveResult plan =
        pj::solve(pj::boardFromLevel(pack()[11], test::shippedTemplates()), pj::Goal::AllOut);
    MovementScript* first = vehicles()[static_cast<size_t>(plan.plan.front().vehicle)];
    // Sets the vehicle off directly in its planned direction, without a swipe, so that it is
    // already moving when the hint is asked for.
    first->MoveForward = plan.plan.front().forward;
    first->MoveBackward = !plan.plan.front().forward;
    first->startMoving = true;
    frames(2);
    // If the vehicle had already stopped, the comparison below would prove nothing about one in
    // flight.
    ASSERT_TRUE(first->startMoving);
    hint->ShowHint();
    ASSERT_TRUE(hint->lastAnswer.found);
    // Three of the four vehicles can leave at the start, so another move exists whichever of them
    // is on its way.
    EXPECT_NE(hint->lastAnswer.move.vehicle, plan.plan.front().vehicle);
}

TEST_F(HintTest, ChallengeBoardsOfferNoHint) {
    // Set before the build, so the scene comes up as a challenge. In regular play the same level
    // 12 does offer the hint.
    GameManager::Instance().isChallangeLevel = true;
    GameManager::Instance().CurrentChallangeLevel = 1;
    build(12);
    EXPECT_FALSE(sm->GetComponent<HintController>()->hintButton->activeSelf());
    // The game manager is shared between tests, so the flag is cleared for those that follow.
    GameManager::Instance().isChallangeLevel = false;
}

}  // namespace
}  // namespace cs
