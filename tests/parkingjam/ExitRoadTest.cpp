// The whole way out: exit zone, boundary, the turn, the timed road legs, the exit gate and the
// removal; holding at an occupied exit point; the car-out win; the all-sides single move.
#include <gtest/gtest.h>

#include <memory>

#include <glm/gtx/norm.hpp>

#include "VehicleTestSupport.h"
#include "parkingjam/Tutorial.h"

namespace cs::test {

namespace {

// The road waypoints a vehicle reaches, in order, and when.
struct RoadLog {
    std::vector<int> reached;
    std::vector<double> at;
    void look(const Transform* t) {
        const glm::vec3 p = t->position();
        for (int k = 0; k < 4; ++k)
            if (glm::length2(p - kRoad[static_cast<std::size_t>(k)]) < 1e-4f &&
                (reached.empty() || reached.back() != k)) {
                reached.push_back(k);
                at.push_back(Time::time);
            }
    }
};

// Rides on the vehicle: a finished leg is still visible in the next frame's LateUpdate (the next
// leg moves only after it), and the last one when the vehicle is removed at the end of its frame.
// Shared with the test: the vehicle may outlive the test body until the fixture tears the scene down.
struct RoadWatcher : Component {
    std::shared_ptr<RoadLog> log;
    void LateUpdate() override { log->look(transform()); }
    void OnDestroy() override { log->look(transform()); }
};

}  // namespace

struct RoadCase {
    Facing facing;
    glm::vec2 at;
    bool forward;
    std::vector<int> waypoints;
    std::vector<float> legs;  // lengths, exit point first
};

class ExitRoad : public VehicleBoardFixture, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(ExitRoad, VehicleDrivesOffAlongItsWaypointsAndIsCountedAtTheGate) {
    const RoadCase& c = GetParam();
    addExitTriggers();
    MovementScript* v = spawnReady(c.facing, c.at);
    Ref<MovementScript> ref = v;
    Ref<GameObject> points = v->pointsObj;
    swipe(v, c.forward);

    ASSERT_GT(framesUntil([&] { return ref->boundaryFlag; }, 120), 0);
    const double onRoad = Time::time;
    EXPECT_TRUE(v->isWaiting);
    EXPECT_EQ(v->gameObject()->layer, LayerMask::IgnoreVehicle);
    EXPECT_EQ(sm->vehiclesOnRoad, 1);
    EXPECT_TRUE(v->tyresTrail->activeSelf());
    EXPECT_TRUE(v->rb->isKinematic());
    EXPECT_EQ(played("click"), 1);  // the skid
    AudioSource* engine = sm->engineSrcArr[static_cast<std::size_t>(v->EngineAudioSrcIndex)].get();
    EXPECT_TRUE(engine->isPlaying());

    auto log = std::make_shared<RoadLog>();
    v->gameObject()->AddComponent<RoadWatcher>()->log = log;
    ASSERT_GT(framesUntil([&] { return !ref; }, 60 * 10), 0);
    EXPECT_EQ(log->reached, c.waypoints);

    // Arrivals: the 0.25 s turn, then each leg in length / 22.5 s (a frame or two of slack for
    // tweens starting on the frame after they are made).
    double expected = onRoad + 0.25;
    for (std::size_t i = 0; i < log->at.size() && i < c.legs.size(); ++i) {
        expected += c.legs[i] / 22.5;
        EXPECT_NEAR(log->at[i], expected, 3.5 / 60.0) << "waypoint " << log->reached[i];
    }

    EXPECT_EQ(level->vehiclesParked, 1);
    EXPECT_EQ(level->counterText->text, "1/3");
    EXPECT_EQ(sm->vehiclesOnRoad, 0);
    EXPECT_EQ(played("coin"), 1);  // passing the gate
    EXPECT_FALSE(engine->isPlaying());
    frames(1);
    EXPECT_FALSE(points);  // the detached exit points went with it
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExitRoad,
    ::testing::Values(RoadCase{Facing::PosZ, {2, -1}, true, {0, 1, 2, 3}, {6, 16, 16, 29}},
                      RoadCase{Facing::PosZ, {2, -1}, false, {2, 3}, {11.75f, 29}},
                      RoadCase{Facing::NegX, {-1, 2}, true, {3}, {19}}));

TEST_F(ExitRoad, LastVehicleThroughTheGateCompletesTheLevel) {
    addExitTriggers();
    level->totalVehicles = 1;
    level->counterText->text = "0/1";
    save->ParkingLevel = 12;
    MovementScript* v = spawnReady(Facing::NegX, {-1, 2});
    swipe(v, true);
    ASSERT_GT(framesUntil([&] { return level->vehiclesParked == 1; }, 600), 0);
    EXPECT_TRUE(level->flag);
    EXPECT_EQ(save->ParkingLevel, 13);
    EXPECT_EQ(level->counterText->text, "1/1");
}

// ---- holding at an occupied exit point ----

TEST_F(ExitRoad, VehicleHoldsWhileItsExitPointIsTakenAndDrivesOnWhenFree) {
    addExitTriggers();
    MovementScript* v = spawnReady(Facing::PosZ, {2, -1});
    // Another vehicle sitting on the front exit point (2, 8), lengthwise along the road.
    GameObject* other = GameObject::Create("Other");
    other->tag = "Draggable";
    other->layer = LayerMask::IgnoreVehicle;
    other->transform()->setLocalPosition({2.0f, 0.0f, 8.0f});
    auto* box = other->AddComponent<BoxCollider>();
    box->setSize({3.5f, 1.0f, 1.5f});
    box->setCenter({0.0f, 0.6f, 0.0f});
    other->AddComponent<Rigidbody>()->setKinematic(true);
    frames(3);
    ASSERT_TRUE(v->point0->stayFlag);

    swipe(v, true);
    ASSERT_GT(framesUntil([&] { return !v->stayBool; }, 120), 0);
    EXPECT_TRUE(v->isWaiting);
    EXPECT_FALSE(v->startMoving);
    EXPECT_TRUE(v->rb->isKinematic());
    EXPECT_EQ(playingEmojis(v->angryEmojies), 1);
    const glm::vec3 held = v->transform()->position();
    runSeconds(1.0);
    EXPECT_EQ(v->transform()->position(), held);
    EXPECT_FALSE(v->boundaryFlag);

    other->Destroy();
    ASSERT_GT(framesUntil([&] { return v->stayBool && v->startMoving; }, 10), 0);
    ASSERT_GT(framesUntil([&] { return v->boundaryFlag; }, 60), 0);
    EXPECT_EQ(v->waypointIndex, 0);
}

// ---- car-out ----

TEST_F(ExitRoad, CarOutVehicleWinsAtTheGateWhateverIsLeft) {
    addExitTriggers();
    GameManager::Instance().isChallangeLevel = true;
    GameManager::Instance().CurrentChallangeLevel = 4;
    sm->HUD = GameObject::Create("HUD");
    sm->confettiParticles = GameObject::Create("Confetti");
    sm->confettiParticles->SetActive(false);
    sm->completePanel = GameObject::Create("CompletePanel");
    sm->completePanel->SetActive(false);
    auto* win = GameObject::Create("WinSound")->AddComponent<AudioSource>();
    win->clip = AudioClips::get("win");
    sm->WinSound = win;
    save->Coins = 0;
    save->ParkingLevel = 9;

    VehicleTemplate t = car();
    t.index = 9;
    t.name = "police car";
    t.kind = "police car";
    t.isCarOutVehicle = true;
    t.speed = 16.0f;
    MovementScript* v = spawnReady(Facing::PosZ, {2, -1}, t);
    EXPECT_TRUE(v->bodyParent->child(0)->gameObject()->activeSelf());  // (4 - 1) mod 3
    ASSERT_EQ(sm->CarOutAudioScrArr.size(), 3u);

    swipe(v, true);
    ASSERT_GT(framesUntil([&] { return v->isWaiting; }, 120), 0);
    EXPECT_FALSE(sm->swipingEnabled);

    ASSERT_GT(framesUntil([&] { return level->vehiclesParked == 1; }, 600), 0);
    EXPECT_EQ(level->counterText->text, "0/3");  // not written on a challenge level
    EXPECT_FALSE(sm->HUD->activeSelf());
    EXPECT_TRUE(sm->confettiParticles->activeSelf());
    for (auto& siren : sm->CarOutAudioScrArr) EXPECT_FALSE(siren->enabled());
    EXPECT_EQ(played("win"), 1);
    EXPECT_EQ(save->ParkingLevel, 9);  // a challenge does not advance the regular level

    runSeconds(2.1);
    EXPECT_TRUE(sm->completePanel->activeSelf());
    EXPECT_EQ(save->Coins, challengeReward(4));
}

// ---- all-sides ----

TEST_F(ExitRoad, AllSidesVehicleMakesOneHalfTimeMoveAndStays) {
    addExitTriggers();
    MovementScript* v = spawnReady(Facing::PosZ, {2, -1});
    v->isNewModeVehicle = true;
    v->speed *= 2.0f;
    Ref<MovementScript> ref = v;
    swipe(v, true);
    ASSERT_GT(framesUntil([&] { return ref->boundaryFlag; }, 120), 0);
    const double onRoad = Time::time;
    auto log = std::make_shared<RoadLog>();
    v->gameObject()->AddComponent<RoadWatcher>()->log = log;
    frames(120);
    ASSERT_TRUE(ref);
    EXPECT_EQ(log->reached, std::vector<int>{0});
    ASSERT_EQ(log->at.size(), 1u);
    EXPECT_NEAR(log->at[0], onRoad + 0.25 + 6.0 / 22.5 * 0.5, 3.5 / 60.0);
    EXPECT_EQ(v->waypointIndex, 0);
    EXPECT_EQ(v->timeIndex, 0);
}

// ---- barrier gate and the tutorial on the way out ----

TEST_F(ExitRoad, BarrierGateOpensWhileTheVehiclePassesAndClosesBehindIt) {
    addExitTriggers();
    // On the first road leg of a +Z exit, from (2, 8) to (8, 8).
    GameObject* barrier = trigger("BarrierGate", "parking", {5.0f, 0.5f, 8.0f}, {0.5f, 1.0f, 3.0f});
    auto* anim = barrier->AddComponent<Animator>();
    MovementScript* v = spawnReady(Facing::PosZ, {2, -1});
    swipe(v, true);
    ASSERT_GT(framesUntil([&] { return anim->GetBool("up"); }, 240), 0);
    EXPECT_FALSE(anim->GetBool("down"));
    ASSERT_GT(framesUntil([&] { return anim->GetBool("down"); }, 240), 0);
    EXPECT_FALSE(anim->GetBool("up"));
    EXPECT_GT(v->transform()->position().x, 5.0f);
}

TEST_F(ExitRoad, CrossingTheBoundaryMovesTheTutorialPointerOn) {
    addExitTriggers();
    MovementScript* first = spawnReady(Facing::PosZ, {2, -1});
    MovementScript* second = spawnReady(Facing::NegX, {-1, 2});
    auto* tutorial = GameObject::Create("Tutorial")->AddComponent<Tutorial>();
    tutorial->handPointerPrefab = makeHandPointerTemplate();
    ASSERT_EQ(Tutorial::instance.get(), tutorial);
    tutorial->AddCar(first->gameObject());
    tutorial->AddCar(second->gameObject());
    swipe(first, true);
    ASSERT_GT(framesUntil([&] { return first->boundaryFlag; }, 120), 0);
    ASSERT_EQ(tutorial->cars.size(), 1u);
    EXPECT_EQ(tutorial->cars[0].get(), second->gameObject());
    EXPECT_TRUE(tutorial->pointers[0]->activeSelf());
}

}  // namespace cs::test
