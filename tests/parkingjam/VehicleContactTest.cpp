// Driving and contacts: stopping and setting back on vehicles and hurdles, what the bumped side
// shows, the trigger tables, haptics, the per-step set-back while touching a vehicle, crashes.
#include <gtest/gtest.h>

#include "VehicleTestSupport.h"
#include "engine/Particles.h"
#include "parkingjam/Hurdle.h"

namespace cs::test {

namespace {

// A static block tagged like a board piece, for contacts without a whole hurdle.
GameObject* block(const std::string& tag, glm::vec3 pos, glm::vec3 size, bool dynamicFrozen = false) {
    GameObject* go = GameObject::Create(tag + "Block");
    go->tag = tag;
    go->transform()->setLocalPosition(pos);
    go->AddComponent<BoxCollider>()->setSize(size);
    if (dynamicFrozen) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->setUseGravity(false);
        rb->setConstraints(RigidbodyConstraints::FreezeAll);
    }
    return go;
}

}  // namespace

class VehicleContact : public VehicleBoardFixture {};

TEST_F(VehicleContact, DrivingIntoParkedVehicleStopsSetsBackAndUpsetsTheOther) {
    save->usevibration = true;
    // A on column 2, rows 0-1; B on rows 3-4 of the same column; row 2 is free.
    MovementScript* a = spawnReady(Facing::PosZ, {0.0f, -3.0f});
    MovementScript* b = spawnReady(Facing::PosZ, {0.0f, 3.0f});
    swipe(a, true);
    ASSERT_GT(untilStopped(a), 0);

    const float z = a->transform()->position().z;
    // Touching happens with A's centre at -0.5 (less up to a step of penetration); without the
    // 0.35 set-back it would rest there. Either way it stays inside its new cells (centre -1).
    EXPECT_LT(z, -0.6f);
    EXPECT_GT(z, -1.25f);
    EXPECT_FLOAT_EQ(a->transform()->position().x, 0.0f);
    EXPECT_TRUE(a->rb->isKinematic());
    EXPECT_EQ(a->gameObject()->layer, LayerMask::Vehicles);
    EXPECT_FALSE(a->movingVehicleLayerTag);
    EXPECT_FLOAT_EQ(b->transform()->position().z, 3.0f);

    EXPECT_EQ(played("hit"), 1);
    EXPECT_TRUE(a->explosionEffect->GetComponent<ParticleSystem>()->isAlive());
    EXPECT_EQ(playingEmojis(b->angryEmojies), 1);
    EXPECT_EQ(playingEmojis(a->angryEmojies), 0);
    EXPECT_TRUE(b->arm->activeSelf());
    EXPECT_EQ(b->GetComponent<Animator>()->triggersFired(), std::vector<std::string>{"back"});
    EXPECT_EQ(Haptics::pulses(), 0);

    runSeconds(0.7);
    EXPECT_FALSE(b->arm->activeSelf());
}

TEST_F(VehicleContact, DrivingPutsTheVehicleOnTheMovingLayerAtItsSpeed) {
    MovementScript* a = spawnReady(Facing::PosX, {-3.0f, 0.0f});
    EXPECT_FLOAT_EQ(a->speed, 15.0f * 55.0f);
    swipe(a, false);
    frames(3);
    EXPECT_EQ(a->gameObject()->layer, LayerMask::MovingVehicle);
    EXPECT_TRUE(a->movingVehicleLayerTag);
    EXPECT_FALSE(a->rb->isKinematic());
    // Backwards along +X: velocity is -forward * speed * fixed step.
    EXPECT_NEAR(a->rb->velocity().x, -15.0f * 55.0f * Time::fixedDeltaTime, 1e-3f);
    EXPECT_NEAR(a->rb->velocity().z, 0.0f, 1e-4f);
}

// ---- bumping another vehicle: the trigger the bumped one plays ----

struct BumpCase {
    Facing mover;
    glm::vec2 moverAt;
    Facing bumped;
    glm::vec2 bumpedAt;
    const char* trigger;
};

class VehicleBumpTrigger : public VehicleBoardFixture, public ::testing::WithParamInterface<BumpCase> {};

TEST_P(VehicleBumpTrigger, BumpedVehicleGetsTheTriggerOfItsFacing) {
    const BumpCase& c = GetParam();
    MovementScript* mover = spawnReady(c.mover, c.moverAt);
    MovementScript* bumped = spawnReady(c.bumped, c.bumpedAt);
    swipe(mover, true);
    ASSERT_GT(untilStopped(mover), 0);
    EXPECT_EQ(bumped->GetComponent<Animator>()->triggersFired(), std::vector<std::string>{c.trigger});
    EXPECT_TRUE(bumped->arm->activeSelf());
    EXPECT_TRUE(mover->GetComponent<Animator>()->triggersFired().empty());
}

// Movers on column 2 (Z axis) or row 2 (X axis); the bumped vehicle stands across or along the
// mover's lane one free cell ahead.
INSTANTIATE_TEST_SUITE_P(Table, VehicleBumpTrigger,
                         ::testing::Values(BumpCase{Facing::PosZ, {0, -3}, Facing::NegX, {-1, 2}, "left"},
                                           BumpCase{Facing::PosZ, {0, -3}, Facing::PosX, {-1, 2}, "right"},
                                           BumpCase{Facing::PosZ, {0, -3}, Facing::PosZ, {0, 3}, "back"},
                                           BumpCase{Facing::PosZ, {0, -3}, Facing::NegZ, {0, 3}, "front"},
                                           BumpCase{Facing::PosX, {-3, 0}, Facing::NegX, {3, 0}, "front"},
                                           BumpCase{Facing::PosX, {-3, 0}, Facing::PosX, {3, 0}, "back"},
                                           BumpCase{Facing::PosX, {-3, 0}, Facing::PosZ, {2, 1}, "left"},
                                           BumpCase{Facing::PosX, {-3, 0}, Facing::NegZ, {2, 1}, "right"}));

// ---- hitting a barrier: its trigger, by both facings and the drive direction ----

struct HurdleCase {
    Facing vehicle;
    Facing hurdle;
    bool forward;
    const char* trigger;
};

glm::vec2 axisOf(Facing f) {
    switch (f) {
        case Facing::PosZ:
            return {0, 1};
        case Facing::NegZ:
            return {0, -1};
        case Facing::PosX:
            return {1, 0};
        case Facing::NegX:
            return {-1, 0};
    }
    return {0, 0};
}

HurdleTemplate hurdleKind(const char* name, const char* tag = "Hurdle") {
    HurdleTemplate h;
    h.index = 1;
    h.name = name;
    h.tag = tag;
    return h;
}

GameObject* placeHurdle(const HurdleTemplate& h, glm::vec2 xz, float yaw) {
    return Instantiate(makeHurdleTemplate(h), glm::vec3(xz.x, 0, xz.y), eulerToQuat({0, yaw, 0}));
}

class VehicleHurdleTrigger : public VehicleBoardFixture, public ::testing::WithParamInterface<HurdleCase> {};

TEST_P(VehicleHurdleTrigger, BarrierGetsTheTriggerOfBothFacingsAndDirection) {
    const HurdleCase& c = GetParam();
    // The vehicle stands three units off the centre, the barrier two units the other way, so the
    // drive crosses one free cell before the hit.
    const glm::vec2 ahead = axisOf(c.vehicle) * (c.forward ? 1.0f : -1.0f);
    GameObject* h = placeHurdle(hurdleKind("barrier"), ahead * 2.0f, yawOf(c.hurdle));
    MovementScript* v = spawnReady(c.vehicle, -ahead * 3.0f);
    swipe(v, c.forward);
    ASSERT_GT(untilStopped(v), 0);

    const std::vector<std::string> fired = h->GetComponent<Animator>()->triggersFired();
    EXPECT_EQ(fired, std::vector<std::string>{c.trigger})
        << facingName(c.vehicle) << " into " << facingName(c.hurdle);
    EXPECT_EQ(played("hit"), 1);
    EXPECT_EQ(playingEmojis(v->angryEmojies), 1);
    EXPECT_TRUE(v->rb->isKinematic());
    // Set back: the vehicle rests short of where it touched (centre 2.5 units from its start).
    const glm::vec2 at(v->transform()->position().x, v->transform()->position().z);
    const float travelled = glm::dot(at + ahead * 3.0f, ahead);
    EXPECT_GT(travelled, 1.75f);
    EXPECT_LT(travelled, 2.5f - 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Forwards, VehicleHurdleTrigger,
                         ::testing::Values(HurdleCase{Facing::PosZ, Facing::NegZ, true, "up"},
                                           HurdleCase{Facing::PosZ, Facing::PosZ, true, "down"},
                                           HurdleCase{Facing::PosZ, Facing::NegX, true, "left"},
                                           HurdleCase{Facing::PosZ, Facing::PosX, true, "right"},
                                           HurdleCase{Facing::NegZ, Facing::NegZ, true, "down"},
                                           HurdleCase{Facing::NegZ, Facing::PosZ, true, "up"},
                                           HurdleCase{Facing::NegZ, Facing::NegX, true, "right"},
                                           HurdleCase{Facing::NegZ, Facing::PosX, true, "left"},
                                           HurdleCase{Facing::PosX, Facing::NegZ, true, "right"},
                                           HurdleCase{Facing::PosX, Facing::PosZ, true, "left"},
                                           HurdleCase{Facing::PosX, Facing::NegX, true, "up"},
                                           HurdleCase{Facing::PosX, Facing::PosX, true, "down"},
                                           HurdleCase{Facing::NegX, Facing::NegZ, true, "left"},
                                           HurdleCase{Facing::NegX, Facing::PosZ, true, "right"},
                                           HurdleCase{Facing::NegX, Facing::NegX, true, "down"},
                                           HurdleCase{Facing::NegX, Facing::PosX, true, "up"}));

INSTANTIATE_TEST_SUITE_P(Backwards, VehicleHurdleTrigger,
                         ::testing::Values(HurdleCase{Facing::PosZ, Facing::NegZ, false, "down"},
                                           HurdleCase{Facing::PosZ, Facing::PosZ, false, "up"},
                                           HurdleCase{Facing::PosZ, Facing::NegX, false, "right"},
                                           HurdleCase{Facing::PosZ, Facing::PosX, false, "left"},
                                           HurdleCase{Facing::NegZ, Facing::NegZ, false, "up"},
                                           HurdleCase{Facing::NegZ, Facing::PosZ, false, "down"},
                                           HurdleCase{Facing::NegZ, Facing::NegX, false, "left"},
                                           HurdleCase{Facing::NegZ, Facing::PosX, false, "right"},
                                           HurdleCase{Facing::PosX, Facing::NegZ, false, "left"},
                                           HurdleCase{Facing::PosX, Facing::PosZ, false, "right"},
                                           HurdleCase{Facing::PosX, Facing::NegX, false, "down"},
                                           HurdleCase{Facing::PosX, Facing::PosX, false, "up"},
                                           HurdleCase{Facing::NegX, Facing::NegZ, false, "right"},
                                           HurdleCase{Facing::NegX, Facing::PosZ, false, "left"},
                                           HurdleCase{Facing::NegX, Facing::NegX, false, "up"},
                                           HurdleCase{Facing::NegX, Facing::PosX, false, "down"}));

TEST_F(VehicleContact, ObstacleWithoutBarrierFacingGetsRight) {
    GameObject* cone = placeHurdle(hurdleKind("cone"), {0, 2}, 0.0f);
    ASSERT_EQ(cone->GetComponent<Hurdle>(), nullptr);
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    swipe(v, true);
    ASSERT_GT(untilStopped(v), 0);
    EXPECT_EQ(cone->GetComponent<Animator>()->triggersFired(), std::vector<std::string>{"right"});
}

// ---- haptics: only a hurdle hit, and only with vibration on ----

struct HapticCase {
    bool vibration;
    bool hurdle;  // else a parked vehicle
    int pulses;
};

class VehicleHaptics : public VehicleBoardFixture, public ::testing::WithParamInterface<HapticCase> {};

TEST_P(VehicleHaptics, PulseOnHurdleHitOnlyWithVibrationOn) {
    const HapticCase& c = GetParam();
    save->usevibration = c.vibration;
    if (c.hurdle)
        placeHurdle(hurdleKind("bollard"), {0, 2}, 0.0f);
    else
        spawnReady(Facing::PosZ, {0, 3});
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    swipe(v, true);
    ASSERT_GT(untilStopped(v), 0);
    EXPECT_EQ(Haptics::pulses(), c.pulses);
}

INSTANTIATE_TEST_SUITE_P(Table, VehicleHaptics,
                         ::testing::Values(HapticCase{true, true, 1}, HapticCase{false, true, 0},
                                           HapticCase{true, false, 0}, HapticCase{false, false, 0}));

// ---- staying in contact with a vehicle: set back on every step it lasts ----

struct StayCase {
    const char* tag;
    float expectedShift;  // along -Z, for a +Z vehicle that last drove forwards
};

class VehicleContactStay : public VehicleBoardFixture, public ::testing::WithParamInterface<StayCase> {};

TEST_P(VehicleContactStay, SetBackOnEveryStepOfContactWithAVehicle) {
    const StayCase& c = GetParam();
    Time::fixedDeltaTime = 0.02f;
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    // Committed to its exit, so the first touch neither stops nor sets it back; still kinematic,
    // it is moved by nothing but its own set-backs. The block overlaps its nose by 0.8.
    v->isWaiting = true;
    v->MoveForward = true;
    block(c.tag, {0.0f, 0.5f, -1.25f - 0.8f + 0.75f}, {1.5f, 1.0f, 1.5f}, true);
    for (int i = 0; i < 12; ++i) Engine::frame(0.02f);
    EXPECT_NEAR(v->transform()->position().z, -3.0f - c.expectedShift, 1e-4f);
}

// 0.8 of overlap takes three set-backs of 0.35 to clear; a hurdle sets back once, on the first touch.
INSTANTIATE_TEST_SUITE_P(Table, VehicleContactStay,
                         ::testing::Values(StayCase{"Draggable", 3 * 0.35f}, StayCase{"Hurdle", 0.35f},
                                           StayCase{"Untagged", 0.0f}));

// ---- the barrier grace window at the end of the barrier power-up ----

TEST_F(VehicleContact, HurdleHitDuringTheGraceWindowIsPassableForTwoSeconds) {
    sm->disableBarriersFlag = true;
    GameObject* h = placeHurdle(hurdleKind("barrier"), {0, 2}, 0.0f);
    auto* box = h->GetComponent<BoxCollider>();
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    swipe(v, true);
    ASSERT_GT(untilStopped(v), 0);
    EXPECT_EQ(v->hurdle.get(), h);
    EXPECT_EQ(h->layer, LayerMask::Water);
    EXPECT_FALSE(box->enabled());
    runSeconds(1.9);
    EXPECT_FALSE(box->enabled());
    runSeconds(0.2);
    EXPECT_TRUE(box->enabled());
    EXPECT_EQ(h->layer, LayerMask::Hurdle);
}

// ---- the board's sound pools, taken in rotation ----

TEST_F(VehicleContact, SoundSourcesAreTakenInRotationAndTheEngineIndexIsKept) {
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    std::vector<AudioSource*> taken;
    for (int i = 0; i < 6; ++i) taken.push_back(v->AvailableAudioSrc());
    const std::vector<AudioSource*> expected = {sm->audioSrcArr[0].get(), sm->audioSrcArr[1].get(),
                                                sm->audioSrcArr[2].get(), sm->audioSrcArr[3].get(),
                                                sm->audioSrcArr[0].get(), sm->audioSrcArr[1].get()};
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(sm->oneShotClipCounter, 2);

    sm->engineSoundCounter = 2;  // past the end of the two-source pool: back to the first
    EXPECT_EQ(v->AvailableEngineSrc(), sm->engineSrcArr[0].get());
    EXPECT_EQ(v->EngineAudioSrcIndex, 0);
    EXPECT_EQ(v->AvailableEngineSrc(), sm->engineSrcArr[1].get());
    EXPECT_EQ(v->EngineAudioSrcIndex, 1);

    sm->audioSrcArr.clear();
    EXPECT_EQ(v->AvailableAudioSrc(), nullptr);
}

}  // namespace cs::test
