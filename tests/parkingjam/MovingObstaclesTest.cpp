// The moving obstacles on a hand-built board: the real pedestrian and train templates crashing a
// vehicle (and held until the reset), the train's looping pausable run, its two looks, and the
// manhole that freezes under a vehicle.
#include <gtest/gtest.h>

#include "VehicleTestSupport.h"
#include "engine/UI.h"
#include "frontend/SnapshotCamera.h"
#include "parkingjam/HazardModels.h"
#include "parkingjam/MovingObstacles.h"
#include "parkingjam/Waypoints.h"

namespace cs::test {
namespace {

CharacterTemplate granny() {
    CharacterTemplate t;
    t.index = 0;
    t.name = "granny";
    t.walker = "Waypoints";
    t.speed = 1.2f;
    return t;
}

// A pedestrian from the real template with a route of points at `route`.
PedestrianWalker* pedestrian(const std::vector<glm::vec3>& route) {
    GameObject* root = Instantiate(makeCharacterTemplate(granny()), route.front(), eulerToQuat({0, 90, 0}));
    auto* w = root->child(0)->gameObject()->GetComponent<Waypoints>();
    for (std::size_t i = 0; i < route.size(); ++i) {
        GameObject* p = GameObject::Create("WP" + std::to_string(i));
        p->transform()->setPosition(route[i]);
        p->transform()->SetParent(root->child(1), true);
        w->waypoints.emplace_back(p);
    }
    return w;
}

// The train's marker as the level builder places it: beyond the -X edge of a 5-wide board.
TrainHurdle* train(float rowZ) {
    GameObject* marker = GameObject::Create("train track");
    marker->tag = "train";
    marker->transform()->setPosition({-11.0f, 0.0f, rowZ});
    marker->transform()->setEulerAngles({0, 90, 0});
    return buildTrain(marker->transform())->GetComponent<TrainHurdle>();
}

class HazardCrash : public VehicleBoardFixture {};

TEST_F(HazardCrash, AVehicleDrivingIntoAWalkerCrashesHoldsItAndTheResetReleasesIt) {
    PedestrianWalker* w = pedestrian({{0.0f, 0.0f, 1.0f}});  // standing on its only waypoint
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    v->reSpawnPos = v->transform()->localPosition();
    v->reSpawnRotation = v->transform()->localRotation();
    const int before = MovementScript::crashCount;
    swipe(v, true);
    ASSERT_GT(framesUntil([&] { return v->hasHitTheGranny; }, 120), 0);
    EXPECT_EQ(MovementScript::crashCount, before + 1);
    EXPECT_EQ(sm->lastWalker.get(), w->gameObject());
    EXPECT_TRUE(level->flag);
    EXPECT_TRUE(sm->isRevive);  // the failure check opened the revive offer
    EXPECT_TRUE(w->stopMove);
    EXPECT_FALSE(w->enabled());
    EXPECT_FALSE(w->anim->GetBool("Move"));
    frames(30);
    EXPECT_TRUE(w->stopMove);  // still held behind the revive offer

    v->ResetPos();
    EXPECT_FALSE(w->stopMove);
    EXPECT_TRUE(w->enabled());
    EXPECT_TRUE(w->anim->GetBool("Move"));
}

TEST_F(HazardCrash, AVehicleDrivingIntoTheTrainCrashesAndPausesIt) {
    TrainHurdle* t = train(1.0f);
    frames(2);
    ASSERT_TRUE(t->isPlaying());
    // Hold the train across the vehicle's column, then let the vehicle drive into it.
    t->path->Kill();
    t->transform()->setPosition({5.0f, 0.0f, 1.0f});
    t->path = Tweens::Path(t->transform(), {t->transform()->position(), {5.0f, 0.0f, 1.0f}}, 60.0f);
    frames(2);
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    swipe(v, true);
    ASSERT_GT(framesUntil([&] { return v->hasHitTheGranny; }, 120), 0);
    EXPECT_EQ(sm->lastWalker.get(), t->gameObject());
    EXPECT_FALSE(t->isPlaying());
    EXPECT_TRUE(level->flag);
    EXPECT_TRUE(sm->isRevive);  // the failure check opened the revive offer
}

// Both parked and the train kinematic: the step never pairs them, the train's own query does.
TEST_F(HazardCrash, TheTrainCrashesACarParkedOnTheRailsAndPassesOneBesideThem) {
    TrainHurdle* t = train(1.0f);
    MovementScript* onRails = spawnReady(Facing::PosZ, {0, 1});
    MovementScript* beside = spawnReady(Facing::PosX, {2, 3});  // the next row: 0.25 inside its own cells
    Image* picture = GameObject::Create("Snapshot")->AddComponent<Image>();
    picture->gameObject()->SetActive(false);
    sm->snapshotOnHit = picture->gameObject();
    SnapshotCamera::active.reset();
    frames(2);
    ASSERT_TRUE(onRails->rb->isKinematic());
    ASSERT_TRUE(t->isPlaying());
    ASSERT_GT(framesUntil([&] { return onRails->hasHitTheGranny; }, 600), 0);
    EXPECT_EQ(sm->lastVehicle.get(), onRails->gameObject());
    EXPECT_EQ(sm->lastWalker.get(), t->gameObject());
    EXPECT_FALSE(t->isPlaying());  // the crash stops the train at the wreck
    EXPECT_TRUE(sm->isRevive);
    EXPECT_FALSE(beside->hasHitTheGranny);
    EXPECT_TRUE(beside->CompareTag("Draggable"));
    // The revive offer shows what the train's snapshot camera rendered of the wreck.
    EXPECT_TRUE(picture->gameObject()->activeSelf());
    ASSERT_TRUE(picture->texture);
    EXPECT_EQ(picture->texture, t->GetComponentInChildren<SnapshotCamera>(true)->snapshot);
    EXPECT_GT(SnapshotCamera::active->renderCount(), 0);
}

TEST_F(HazardCrash, ACarCommittedToItsExitIsNotCrashedByTheTrain) {
    TrainHurdle* t = train(1.0f);
    MovementScript* v = spawnReady(Facing::PosZ, {0, 1});
    v->gameObject()->layer = LayerMask::IgnoreVehicle;  // on the exit road, as beyond the board edge
    frames(2);
    const float loop = t->loopSeconds();
    frames(static_cast<int>(loop * 60.0f) + 30);
    EXPECT_FALSE(v->hasHitTheGranny);
    EXPECT_TRUE(t->isPlaying());
}

TEST_F(HazardCrash, DecliningTheReviveOnATrainLevelLetsTheTrainRunOnWithoutItsCollider) {
    sm->levelNum = 205;
    TrainHurdle* t = train(1.0f);
    frames(2);
    t->Pause();  // as a crash leaves it
    sm->LevelFail(true);
    frames(1);
    EXPECT_TRUE(sm->levelFailed);
    EXPECT_TRUE(t->isPlaying());
    EXPECT_FALSE(t->GetComponent<BoxCollider>()->enabled());
}

struct GraceCase {
    bool barriersJustBack;
    bool passable;
};

class BarrierGrace : public VehicleBoardFixture, public ::testing::WithParamInterface<GraceCase> {};

TEST_P(BarrierGrace, AHurdleTouchedInTheSecondAfterTheBarriersReturnIsPassableForTwoSeconds) {
    GameObject* cone = GameObject::Create("Cone");
    cone->tag = "Hurdle";
    cone->layer = LayerMask::Hurdle;
    cone->transform()->setLocalPosition({0.0f, 0.0f, 1.0f});
    cone->AddComponent<BoxCollider>()->setSize({1.5f, 1.0f, 1.5f});
    sm->disableBarriersFlag = GetParam().barriersJustBack;
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    swipe(v, true);
    untilStopped(v);
    auto* box = cone->GetComponent<BoxCollider>();
    EXPECT_EQ(!box->enabled(), GetParam().passable);
    EXPECT_EQ(cone->layer == LayerMask::Water, GetParam().passable);
    frames(125);
    EXPECT_TRUE(box->enabled());
    EXPECT_EQ(cone->layer, LayerMask::Hurdle);
}

INSTANTIATE_TEST_SUITE_P(Table, BarrierGrace,
                         ::testing::Values(GraceCase{true, true}, GraceCase{false, false}));

class TrainRun : public EngineFixture {};

TEST_F(TrainRun, RunsItsRowRoundAndRoundAndHoldsWhilePaused) {
    TrainHurdle* t = train(3.0f);
    frames(1);
    ASSERT_TRUE(t->path);
    EXPECT_FLOAT_EQ(t->trackStart.z, 3.0f);
    EXPECT_LT(t->trackStart.x, -11.0f);
    EXPECT_GT(t->trackEnd.x, 11.0f);
    const float loop = t->loopSeconds();
    ASSERT_GT(loop, 1.0f);
    float lastX = t->transform()->position().x;
    bool wrapped = false;
    for (int f = 0; f < static_cast<int>(loop * 60.0f) + 30; ++f) {
        frames(1);
        const glm::vec3 p = t->transform()->position();
        EXPECT_NEAR(p.z, 3.0f, 1e-4f);
        if (p.x < lastX) wrapped = true;  // back to the start: a new run
        lastX = p.x;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_GT(glm::dot(t->transform()->forward(), glm::vec3(1, 0, 0)), 0.99f);

    t->Pause();
    const glm::vec3 held = t->transform()->position();
    EXPECT_FLOAT_EQ(t->noseXIn(2.0f), t->noseXIn(0.0f));
    frames(60);
    EXPECT_EQ(t->transform()->position(), held);
    t->Play();
    frames(5);
    EXPECT_NE(t->transform()->position(), held);
}

struct LookCase {
    const char* text;
    bool transparent;  // the look afterwards, from an opaque start
};

class TrainLook : public EngineFixture, public ::testing::WithParamInterface<LookCase> {};

TEST_P(TrainLook, ChangeMaterialTakesTransparentAndOpaqueOnly) {
    TrainHurdle* t = train(1.0f);
    ASSERT_FALSE(t->bodies.empty());
    t->ChangeMaterial(GetParam().text);
    EXPECT_EQ(t->bodies.front()->material.transparent, GetParam().transparent);
    t->ChangeMaterial("transparent");
    t->ChangeMaterial(GetParam().text);
    const bool stays = std::string(GetParam().text) != "opaque";
    EXPECT_EQ(t->bodies.front()->material.transparent, stays);
}

INSTANTIATE_TEST_SUITE_P(Table, TrainLook,
                         ::testing::Values(LookCase{"transparent", true}, LookCase{"opaque", false},
                                           LookCase{"Transparent", false}, LookCase{"", false},
                                           LookCase{"glass", false}));

class ManHole : public VehicleBoardFixture {
  protected:
    ManHoleHandler* hole = nullptr;
    void SetUp() override {
        VehicleBoardFixture::SetUp();
        GameObject* g = trigger("ManHole", "Untagged", {0.0f, 0.5f, 1.0f}, {1.6f, 1.0f, 1.6f});
        g->AddComponent<Animator>();
        hole = g->AddComponent<ManHoleHandler>();
    }
};

struct HoleCase {
    bool committed;      // the vehicle is waiting at its exit when it leaves the manhole
    int framesToResume;  // after it has left
};

class ManHoleResume : public ManHole, public ::testing::WithParamInterface<HoleCase> {};

TEST_P(ManHoleResume, FreezesUnderAVehicleAndResumesAsItLeaves) {
    MovementScript* v = spawnReady(Facing::PosZ, {0, -3});
    frames(2);
    ASSERT_TRUE(hole->animator->enabled());
    swipe(v, true);
    ASSERT_GT(framesUntil([&] { return !hole->animator->enabled(); }, 60), 0);
    // Stop it over the manhole, then carry it off by hand.
    v->startMoving = false;
    v->rb->setKinematic(true);
    frames(10);
    EXPECT_FALSE(hole->animator->enabled());
    v->isWaiting = GetParam().committed;
    v->transform()->setPosition({0.0f, 0.0f, -3.0f});
    frames(2);
    const int resumed = framesUntil([&] { return hole->animator->enabled(); }, 200);
    EXPECT_NEAR(resumed, GetParam().framesToResume, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, ManHoleResume, ::testing::Values(HoleCase{false, 0}, HoleCase{true, 118}));

TEST(Movers, RotationControllerTurnsAboutItsOwnAxesAtItsSpeeds) {
    Engine::reset();
    GameObject* g = GameObject::Create("Spinner");
    auto* r = g->AddComponent<RotationController>();
    r->speedX = 0.0f;
    r->speedY = 90.0f;
    r->speedZ = 0.0f;
    for (int i = 0; i < 60; ++i) Engine::frame(1.0f / 60.0f);
    EXPECT_NEAR(glm::dot(g->transform()->forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-3f);
    Engine::reset();
}

}  // namespace
}  // namespace cs::test
