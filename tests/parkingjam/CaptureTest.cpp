// Board capture on hand-built authoring scenes: SpawnScriptableLevel filling a LevelData in world
// values, pedestrians' routes through CharacterInfo, LevelDataInfo's local values, and ChildRenaming.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "parkingjam/CharacterInfo.h"
#include "parkingjam/Hurdle.h"
#include "parkingjam/LevelCapture.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/Waypoints.h"
#include "support/EngineFixture.h"

namespace cs::test {
namespace {

// Compares Euler angles axis by axis in degrees, modulo a full turn. For -90 against 270 the
// difference of 360 wraps to 0; for 359.9995 against 0 the smaller way round is 0.0005, which
// passes. Two different angle triples that describe the same rotation would still fail.
void expectAngles(const glm::vec3& actual, const glm::vec3& expected, const std::string& what) {
    for (int k = 0; k < 3; ++k) {
        const float d = std::fmod(std::fabs(actual[k] - expected[k]), 360.0f);
        EXPECT_LT(std::min(d, 360.0f - d), 1e-3f) << what << " axis " << k << ": " << actual[k];
    }
}

// The tolerance applies to the straight-line distance, not to each axis, and absorbs the rounding
// of the parent transforms.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, const std::string& what) {
    EXPECT_LT(glm::distance(actual, expected), 1e-4f) << what;
}

// None still gets a walker body and route points, but no component that refers to them.
enum class WalkerKind { None, Walker, Walker1 };

// A pedestrian as the builder makes one: the root with CharacterInfo, child 0 the walker, child 1
// the holder of its route points (given in the holder's local values).
GameObject* makePedestrian(Transform* parent, int prefabIndex, WalkerKind kind,
                           const std::vector<glm::vec3>& route) {
    GameObject* root = GameObject::Create("Pedestrian", parent);
    root->AddComponent<CharacterInfo>()->prefabIndex = prefabIndex;
    // The body must be created before the route holder, because child order is what identifies
    // them: child 0 is the walker, child 1 the holder.
    GameObject* body = GameObject::Create("Walker", root->transform());
    body->tag = "granny";
    body->AddComponent<Animator>();
    GameObject* holder = GameObject::Create("Route", root->transform());
    // Both walker components are handled through their common base, so the loop below fills the
    // same waypoints list for either.
    PedestrianWalker* w = nullptr;
    if (kind == WalkerKind::Walker) w = body->AddComponent<Waypoints>();
    if (kind == WalkerKind::Walker1) w = body->AddComponent<Waypoints1>();
    for (std::size_t i = 0; i < route.size(); ++i) {
        GameObject* p = GameObject::Create("WP" + std::to_string(i), holder->transform());
        p->transform()->setLocalPosition(route[i]);
        // Each point gets its own yaw, 0, 30, 60 and so on, so that a rotation taken from the
        // wrong point is noticed.
        p->transform()->setLocalEulerAngles({0.0f, 30.0f * static_cast<float>(i), 0.0f});
        // Without a walker the points exist in the scene but belong to nobody. A capture that read
        // the holder's children instead of the walker's list would wrongly find a route.
        if (w) w->waypoints.emplace_back(p);
    }
    return root;
}

// Position and yaw are relative to the parent; with a null parent the object is a scene root and
// they are world values.
GameObject* child(GameObject* parent, const std::string& name, glm::vec3 localPos, float yaw = 0.0f) {
    GameObject* g = GameObject::Create(name, parent ? parent->transform() : nullptr);
    g->transform()->setLocalPosition(localPos);
    g->transform()->setLocalEulerAngles({0.0f, yaw, 0.0f});
    return g;
}

// What the board in the authoring scene is made of; each test changes what it needs.
struct BoardLayout {
    bool vehicleContainer = true;
    bool hurdleContainer = true;
    bool pedestrianContainer = true;
    // One more child than totalVehicles below, so a capture that went by the number of children
    // would record four vehicles instead of three.
    int vehicleChildren = 4;
    int totalVehicles = 3;
    bool allSides = true;
    bool water = false;
};

// Runs the capture the way the authoring scene does. A test first adjusts layout and record, then
// capture() loads the scene, buildBoard() creates the objects from layout, and the spawner writes
// into record while frames run.
class CaptureTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
        record = std::make_shared<LevelData>();
        // The board is built on each load and not here, so changes a test makes to layout after
        // SetUp still count, and loading again gives a fresh board.
        SceneManager::Register("Authoring", [this](Scene&) { buildBoard(); });
    }

    // The board stands off the origin and its containers are offset, turned and scaled, so world and
    // local values differ everywhere.
    void buildBoard() {
        GameObject* levelObj = child(nullptr, "Level", {10.0f, 0.0f, -4.0f});
        auto* lvl = levelObj->AddComponent<ParkingJamLevel>();
        lvl->totalVehicles = layout.totalVehicles;
        lvl->isAllSidesLevel = layout.allSides;
        lvl->isWaterLevel = layout.water;
        if (layout.vehicleContainer) {
            // In world space this container is at (11, 0, -3), so vehicle i, at local (i, 0, 2),
            // stands at (11 + i, 0, -1).
            GameObject* vehicles = child(levelObj, "Vehicles", {1.0f, 0.0f, 1.0f});
            for (int i = 0; i < layout.vehicleChildren; ++i) {
                // The first vehicle faces -X as an author would set it: a yaw of -90.
                GameObject* v = child(vehicles, "Vehicle" + std::to_string(i), {float(i), 0.0f, 2.0f},
                                      i == 0 ? -90.0f : 180.0f);
                v->tag = "Draggable";
                // Prefab indices start at 10 for vehicles, 20 for hurdles and 30 for pedestrians,
                // so values that land in the wrong array are recognised.
                v->AddComponent<MovementScript>()->prefabIndex = 10 + i;
            }
            // Set only when the container was built; otherwise the level state keeps its default,
            // which is what the refusal cases rely on.
            lvl->vehiclesContainer = vehicles;
        }
        if (layout.hurdleContainer) {
            GameObject* hurdles = child(levelObj, "Hurdles", {0.0f, 0.0f, -2.0f}, 90.0f);
            hurdles->transform()->setLocalScale(glm::vec3(2.0f));
            for (int i = 0; i < 2; ++i) {
                GameObject* h = child(hurdles, "Hurdle" + std::to_string(i), {float(i), 0.0f, 1.0f});
                // The height differs per hurdle (1.5 and 2.5) and from the other axes, so swapped
                // entries or swapped axes show up.
                h->transform()->setLocalScale({1.0f, 1.5f + float(i), 1.0f});
                h->AddComponent<HurdleInfo>()->prefabIndex = 20 + i;
            }
            lvl->hurldesParentObj = hurdles;
        }
        if (layout.pedestrianContainer) {
            // Ends up at world (10, 0, -1) turned by 180, which flips the sign of x and z for
            // everything beneath it.
            GameObject* peds = child(levelObj, "Characters", {0.0f, 0.0f, 3.0f}, 180.0f);
            makePedestrian(peds->transform(), 30, WalkerKind::Walker, {{0, 0, 0}, {0, 0, 2}, {2, 0, 2}});
            makePedestrian(peds->transform(), 31, WalkerKind::None, {{1, 0, 1}});
            lvl->characters = peds;
        }
        // Added last, when the board below is complete. lvlData can only be assigned once
        // AddComponent has returned, so the capture must not need it before then.
        auto* spawner = levelObj->AddComponent<SpawnScriptableLevel>();
        spawner->lvlData = record;
    }

    // Opens the authoring scene and runs until the capture reports completion; false if it never does.
    bool capture(int maxFrames = 240) {
        SceneManager::LoadSceneNow("Authoring");
        // Completion is recognised by the log message alone. A message left over from an earlier
        // capture would end the wait at once, so the log must be cleared before capturing a second
        // time.
        return framesUntil([&] { return log.contains("Save Completed"); }, maxFrames) > 0;
    }

    GameObject* find(const std::string& name) { return GameObject::Find(name); }

    BoardLayout layout;
    // Shared with the spawner in the scene, so the test sees the captured values without fetching
    // anything back, and the record outlives a scene reload.
    std::shared_ptr<LevelData> record;
    LogCapture log;
};

// Covers the whole record of a complete board. Expected values are worked out by hand from the
// container offsets, so an error in the capture is not hidden by comparing it only with the
// transforms it read.
TEST_F(CaptureTest, Capture_RecordsBoardInWorldValues) {
    record->isWaterLevel = true;  // set by the author before; the board's level state says false
    // The capture has no source for this value on the board, so it must come through unchanged.
    record->envPatchIndex = 7;
    ASSERT_TRUE(capture());
    const LevelData& d = *record;

    // Sized by the level state's count, not by the container's four children.
    ASSERT_EQ(d.vehiclePrefabIndexArr.size(), 3u);
    ASSERT_EQ(d.vehiclePOSArr.size(), 3u);
    ASSERT_EQ(d.vehicleROTArr.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Transform* v = find("Vehicle" + std::to_string(i))->transform();
        EXPECT_EQ(d.vehiclePrefabIndexArr[k], 10 + i);
        expectNear(d.vehiclePOSArr[k], glm::vec3(11.0f + float(i), 0.0f, -1.0f), "vehicle position");
        expectNear(d.vehiclePOSArr[k], v->position(), "vehicle position");
    }
    // The author's -90 and the 270 written here are the same angle to expectAngles, so either
    // spelling in the record passes.
    expectAngles(d.vehicleROTArr[0], {0.0f, 270.0f, 0.0f}, "yaw -90 vehicle");
    expectAngles(d.vehicleROTArr[1], {0.0f, 180.0f, 0.0f}, "yaw 180 vehicle");

    ASSERT_EQ(d.hurdlePrefabIndexArr.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Transform* h = find("Hurdle" + std::to_string(i))->transform();
        // Only two hurdles exist and the level state carries no count for them, so here the array
        // size follows the container's children.
        EXPECT_EQ(d.hurdlePrefabIndexArr[k], 20 + i);
        // The container is turned by 90 and doubled: local (i, 0, 1) lands at (2, 0, -2i) from it.
        expectNear(d.hurdlePOSArr[k], glm::vec3(12.0f, 0.0f, -6.0f - 2.0f * float(i)), "hurdle position");
        expectAngles(d.hurdleROTArr[k], {0.0f, 90.0f, 0.0f}, "hurdle rotation");
        // The container's doubling must not be included: hurdle 0 is recorded as (1, 1.5, 1) and
        // not as (2, 3, 2).
        EXPECT_EQ(d.hurdleSCLArr[k], h->localScale()) << "scale relative to the parent";
    }

    EXPECT_TRUE(d.hasCharactersInIt);
    EXPECT_EQ(d.characterPrefabIndexArr, (std::vector<std::int32_t>{30, 31}));
    ASSERT_EQ(d.characterPOSArr.size(), 2u);
    // The pedestrian root has no offset of its own, so it stands exactly where its container does.
    expectNear(d.characterPOSArr[0], glm::vec3(10.0f, 0.0f, -1.0f), "pedestrian position");
    expectAngles(d.characterROTArr[0], {0.0f, 180.0f, 0.0f}, "pedestrian rotation");

    // Complete when reported: the routes are in as well, in world values.
    ASSERT_EQ(d.characterWPArr.size(), 2u);
    const WaypointInfo& walked = d.characterWPArr[0];
    ASSERT_EQ(walked.waypointsCount, 3);
    ASSERT_EQ(walked.waypointPOSArr.size(), 3u);
    ASSERT_EQ(walked.waypointROTArr.size(), 3u);
    // The pedestrians' holder is turned by 180 at (10, 0, -1): local (2, 0, 2) is world (8, 0, -3).
    expectNear(walked.waypointPOSArr[2], glm::vec3(8.0f, 0.0f, -3.0f), "route point");
    // The container's 180 plus the 30 that route point 1 has of its own.
    expectAngles(walked.waypointROTArr[1], {0.0f, 210.0f, 0.0f}, "route point rotation");
    EXPECT_EQ(d.characterWPArr[1], WaypointInfo{}) << "a pedestrian without a walker has an empty route";

    EXPECT_TRUE(d.isAllSidesLevel);
    EXPECT_TRUE(d.isWaterLevel) << "a flag already set stays set";
    EXPECT_EQ(d.envPatchIndex, 7);
    // The capture does not set this flag itself, which is why loading the scene again can capture
    // again.
    EXPECT_FALSE(d.dataAlreadyStored);
    EXPECT_EQ(log.count(LogType::Error), 0);
}

// With no pedestrian container the capture still succeeds, but the four character arrays keep what
// the record held before. Only the flag tells a reader that they do not apply.
TEST_F(CaptureTest, Capture_BoardWithoutPedestriansLeavesTheirDataAlone) {
    layout.pedestrianContainer = false;
    record->characterPrefabIndexArr = {5};
    record->characterPOSArr = {{1, 2, 3}};
    record->characterROTArr = {{0, 90, 0}};
    record->characterWPArr = {WaypointInfo{1, {{4, 5, 6}}, {{0, 0, 0}}}};
    // A full copy taken before the capture, since the spawner changes the shared record in place.
    const LevelData before = *record;

    ASSERT_TRUE(capture());
    runSeconds(0.5);  // past the time a route capture would take
    EXPECT_FALSE(record->hasCharactersInIt);
    EXPECT_EQ(record->characterPrefabIndexArr, before.characterPrefabIndexArr);
    EXPECT_EQ(record->characterPOSArr, before.characterPOSArr);
    EXPECT_EQ(record->characterROTArr, before.characterROTArr);
    EXPECT_EQ(record->characterWPArr, before.characterWPArr);
    // The rest of the board is captured as usual, so the missing container skips pedestrians only.
    EXPECT_EQ(record->vehiclePrefabIndexArr.size(), 3u);
}

// Capturing must replace and not append. The one stale route plus two new ones would give three
// entries if the list were not emptied first.
TEST_F(CaptureTest, Capture_TwiceGivesTheSameRecord) {
    record->characterWPArr = {WaypointInfo{1, {{4, 5, 6}}, {{0, 0, 0}}}};  // stale routes
    ASSERT_TRUE(capture());
    const LevelData first = *record;
    EXPECT_EQ(first.characterWPArr.size(), 2u) << "routes are cleared before they are captured";

    // Without this the first run's completion message would satisfy the second capture() before it
    // had done anything.
    log.clear();
    ASSERT_TRUE(capture()) << "the scene reloaded captures again";
    EXPECT_EQ(*record, first);
}

// One reason for the capture to refuse, with whether that refusal is logged as an error or passes
// silently.
struct RefusedCase {
    const char* name;
    BoardLayout layout;
    bool alreadyStored;
    bool isError;
};

// Starts from the default board and changes one thing. The parameter is a plain function pointer,
// so the lambdas passed in must not capture anything.
BoardLayout with(void (*change)(BoardLayout&)) {
    BoardLayout s;
    change(s);
    return s;
}

// Five vehicles are more than the four children, and -1 is no usable size; both are refused before
// anything is written. A record already stored is a normal condition on a valid board, so it is
// the only row without an error.
const RefusedCase kRefused[] = {
    {"NoHurdleContainer", with([](BoardLayout& s) { s.hurdleContainer = false; }), false, true},
    {"NoVehicleContainer", with([](BoardLayout& s) { s.vehicleContainer = false; }), false, true},
    {"MoreVehiclesThanChildren", with([](BoardLayout& s) { s.totalVehicles = 5; }), false, true},
    {"NegativeVehicleCount", with([](BoardLayout& s) { s.totalVehicles = -1; }), false, true},
    {"RecordAlreadyStored", BoardLayout{}, true, false},
};

class CaptureRefused : public CaptureTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CaptureRefused, RecordIsLeftAsItWas) {
    const RefusedCase& c = GetParam();
    layout = c.layout;
    record->dataAlreadyStored = c.alreadyStored;
    // A marker entry: a capture that cleared the arrays first and checked the board afterwards
    // would lose it.
    record->vehiclePrefabIndexArr = {99};
    const LevelData before = *record;

    // A refusal never reports completion, so this runs through all 90 frames, which also gives a
    // late write the chance to show up below.
    EXPECT_FALSE(capture(90));
    EXPECT_EQ(*record, before);
    EXPECT_EQ(log.count(LogType::Error), c.isError ? 1 : 0);
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Capture, CaptureRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

class CharacterRoute : public EngineFixture, public ::testing::WithParamInterface<WalkerKind> {};

// CharacterInfo collects its route by itself within its first frame; no spawner or level object is
// present here.
TEST_P(CharacterRoute, FirstFrameRecordsTheWalkersRouteInWorldValues) {
    const WalkerKind kind = GetParam();
    // Raised by 1 and turned by 90, so a route left in local values would differ in position and
    // in rotation.
    GameObject* board = child(nullptr, "Board", {0.0f, 1.0f, 5.0f}, 90.0f);
    GameObject* ped = makePedestrian(board->transform(), 3, kind, {{0, 0, 0}, {1, 0, 0}});
    auto* info = ped->GetComponent<CharacterInfo>();
    // Child 1 is the route holder and its child 1 the second route point.
    Transform* p1 = ped->child(1)->GetChild(1);

    frames(1);
    if (kind == WalkerKind::None) {
        // Two route points were created for this pedestrian as well, yet without a walker the
        // recorded route stays empty and both references stay unset.
        EXPECT_EQ(info->_waypointInfo, WaypointInfo{});
        EXPECT_FALSE(info->wp);
        EXPECT_FALSE(info->wp1);
        return;
    }
    // Exactly one of the two references is set, matching the component type on the body.
    EXPECT_EQ(static_cast<bool>(info->wp), kind == WalkerKind::Walker);
    EXPECT_EQ(static_cast<bool>(info->wp1), kind == WalkerKind::Walker1);
    ASSERT_EQ(info->_waypointInfo.waypointsCount, 2);
    ASSERT_EQ(info->_waypointInfo.waypointPOSArr.size(), 2u);
    // Under the board turned by 90: local (1, 0, 0) is world (0, 1, 4).
    expectNear(info->_waypointInfo.waypointPOSArr[1], glm::vec3(0.0f, 1.0f, 4.0f), "route point");
    expectNear(info->_waypointInfo.waypointPOSArr[1], p1->position(), "route point");
    // The board's 90 plus the point's own 30.
    expectAngles(info->_waypointInfo.waypointROTArr[1], {0.0f, 120.0f, 0.0f}, "route point rotation");
}

INSTANTIATE_TEST_SUITE_P(Capture, CharacterRoute,
                         ::testing::Values(WalkerKind::None, WalkerKind::Walker, WalkerKind::Walker1),
                         [](const auto& info) {
                             // Each branch returns std::string explicitly, because a lambda
                             // without a declared return type must deduce the same type from every
                             // return.
                             switch (info.param) {
                                 case WalkerKind::None:
                                     return std::string("NoWalker");
                                 case WalkerKind::Walker:
                                     return std::string("Waypoints");
                                 case WalkerKind::Walker1:
                                     return std::string("Waypoints1");
                             }
                             // Not reached for the three values above; it gives the lambda a
                             // result on every path.
                             return std::string("?");
                         });

// ---- LevelDataInfo ----

class CaptureReferenceBoards : public EngineFixture {
  protected:
    // A reference board placed and turned in the scene; its values are captured relative to parents.
    GameObject* board(const std::string& name, bool withPedestrians) {
        // The board's offset and its 45 degree turn must not appear in any captured value.
        GameObject* b = child(nullptr, name, {50.0f, 0.0f, 50.0f}, 45.0f);
        GameObject* vehicles = child(b, "Vehicles", {1.0f, 0.0f, 0.0f}, 30.0f);
        GameObject* v = child(vehicles, "V0", {2.0f, 0.0f, 3.0f}, -90.0f);
        v->AddComponent<MovementScript>()->prefabIndex = 4;
        GameObject* hurdles = child(b, "Hurdles", {0.0f, 0.0f, 1.0f});
        // Tripled so that a world-space scale or position would differ clearly from the local one.
        hurdles->transform()->setLocalScale(glm::vec3(3.0f));
        GameObject* h = child(hurdles, "H0", {-1.0f, 0.0f, 0.5f}, 180.0f);
        h->transform()->setLocalScale({1.0f, 2.0f, 1.0f});
        h->AddComponent<HurdleInfo>()->prefabIndex = 6;
        // The group is created even when it stays empty. An empty group means a board without
        // pedestrians, while a missing group makes the board incomplete.
        GameObject* peds = child(b, "Characters", {0.0f, 0.0f, -1.0f}, 90.0f);
        if (withPedestrians) {
            GameObject* walker =
                makePedestrian(peds->transform(), 8, WalkerKind::Walker, {{0, 0, 1}, {0, 0, 3}});
            walker->transform()->setLocalPosition({0.5f, 0.0f, 0.5f});
            makePedestrian(peds->transform(), 9, WalkerKind::None, {});
            // Index 7 comes after 8 and 9, so the test notices if the capture does not keep the
            // children's order.
            makePedestrian(peds->transform(), 7, WalkerKind::Walker1, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
        }
        return b;
    }
};

// Unlike the scene capture, this one stores values relative to each object's parent, and it keeps
// a route entry for every pedestrian so that the character arrays stay parallel.
TEST_F(CaptureReferenceBoards, SetAllDataTakesLocalValuesAndEmptyRouteWithoutWalker) {
    auto* tool = GameObject::Create("Tool")->AddComponent<LevelDataInfo>();
    tool->refObjs = {board("Ref0", true), board("Ref1", false)};
    // Called directly with no frame run in between, so the routes must be readable without waiting
    // for a first-frame capture.
    tool->SetAllData();

    ASSERT_EQ(tool->AllLevels.size(), 2u);
    const LevelInfo& a = tool->AllLevels[0];
    EXPECT_EQ(a.vehiclePrefabIndexArr, (std::vector<std::int32_t>{4}));
    // Compared exactly, since local values are read back as they were set, with no parent
    // transform to round them.
    EXPECT_EQ(a.vehiclePOSArr, (std::vector<glm::vec3>{{2.0f, 0.0f, 3.0f}}));
    expectAngles(a.vehicleROTArr.at(0), {0.0f, 270.0f, 0.0f}, "vehicle local rotation");
    EXPECT_EQ(a.hurdlePrefabIndexArr, (std::vector<std::int32_t>{6}));
    EXPECT_EQ(a.hurdlePOSArr, (std::vector<glm::vec3>{{-1.0f, 0.0f, 0.5f}}));
    expectAngles(a.hurdleROTArr.at(0), {0.0f, 180.0f, 0.0f}, "hurdle local rotation");
    EXPECT_EQ(a.hurdleSCLArr, (std::vector<glm::vec3>{{1.0f, 2.0f, 1.0f}}));
    EXPECT_EQ(a.characterPrefabIndexArr, (std::vector<std::int32_t>{8, 9, 7}));
    ASSERT_EQ(a.characterPOSArr.size(), 3u);
    EXPECT_EQ(a.characterPOSArr[0], glm::vec3(0.5f, 0.0f, 0.5f));
    expectAngles(a.characterROTArr[0], {0.0f, 0.0f, 0.0f}, "pedestrian local rotation");

    // The routes are optional: present here because the board has pedestrians, absent on the
    // second board.
    ASSERT_TRUE(a.characterWPArr.has_value());
    ASSERT_EQ(a.characterWPArr->size(), 3u);
    const WaypointInfo& walked = (*a.characterWPArr)[0];
    EXPECT_EQ(walked.waypointsCount, 2);
    // Route points are relative to their holder, so the walker's own offset of (0.5, 0, 0.5) does
    // not enter.
    EXPECT_EQ(walked.waypointPOSArr, (std::vector<glm::vec3>{{0, 0, 1}, {0, 0, 3}}));
    ASSERT_EQ(walked.waypointROTArr.size(), 2u);
    expectAngles(walked.waypointROTArr[1], {0.0f, 30.0f, 0.0f}, "route point local rotation");
    EXPECT_EQ((*a.characterWPArr)[1], WaypointInfo{}) << "no walker: a route of 0 points";
    EXPECT_EQ((*a.characterWPArr)[2].waypointsCount, 3) << "a Waypoints1 walker is read too";

    const LevelInfo& b = tool->AllLevels[1];
    EXPECT_TRUE(b.characterPrefabIndexArr.empty());
    EXPECT_FALSE(b.characterWPArr.has_value()) << "no pedestrian captured, no routes member";
}

// It is all or nothing: the complete board comes first in the list, and still no level is added
// once the second one turns out to be incomplete.
TEST_F(CaptureReferenceBoards, SetAllDataWithIncompleteBoardAppendsNothing) {
    LogCapture log;
    auto* tool = GameObject::Create("Tool")->AddComponent<LevelDataInfo>();
    GameObject* broken = child(nullptr, "Broken", {0.0f, 0.0f, 0.0f});
    child(broken, "Vehicles", {0.0f, 0.0f, 0.0f});  // no hurdle or pedestrian group
    tool->refObjs = {board("Ref0", true), broken};
    tool->SetAllData();
    EXPECT_TRUE(tool->AllLevels.empty());
    // The faulty board is reported once, not once for each missing group.
    EXPECT_EQ(log.count(LogType::Error), 1);
}

// ---- ChildRenaming ----

struct RenameCase {
    const char* name;
    std::string pattern;
    // Kept as an int so that the table can also hold values that are not among the padding rules,
    // such as 3 and 7.
    int rule;
    std::vector<std::string> expected;  // children 1, 9 and 10
    bool isError;
};

// Rules 0 to 2 give the number of zeros put before a one-digit number: under rule 2, 9 becomes 009
// and 10 becomes 010. Other rules write only the text before the number mark. A pattern without
// the mark is an error under a padding rule and leaves the names alone, but under another rule it
// is used whole.
const RenameCase kRenames[] = {
    {"OneZero", "Level-%d", 1, {"Level-01", "Level-09", "Level-10"}, false},
    {"NoZero", "Level-%d", 0, {"Level-1", "Level-9", "Level-10"}, false},
    {"DoubleZero", "Level-%d", 2, {"Level-001", "Level-009", "Level-010"}, false},
    {"OtherRuleKeepsHeadOnly", "Level-%d", 3, {"Level-", "Level-", "Level-"}, false},
    {"TailAfterNumber", "Lot_%d_A", 1, {"Lot_01_A", "Lot_09_A", "Lot_10_A"}, false},
    {"NoNumberMarkUnderRule", "Level-", 1, {"Child1", "Child9", "Child10"}, true},
    {"NoNumberMarkOtherRule", "Level", 7, {"Level", "Level", "Level"}, false},
};

class ChildRenamingRules : public EngineFixture, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(ChildRenamingRules, TenChildrenNamedInOrder) {
    const RenameCase& c = GetParam();
    LogCapture log;
    GameObject* parent = GameObject::Create("Levels");
    // Ten children are the fewest that include a two-digit number, where the padding has to
    // shrink.
    for (int i = 1; i <= 10; ++i) GameObject::Create("Child" + std::to_string(i), parent->transform());
    auto* renamer = parent->AddComponent<ChildRenaming>();
    renamer->Name = c.pattern;
    renamer->_rule = static_cast<ChildRenaming::NameRules>(c.rule);

    renamer->Rename();
    // Children are counted from 0 but numbered from 1, so indices 0, 8 and 9 carry the numbers 1,
    // 9 and 10.
    EXPECT_EQ(parent->child(0)->gameObject()->name, c.expected[0]);
    EXPECT_EQ(parent->child(8)->gameObject()->name, c.expected[1]);
    EXPECT_EQ(parent->child(9)->gameObject()->name, c.expected[2]);
    EXPECT_EQ(log.count(LogType::Error), c.isError ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Capture, ChildRenamingRules, ::testing::ValuesIn(kRenames),
                         [](const auto& info) { return std::string(info.param.name); });

using ChildRenamingTest = EngineFixture;

// Uses the overload that renames one given object. The number is the argument, not the child's
// position: the only child becomes Level-12.
TEST_F(ChildRenamingTest, DefaultsNumberOneObjectWithoutPadding) {
    GameObject* parent = GameObject::Create("Levels");
    GameObject* only = GameObject::Create("X", parent->transform());
    parent->AddComponent<ChildRenaming>()->Rename(only, 12);
    EXPECT_EQ(only->name, "Level-12");
}

}  // namespace
}  // namespace cs::test
