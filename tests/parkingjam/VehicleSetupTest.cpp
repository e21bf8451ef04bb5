// Vehicle set-up: the delay before it is ready, the one-off speed scaling, the axis constraints,
// the detached exit points, the body and trail skins (regular, challenge, car-out) and the sirens.
#include <gtest/gtest.h>

#include "VehicleTestSupport.h"
#include "engine/Render.h"

namespace cs::test {

// Spawns vehicles on the hand-built board and checks the state that set-up leaves on them. The
// plain tests use this fixture, while the axis and skin tables use parameterised siblings built on
// the same board. Global inputs such as the saved packs and the challenge level are written before
// a vehicle is spawned, because the checks read what set-up made of them. After that, frames have
// to run: set-up finishes a little after activation, and destroyed children leave at the end of a
// frame.
class VehicleSetup : public VehicleBoardFixture {};

TEST_F(VehicleSetup, ReadyOnlyAfterTheShortDelayWithExitPointsAtTheRoot) {
    MovementScript* v = spawn(Facing::PosZ, {0, -3});
    EXPECT_FALSE(v->isVehicleReady);
    EXPECT_EQ(v->pointsObj->transform()->parent(), v->transform());
    // Two frames are enough for the delay to pass. The assertions before this line therefore see
    // the state straight after activation, with the exit points still parented to the vehicle.
    frames(2);
    ASSERT_TRUE(v->isVehicleReady);
    EXPECT_EQ(v->pointsObj->transform()->parent(), nullptr);
    // A zero local position on a root object means the world origin, so the container does not
    // keep the offset of the vehicle it came from, which stands at z = -3.
    EXPECT_EQ(v->pointsObj->transform()->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(v->raycastPoint->transform()->parent(), v->transform());
    EXPECT_EQ(v->rb.get(), v->GetComponent<Rigidbody>());
    EXPECT_TRUE(v->rb->isKinematic());
    EXPECT_EQ(v->point0.get(), v->points[0]->child(0)->gameObject()->GetComponent<StayScript>());
    // The template speed of 15 is multiplied by 55, giving 825.
    EXPECT_FLOAT_EQ(v->speed, 15.0f * 55.0f);
    // Running on for thirty frames shows that the scaling happens once. A factor applied again on
    // a later frame would move the speed away from 825.
    frames(30);
    EXPECT_FLOAT_EQ(v->speed, 15.0f * 55.0f);
}

TEST_F(VehicleSetup, ProbeLooksDownJustPastTheNose) {
    MovementScript* v = spawnReady(Facing::PosX, {-3, 0});
    Transform* probe = v->raycastPoint->transform();
    EXPECT_NEAR(probe->forward().y, -1.0f, 1e-5f);
    // A two-cell car has a collider 3.5 long, so its nose is 1.75 ahead of its centre, at x =
    // -1.25. Its cells reach 2.0 ahead, to x = -1.0, and the probe must lie between the two.
    EXPECT_GT(probe->position().x, -3.0f + 1.75f);
    EXPECT_LT(probe->position().x, -3.0f + 2.0f);  // still inside its own cells
}

struct ConstraintCase {
    Facing facing;
    int constraints;
};

class VehicleConstraints : public VehicleBoardFixture,
                           public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(VehicleConstraints, AxisFacingFreezesEverythingButItsAxis) {
    MovementScript* v = spawnReady(GetParam().facing, {0, 0});
    EXPECT_EQ(v->rb->constraints(), GetParam().constraints);
}

// The only position axis missing from the mask is Z, the one the vehicle drives along. The test
// compares the whole mask, so one extra or missing flag fails it.
constexpr int kZ = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX |
                   RigidbodyConstraints::FreezePositionY;
constexpr int kX = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY |
                   RigidbodyConstraints::FreezePositionZ;
INSTANTIATE_TEST_SUITE_P(Table, VehicleConstraints,
                         ::testing::Values(ConstraintCase{Facing::PosZ, kZ}, ConstraintCase{Facing::NegZ, kZ},
                                           ConstraintCase{Facing::PosX, kX},
                                           ConstraintCase{Facing::NegX, kX}));

// ---- skins ----

struct SkinCase {
    const char* what;
    bool challenge;
    int challengeLevel;
    bool carOut;
    // Saved pack number. In a regular level it picks the body with the same index, and 9 falls
    // back to Body0 because the template has only six bodies. The challenge and car-out rows keep
    // pack 3 to show that it is ignored there.
    int vehiclePack;
    // Selects a shared material only in the challenge rows: 1 gives carOut_Mat and 2 gives
    // carOutD1_Mat. The regular rows hold 1 as well and still expect the body's own colour.
    int materialIndex;
    int shownBody;   // the body child shown afterwards
    int bodiesLeft;  // body children left after the destroy queue
    int material;    // 0 own colour, 1 carOut_Mat, 2 carOutD1_Mat
};

class VehicleSkins : public VehicleBoardFixture, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(VehicleSkins, BodyAndTrailFollowPacksChallengeAndCarOut) {
    const SkinCase& c = GetParam();
    GameManager::Instance().isChallangeLevel = c.challenge;
    GameManager::Instance().CurrentChallangeLevel = c.challengeLevel;
    save->currentVehiclePack = c.vehiclePack;
    save->currentTrailPack = 4;
    // The two shared materials get colours that differ from each other, so the colour found on the
    // body tells which material was applied.
    sm->carOut_Mat->color = Color::magenta();
    sm->carOutD1_Mat->color = Color::cyan();
    VehicleTemplate t = car();
    if (c.carOut) {
        t.index = 9;
        t.name = "police car";
        t.kind = "police car";
        t.isCarOutVehicle = true;
    }
    t.FirstPackMaterialIndex = c.materialIndex;
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3}, t);
    frames(1);  // destroyed children go at the end of the frame

    Transform* bodies = v->bodyParent->transform();
    // An ordinary vehicle destroys the bodies it does not show and keeps one. A car-out vehicle
    // keeps all six and only hides the others.
    ASSERT_EQ(bodies->childCount(), c.bodiesLeft) << c.what;
    GameObject* shown = nullptr;
    int active = 0;
    for (auto* ch : bodies->children())
        if (ch->gameObject()->activeSelf()) {
            shown = ch->gameObject();
            ++active;
        }
    // This has to be a fatal assertion: with no active body, shown would still be null and the
    // next line would dereference it.
    ASSERT_EQ(active, 1) << c.what;
    EXPECT_EQ(shown->name, "Body" + std::to_string(c.shownBody)) << c.what;

    const Color colour = shown->GetComponent<MeshRenderer>()->material.color;
    if (c.material == 1) {
        EXPECT_EQ(colour, Color::magenta()) << c.what;
    }
    if (c.material == 2) {
        EXPECT_EQ(colour, Color::cyan()) << c.what;
    }
    if (c.material == 0) {
        EXPECT_NE(colour, Color::magenta()) << c.what;
        EXPECT_NE(colour, Color::cyan()) << c.what;
    }

    // Only the chosen trail is left, shown inside a container that stays hidden until the exit.
    Transform* trails = v->tyresTrail->transform();
    ASSERT_EQ(trails->childCount(), 1);
    EXPECT_EQ(trails->GetChild(0)->gameObject()->name, "Trail4");
    EXPECT_TRUE(trails->GetChild(0)->gameObject()->activeSelf());
    EXPECT_FALSE(v->tyresTrail->activeSelf());
}

// The car-out rows follow the challenge level: 4, 5 and 6 show bodies 0, 1 and 2. The siren test
// below fits the same cycle of three, since level 2 shows body 1, or (2 - 1) mod 3.
INSTANTIATE_TEST_SUITE_P(
    Table, VehicleSkins,
    ::testing::Values(SkinCase{"regular pack 3", false, 0, false, 3, 1, 3, 1, 0},
                      SkinCase{"pack out of range wears the first", false, 0, false, 9, 1, 0, 1, 0},
                      SkinCase{"challenge, material 1", true, 7, false, 3, 1, 0, 1, 1},
                      SkinCase{"challenge, material 2", true, 7, false, 3, 2, 0, 1, 2},
                      SkinCase{"challenge, own material", true, 7, false, 3, 0, 0, 1, 0},
                      SkinCase{"car-out, challenge 4", true, 4, true, 3, 0, 0, 6, 0},
                      SkinCase{"car-out, challenge 5", true, 5, true, 3, 0, 1, 6, 0},
                      SkinCase{"car-out, challenge 6", true, 6, true, 3, 0, 2, 6, 0},
                      SkinCase{"car-out outside a challenge", false, 0, true, 3, 0, 2, 6, 0}));

TEST_F(VehicleSetup, CarOutVehicleHandsItsThreeSirensToTheBoard) {
    GameManager::Instance().isChallangeLevel = true;
    GameManager::Instance().CurrentChallangeLevel = 2;
    VehicleTemplate t = car(3);
    t.index = 8;
    t.name = "ambulance";
    t.kind = "ambulance";
    t.isCarOutVehicle = true;
    MovementScript* v = spawnReady(Facing::PosZ, {0, -2}, t);
    ASSERT_EQ(sm->CarOutAudioScrArr.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        AudioSource* siren = sm->CarOutAudioScrArr[static_cast<std::size_t>(i)].get();
        ASSERT_NE(siren, nullptr);
        // Siren i sits on body child i, so the index into the board's array is also the index of
        // the body variant.
        EXPECT_EQ(siren->gameObject(), v->bodyParent->child(i)->gameObject());
    }
    // Only the shown variant's siren sounds.
    EXPECT_TRUE(sm->CarOutAudioScrArr[1]->isPlaying());
    EXPECT_FALSE(sm->CarOutAudioScrArr[0]->isPlaying());
}

TEST_F(VehicleSetup, TemplateMatchesTheBoardFootprint) {
    for (int cells : {2, 3}) {
        GameObject* go = Instantiate(makeVehicleTemplate(car(cells)), glm::vec3(0), glm::quat(1, 0, 0, 0));
        // The template is inactive, and so is its copy. That lets spawn() fill in the axis, walls
        // and road before the vehicle wakes up.
        EXPECT_FALSE(go->activeSelf());
        EXPECT_EQ(go->tag, "Draggable");
        EXPECT_EQ(go->layer, LayerMask::Vehicles);
        auto* box = go->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_FLOAT_EQ(box->size().x, 1.5f);
        // A cell is 2 units long and the collider stops half a unit short of the full length: 3.5
        // for two cells, 5.5 for three.
        EXPECT_FLOAT_EQ(box->size().z, 2.0f * cells - 0.5f);
        EXPECT_TRUE(go->GetComponent<Rigidbody>()->isKinematic());
        auto* ms = go->GetComponent<MovementScript>();
        EXPECT_EQ(ms->bodyParent->transform()->childCount(), 6);
        EXPECT_EQ(ms->tyresTrail->transform()->childCount(), 6);
        EXPECT_GE(ms->angryEmojies.size(), 4u);
        EXPECT_GE(ms->happyEmojies.size(), 4u);
        EXPECT_NE(ms->bodyParent->child(0)->gameObject()->GetComponent<MeshRenderer>(), nullptr);
        go->Destroy();
    }
}

}  // namespace cs::test
