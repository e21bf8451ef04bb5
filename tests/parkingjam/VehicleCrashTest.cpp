// Crashes and removals: a pedestrian or the train (with and without the revive panel open), water
// (the nose probe and the stream volume), and the hammer's removal counted as parked.
#include <gtest/gtest.h>

#include "VehicleTestSupport.h"

namespace cs::test {

namespace {

// A walker stand-in: immovable but dynamic, so it touches a vehicle standing still.
GameObject* walker(const std::string& tag, glm::vec3 pos) {
    GameObject* go = GameObject::Create("Walker");
    go->tag = tag;
    go->transform()->setLocalPosition(pos);
    // With a length of 1.5 the near face lies 0.75 before the centre; the tests below place the
    // walker by that face.
    go->AddComponent<BoxCollider>()->setSize({1.5f, 1.0f, 1.5f});
    auto* rb = go->AddComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setConstraints(RigidbodyConstraints::FreezeAll);
    // Starts as true so that a test can see a crash stop the walker and a reset set it going
    // again.
    go->AddComponent<Animator>()->SetBool("Move", true);
    return go;
}

}  // namespace

struct CrashCase {
    const char* tag;
    bool revivePanelOpen;
};

class VehicleCrash : public VehicleBoardFixture, public ::testing::WithParamInterface<CrashCase> {};

// Either way the vehicle loses its tag, stops, and is recorded together with what it hit. The
// panel decides the rest: open, the vehicle is merely set back and the level stays as it was;
// closed, the level is failed and the vehicle is thrown.
TEST_P(VehicleCrash, CrashReportsOnceUnlessTheRevivePanelIsOpen) {
    const CrashCase& c = GetParam();
    GameObject* panel = GameObject::Create("RevivePanel");
    panel->SetActive(c.revivePanelOpen);
    // The panel has to be in place before the contact, because whether it is active selects the
    // outcome.
    sm->revivePenal = panel;
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    v->MoveForward = true;  // its last drive
    // Overlapping the nose by 0.2 (nose at z = -1.25).
    GameObject* w = walker(c.tag, {0.0f, 0.5f, -1.25f - 0.2f + 0.75f});
    frames(3);

    EXPECT_EQ(v->tag(), "Untagged");
    EXPECT_TRUE(v->hasHitTheGranny);
    EXPECT_EQ(sm->lastVehicle.get(), v->gameObject());
    EXPECT_EQ(sm->lastWalker.get(), w);
    EXPECT_FALSE(v->startMoving);
    if (c.revivePanelOpen) {
        // The last drive was forwards along +Z, so the set-back goes towards -Z, from -3 to -3.7.
        // The nose then lies at -3.7 + 1.75 = -1.95, clear of the walker's near face at -0.7 -
        // 0.75 = -1.45.
        EXPECT_NEAR(v->transform()->position().z, -3.0f - 0.7f, 1e-4f);
        EXPECT_TRUE(v->rb->isKinematic());
        EXPECT_FALSE(level->flag);
        EXPECT_FALSE(sm->reviveUsed);
        EXPECT_FALSE(v->granny);
        EXPECT_TRUE(w->GetComponent<Animator>()->GetBool("Move"));
    } else {
        EXPECT_TRUE(level->flag);
        EXPECT_TRUE(sm->isRevive);  // the failure opened the revive offer
        EXPECT_EQ(v->granny.get(), w);
        // The three checks belong together: a kinematic body, or one with its height frozen, could
        // not be thrown up.
        EXPECT_FALSE(v->rb->isKinematic());
        EXPECT_EQ(v->rb->constraints(), RigidbodyConstraints::None);
        EXPECT_GT(v->transform()->position().y, 0.05f);  // thrown up
        EXPECT_FALSE(w->GetComponent<Animator>()->GetBool("Move"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, VehicleCrash,
                         ::testing::Values(CrashCase{"granny", false}, CrashCase{"granny", true},
                                           CrashCase{"train", false}, CrashCase{"train", true}));

class VehicleReset : public VehicleBoardFixture {};

TEST_F(VehicleReset, ResetPutsACrashedVehicleBackWhereItWasTouched) {
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    // ResetPos returns the vehicle to this stored pose, not to the place of the crash, so both
    // parts are filled in before it drives off.
    v->reSpawnPos = glm::vec3(0, 0, -3);
    v->reSpawnRotation = v->transform()->localRotation();
    swipe(v, true);
    // The near face is at 1.0 - 0.75 = 0.25 and the nose starts at -1.25, so the vehicle drives
    // 1.5 units before the crash.
    GameObject* w = walker("granny", {0.0f, 0.5f, 1.0f});
    ASSERT_GT(framesUntil([&] { return v->hasHitTheGranny; }, 120), 0);
    // Ten more frames let the thrown vehicle move away, so the exact position checked below has to
    // come from the reset.
    frames(10);
    // With time stopped here, the scale of 1 checked below can come only from ResetPos itself.
    Time::timeScale = 0.0f;

    v->ResetPos();
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(v->tag(), "Draggable");
    EXPECT_FALSE(v->hasHitTheGranny);
    EXPECT_EQ(v->transform()->localPosition(), glm::vec3(0, 0, -3));
    EXPECT_TRUE(v->rb->isKinematic());
    EXPECT_FALSE(v->startMoving || v->MoveForward || v->MoveBackward);
    // Position Z is the one thing not frozen: a vehicle facing +Z can again slide along its lane
    // but neither turn, rise nor drift sideways.
    EXPECT_EQ(v->rb->constraints(), RigidbodyConstraints::FreezeRotation |
                                        RigidbodyConstraints::FreezePositionX |
                                        RigidbodyConstraints::FreezePositionY);
    // The reset also sets the walker moving again, not just the vehicle.
    EXPECT_TRUE(w->GetComponent<Animator>()->GetBool("Move"));
}

// ---- water ----

struct ProbeCase {
    bool waterLevel;
    bool sinks;
};

class VehicleWaterProbe : public VehicleBoardFixture, public ::testing::WithParamInterface<ProbeCase> {};

// The stream's near face is at -1.15 - 0.05 = -1.2, which is 0.05 beyond the nose at -1.25. The
// body never touches it, so only the probe can make the vehicle sink, and only on a water level.
TEST_P(VehicleWaterProbe, VehicleStandingStillSinksWhenItsProbeSeesWater) {
    const ProbeCase& c = GetParam();
    level->isWaterLevel = c.waterLevel;
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    // A sliver of stream just past the nose, under the probe but clear of the body.
    GameObject* stream = trigger("Stream", "stream", {0.0f, 0.25f, -1.15f}, {0.1f, 0.5f, 0.1f});
    stream->layer = LayerMask::Water;
    frames(20);
    EXPECT_EQ(!v->rb->isKinematic(), c.sinks);
    // Sinking turns the body dynamic and raises its mass from 1 to 500; without the water level
    // both keep their values although the stream is there.
    EXPECT_EQ(v->rb->mass(), c.sinks ? 500.0f : 1.0f);
    if (c.sinks) {
        EXPECT_EQ(v->rb->constraints(), RigidbodyConstraints::None);
        EXPECT_LT(v->transform()->position().y, -0.5f);
    } else {
        EXPECT_FLOAT_EQ(v->transform()->position().y, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, VehicleWaterProbe,
                         ::testing::Values(ProbeCase{true, true}, ProbeCase{false, false}));

struct StreamCase {
    bool revivePanelOpen;
};

class VehicleDrowning : public VehicleBoardFixture, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(VehicleDrowning, DrivingIntoWaterSplashesAndReportsUnlessReviveIsOpen) {
    GameObject* panel = GameObject::Create("RevivePanel");
    panel->SetActive(GetParam().revivePanelOpen);
    sm->revivePenal = panel;
    level->isWaterLevel = true;
    HurdleTemplate water;
    water.index = 4;
    water.name = "water";
    water.tag = "stream";
    // glm takes the w part of a quaternion first, so 1, 0, 0, 0 means no rotation.
    GameObject* tile = Instantiate(makeHurdleTemplate(water), glm::vec3(0, 0, 0), glm::quat(1, 0, 0, 0));
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    swipe(v, true);
    // The lost tag marks the moment the water was reported. The 30 frames after it give the
    // vehicle time to go under and would also reveal a second splash.
    ASSERT_GT(framesUntil([&] { return v->tag() == "Untagged"; }, 120), 0);
    frames(30);

    EXPECT_EQ(played("splash"), 1);
    EXPECT_EQ(sm->lastVehicle.get(), v->gameObject());
    EXPECT_EQ(sm->lastWalker.get(), tile);
    // The failure and the granny reference depend on the panel being closed, whereas lastVehicle
    // and lastWalker are recorded in both cases.
    EXPECT_EQ(level->flag, !GetParam().revivePanelOpen);
    EXPECT_EQ(v->granny.get(), GetParam().revivePanelOpen ? nullptr : tile);
    EXPECT_LT(v->transform()->position().y, -0.5f);  // the probe saw it first and it went under
}

INSTANTIATE_TEST_SUITE_P(Table, VehicleDrowning, ::testing::Values(StreamCase{false}, StreamCase{true}));

// ---- hammer ----

struct HammerCase {
    int totalVehicles;
    bool completes;
};

class VehicleHammer : public VehicleBoardFixture, public ::testing::WithParamInterface<HammerCase> {};

// The removed vehicle counts towards the total: 1 of 1 completes the level and moves ParkingLevel
// from 7 to 8, while 1 of 3 only updates the counter text.
TEST_P(VehicleHammer, HammerCountsAsParkedButLeavesTheRoadCount) {
    const HammerCase& c = GetParam();
    level->totalVehicles = c.totalVehicles;
    save->ParkingLevel = 7;
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    Ref<GameObject> obj = v->gameObject();
    sm->hammerPowerUpUsed = true;
    // Starting from 0, a removal that also took the vehicle off the road count would show up as
    // -1.
    sm->vehiclesOnRoad = 0;

    // No frame runs before the checks that follow, so the count, the text, the level progress and
    // the disabled collider must all be settled within this call.
    v->HammerCompletionMethod();
    EXPECT_EQ(level->vehiclesParked, 1);
    EXPECT_EQ(level->counterText->text, "1/" + std::to_string(c.totalVehicles));
    EXPECT_EQ(level->flag, c.completes);
    EXPECT_EQ(save->ParkingLevel, c.completes ? 8 : 7);
    EXPECT_EQ(sm->vehiclesOnRoad, 0);
    EXPECT_FALSE(v->GetComponent<BoxCollider>()->enabled());

    // The two waits bracket the end of the power-up: after 0.4 seconds the vehicle has shrunk to
    // nothing but the hammer still counts as in use, and by 0.8 seconds it has been released.
    runSeconds(0.4);
    EXPECT_NEAR(v->transform()->localScale().x, 0.0f, 1e-4f);
    EXPECT_TRUE(sm->hammerPowerUpUsed);
    runSeconds(0.4);
    EXPECT_FALSE(sm->hammerPowerUpUsed);
    EXPECT_TRUE(obj);  // shrunk, not destroyed
}

INSTANTIATE_TEST_SUITE_P(Table, VehicleHammer, ::testing::Values(HammerCase{1, true}, HammerCase{3, false}));

}  // namespace cs::test
