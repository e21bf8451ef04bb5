// Building a parking-jam board in the real scene: which record is built, labels and popups of
// boss and challenge levels, the tutorial of the first level, driving axes from the records, the
// all-sides speed-up, and a broken pack leaving the loading screen up.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "parkingjam/GenerateLevel.h"
#include "parkingjam/LevelPackSupport.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/Tutorial.h"
#include "scenes/ParkingJamScene.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Shared setup for the board tests: each one loads the real scene with a chosen saved level and
// reads the result back through scene lookups and the singletons.
class LevelBuildTest : public test::EngineFixture {
protected:
    // The content has to be in place before a test calls build(), because the board is made from
    // whatever templates and pack are set when the scene loads.
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
        registerParkingJamScene();
        setParkingJamContent(test::shippedTemplates(), test::handMadePack());
    }
    // Looks::drawn is put back here rather than in the test that clears it, so a failed ASSERT
    // there, which returns early, cannot leave drawing off for later tests.
    void TearDown() override {
        Looks::drawn = true;
        resetParkingJamContent();
        EngineFixture::TearDown();
    }
    // Opens the scene with the player at `parkingLevel` and runs until the board is handed over.
    GenerateLevel* build(int parkingLevel) {
        // Comes first because the next line writes through SaveData::Instance. The level must be
        // saved before the scene loads, since the build takes it from there.
        EnsureSessionInitialized();
        SaveData::Instance->ParkingLevel = parkingLevel;
        SceneManager::LoadSceneNow("ParkingJam");
        // Either outcome ends the wait, so a failed build does not use up all 600 frames. The
        // wait's own result is dropped: callers must check built or buildFailed themselves.
        framesUntil([] {
            auto* g = FindObjectOfType<GenerateLevel>();
            return g && (g->built || g->buildFailed);
        }, 600);
        frames(2);
        return FindObjectOfType<GenerateLevel>();
    }
    // Vehicles come back in the container's child order, which the tests rely on to match index i
    // here with vehicle i of the level record.
    static std::vector<MovementScript*> vehicles() {
        std::vector<MovementScript*> out;
        for (auto* ch : ParkingJamLevel::instance->vehiclesContainer->transform()->children())
            out.push_back(ch->gameObject()->GetComponent<MovementScript>());
        return out;
    }
};

// The scenery of the variant a board shows: its active variant's name and its merged meshes.
struct ShownScenery {
    std::string variant;
    std::vector<std::pair<const Mesh*, Color>> meshes;
};
// Recognises scenery by the object name prefix "Scenery ". With none in the scene, variant stays
// empty and meshes has no entries.
ShownScenery shownScenery() {
    ShownScenery out;
    for (auto* mr : FindObjectsOfType<MeshRenderer>()) {
        // rfind with position 0 can only match at the start of the name, so this skips objects
        // that merely contain the word further along.
        if (mr->gameObject()->name.rfind("Scenery ", 0) != 0) continue;
        const Transform* variant = mr->transform()->parent();
        out.variant = variant->parent()->gameObject()->name + "/" + variant->gameObject()->name;
        // Keeps the mesh's address, not its contents, so comparing two results tells a shared mesh
        // from an identical one built again.
        out.meshes.emplace_back(mr->mesh.get(), mr->material.color);
    }
    return out;
}

// A variant's scenery is built once and shared by every board that shows it again; a board on
// another variant never gets it.
TEST_F(LevelBuildTest, AVariantShownAgainSharesItsSceneryAndNoOtherVariantDoes) {
    // Levels 1, 2 and 1 again: the middle board must show a different variant, so the third load
    // really returns to the first variant after another was up.
    ASSERT_TRUE(build(1)->built);
    const ShownScenery first = shownScenery();
    ASSERT_TRUE(build(2)->built);
    const ShownScenery other = shownScenery();
    ASSERT_TRUE(build(1)->built);
    const ShownScenery again = shownScenery();

    ASSERT_FALSE(first.meshes.empty());
    EXPECT_NE(first.variant, other.variant);
    EXPECT_EQ(again.variant, first.variant);
    EXPECT_EQ(again.meshes, first.meshes);
    for (const auto& [mesh, color] : other.meshes)
        for (const auto& [mine, c] : first.meshes) EXPECT_NE(mesh, mine) << other.variant;
}

// Where nothing draws, the scenery is left out and nothing else is: the same colliders stand in the
// same places and every other renderer is still built.
TEST_F(LevelBuildTest, WhereNothingDrawsOnlyTheSceneryIsLeftOut) {
    // Lists name and position in the order the lookup finds them. The comparison further down is
    // order-sensitive, so colliders must also be found in the same sequence.
    auto colliders = [] {
        std::vector<std::pair<std::string, glm::vec3>> out;
        for (auto* c : FindObjectsOfType<BoxCollider>())
            out.emplace_back(c->gameObject()->name, c->transform()->position());
        return out;
    };
    auto otherRenderers = [] {
        int n = 0;
        // The comparison adds 1 for each renderer whose name does not start with the scenery
        // prefix and 0 for the others.
        for (auto* mr : FindObjectsOfType<MeshRenderer>()) n += mr->gameObject()->name.rfind("Scenery ", 0) != 0;
        return n;
    };
    ASSERT_TRUE(build(5)->built);
    ASSERT_FALSE(shownScenery().meshes.empty());
    const auto drawnColliders = colliders();
    const int drawnOthers = otherRenderers();
    ASSERT_FALSE(drawnColliders.empty());

    // Must be switched off before the second build. The same level is loaded again so that drawing
    // is the only difference between the two sets of counts.
    Looks::drawn = false;
    ASSERT_TRUE(build(5)->built);
    EXPECT_TRUE(shownScenery().meshes.empty());
    EXPECT_EQ(colliders(), drawnColliders);
    EXPECT_EQ(otherRenderers(), drawnOthers);
}

TEST_F(LevelBuildTest, ABossLevelIsLabelledAndWaitsForItsPopup) {
    GenerateLevel* gen = build(22);
    ASSERT_TRUE(gen && gen->built);
    SwipeManager* sm = SwipeManager::instance.get();
    EXPECT_EQ(sm->levelText->text, "BOSS LEVEL #  2");
    EXPECT_TRUE(sm->bossLevelPopup->activeSelf());
    EXPECT_FALSE(sm->swipingEnabled);
    EXPECT_EQ(ParkingJamLevel::instance->totalMoves, 6);
    EXPECT_TRUE(sm->movesText->transform()->parent()->gameObject()->activeSelf());
    // Closing goes through the manager's own handler, which is what hides the popup and turns
    // swiping on; merely deactivating the popup object would not exercise that.
    sm->CheckOnPopUpClosed(sm->bossLevelPopup.get());
    EXPECT_TRUE(sm->swipingEnabled);
    EXPECT_FALSE(sm->bossLevelPopup->activeSelf());
}

TEST_F(LevelBuildTest, AnOutOfRangeLevelPlaysLevelOneWithTheTutorial) {
    // 301 is replaced by level 1 in the save as well, not just for this board. levelNum is
    // zero-based, so level 1 reads as 0.
    GenerateLevel* gen = build(301);
    ASSERT_TRUE(gen && gen->built);
    EXPECT_EQ(gen->levelNum, 0);
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 1);
    EXPECT_EQ(SwipeManager::instance->levelText->text, "LEVEL  #  1");
    ASSERT_TRUE(Tutorial::instance);
    const auto v = vehicles();
    ASSERT_EQ(Tutorial::instance->cars.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Tutorial::instance->cars[i].get(), v[i]->gameObject());
    EXPECT_TRUE(SwipeManager::instance->swipingEnabled);
    EXPECT_FALSE(SwipeManager::instance->LoadingScreen->activeSelf());
}

TEST_F(LevelBuildTest, OtherLevelsHaveNoTutorial) {
    ASSERT_TRUE(build(2)->built);
    EXPECT_FALSE(Tutorial::instance);
}

TEST_F(LevelBuildTest, RecordRotationsGiveTheDrivingAxes) {
    ASSERT_TRUE(build(3)->built);
    const auto v = vehicles();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_TRUE(v[0]->forwardAlongPositiveZ);
    EXPECT_TRUE(v[1]->forwardAlongPositiveX);
    EXPECT_TRUE(v[2]->forwardAlongNegativeZ);
    EXPECT_TRUE(v[3]->forwardAlongNegativeX);  // stored as (0, 270, 0)
    for (auto* m : v) {
        EXPECT_EQ(m->parkingWalls[0]->name, "WALL +Z");
        EXPECT_EQ(m->waypointsArr[3]->name, "WAYPOINT 3");
    }
    EXPECT_EQ(ParkingJamLevel::instance->counterText->text, "0/4");
}

TEST_F(LevelBuildTest, AllSidesVehiclesDriveAtTwiceTheirSpeed) {
    ASSERT_TRUE(build(10)->built);
    EXPECT_TRUE(ParkingJamLevel::instance->isAllSidesLevel);
    const auto& tv = test::shippedTemplates().vehicles;
    // Records are zero-based, so level 10 is entry 9 of the pack.
    const LevelData rec = test::handMadePack()[9];
    const auto v = vehicles();
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_TRUE(v[i]->isNewModeVehicle);
        // The final factor 2 is the all-sides doubling. A template speed of 16, for example, would
        // have to come out as 16 * 55 * 2 = 1760.
        EXPECT_FLOAT_EQ(v[i]->speed, tv[static_cast<size_t>(rec.vehiclePrefabIndexArr[i])].speed * 55.0f * 2.0f);
    }
}

struct ChallengeCase {
    int n;
    int record;
    bool yellow;
    const char* text;
};

TEST_F(LevelBuildTest, ChallengeLevelsPickTheirRecordTexturesAndText) {
    // In these rows the record is n + 299 (13 gives 312), and the text follows (n - 1) mod 3: 0
    // ambulance, 1 police car, 2 police van. Rows 15 and 9 share a text but not a colour, so the
    // two are checked independently.
    const ChallengeCase cases[] = {
        {13, 312, true, "SOLVE THE PUZZLE TO TAKE OUT THE AMBULANCE"},
        {14, 313, false, "SOLVE THE PUZZLE TO TAKE OUT THE POLICE CAR"},
        {15, 314, true, "SOLVE THE PUZZLE TO TAKE OUT THE POLICE VAN"},
        {9, 308, false, "SOLVE THE PUZZLE TO TAKE OUT THE POLICE VAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        GameManager::Instance().isChallangeLevel = true;
        GameManager::Instance().CurrentChallangeLevel = c.n;
        // The regular level 40 is there to be ignored: the record must come from the challenge
        // number, and the saved level must still be 40 afterwards.
        GenerateLevel* gen = build(40);
        ASSERT_TRUE(gen && gen->built);
        SwipeManager* sm = SwipeManager::instance.get();
        EXPECT_EQ(gen->levelNum, c.record);
        EXPECT_EQ(sm->carOut_Mat->texture, c.yellow ? sm->carOut_yellow : sm->carOut_white);
        EXPECT_EQ(sm->carOutD1_Mat->texture, c.yellow ? sm->carOutD1_yellow : sm->carOutD1_white);
        EXPECT_EQ(sm->levelText->text, "CHALLENGE #  " + std::to_string(c.n));
        EXPECT_EQ(sm->challangeModeTutorial->child(0)->gameObject()->GetComponent<Text>()->text, c.text);
        EXPECT_TRUE(sm->swipingEnabled);
        EXPECT_EQ(SaveData::Instance->ParkingLevel, 40);
    }
}

TEST_F(LevelBuildTest, AShortLevelListStopsTheBuildBehindTheLoadingScreen) {
    auto pack = test::handMadePack();
    // Level 5 still has its record among the 100 kept, so the failure comes from the length of the
    // list and not from a missing entry.
    pack.resize(100);
    setParkingJamContent(test::shippedTemplates(), pack);
    GenerateLevel* gen = build(5);
    ASSERT_TRUE(gen);
    EXPECT_TRUE(gen->buildFailed);
    EXPECT_TRUE(SwipeManager::instance->LoadingScreen->activeSelf());
    EXPECT_FALSE(SwipeManager::instance->swipingEnabled);
    EXPECT_TRUE(Physics::autoSimulation);
}

TEST_F(LevelBuildTest, EveryVehicleOfTheBoardWearsThePacksChosenInTheStore) {
    // The session must exist before the pack choices are written. build() makes the same call
    // again, and the choices have to survive it to reach the vehicles.
    EnsureSessionInitialized();
    SaveData::Instance->currentVehiclePack = 3;
    SaveData::Instance->currentTrailPack = 2;
    GenerateLevel* gen = build(5);
    ASSERT_TRUE(gen && gen->built);
    // Dressing is checked only once every vehicle reports ready, or after 120 frames at the
    // latest.
    framesUntil(
        [] {
            for (MovementScript* v : vehicles())
                if (!v->isVehicleReady) return false;
            return true;
        },
        120);
    frames(1);
    int dressed = 0;
    for (MovementScript* v : vehicles()) {
        if (v->isCarOutVehicle) continue;
        // Exactly one child means the chosen body is the only one there, with no default left
        // beside it. The trail is held to the same rule.
        ASSERT_EQ(v->bodyParent->transform()->childCount(), 1);
        EXPECT_EQ(v->bodyParent->child(0)->gameObject()->name, "Body3");
        ASSERT_EQ(v->tyresTrail->transform()->childCount(), 1);
        EXPECT_EQ(v->tyresTrail->transform()->GetChild(0)->gameObject()->name, "Trail2");
        ++dressed;
    }
    // Without this the test would pass on a board with no vehicles, or with car-out vehicles only,
    // having checked nothing.
    EXPECT_GT(dressed, 0);
}

}  // namespace
}  // namespace cs
