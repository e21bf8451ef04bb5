// The smallest parking-jam board the vehicle tests need, built by hand: the board controller and
// level state (with their sound pools), the four walls, the four-waypoint exit road, the exit
// zone, boundary and exit-gate triggers of a 5 x 5 board, and vehicles placed on it.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/StayScript.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/VehicleModels.h"
#include "support/EngineFixture.h"

namespace cs::test {

// Board edge and wall line of the 5 x 5 board: both at +-5.
inline constexpr float kEdge = 5.0f;

// Exit road of the board: +Z side joins at 0, +X at 1, -Z at 2, -X at 3, off the scene after 3.
inline const std::array<glm::vec3, 4> kRoad = {glm::vec3(8, 0, 8), glm::vec3(8, 0, -8), glm::vec3(-8, 0, -8),
                                               glm::vec3(-8, 0, 21)};
// Yaw in degrees for the waypoint with the same index in kRoad, equal to the heading of the leg
// that ends there. The leg from (8, 8) to (8, -8) runs towards -Z, so waypoint 1 holds 180.
inline const std::array<float, 4> kRoadYaw = {90.0f, 180.0f, 270.0f, 0.0f};

enum class Facing { PosZ, NegZ, PosX, NegX };

// Yaw in degrees about the vertical axis, where 0 looks along +Z and 90 along +X. spawn() turns it
// into the vehicle's rotation.
inline float yawOf(Facing f) {
    switch (f) {
        case Facing::PosZ:
            return 0.0f;
        case Facing::NegZ:
            return 180.0f;
        case Facing::PosX:
            return 90.0f;
        case Facing::NegX:
            return 270.0f;
    }
    // Reached only by a value outside the enumerators, and needed so that every path returns
    // something.
    return 0.0f;
}

inline const char* facingName(Facing f) {
    switch (f) {
        case Facing::PosZ:
            return "+Z";
        case Facing::NegZ:
            return "-Z";
        case Facing::PosX:
            return "+X";
        case Facing::NegX:
            return "-X";
    }
    return "?";
}

// Plain regular vehicle that tests adjust before spawning, for example by setting the car-out flag
// or the material index. The speed is the value before set-up scales it.
inline VehicleTemplate car(int cells = 2) {
    VehicleTemplate t;
    t.index = 0;
    t.name = "hatchback";
    t.kind = "car";
    t.cells = cells;
    t.speed = 15.0f;
    return t;
}

// Builds the board in SetUp and offers helpers to place, drive and observe vehicles. The exit
// triggers are not part of SetUp, so a test that needs them calls addExitTriggers itself. The
// usual order is spawnReady, swipe, then untilStopped.
class VehicleBoardFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
        Haptics::reset();
        Audio::resetForTests();
        // A new save object for each test keeps packs chosen in one test from reaching the next.
        // The fixture, the static instance and the board controller all refer to this same object,
        // so a change through save is seen by all three.
        SaveData::Instance = std::make_shared<SaveData>();
        save = SaveData::Instance;
        GameManager::Instance().Initialized = true;

        GameObject* board = GameObject::Create("Board");
        sm = board->AddComponent<SwipeManager>();
        SwipeManager::instance = sm;
        sm->_saveData = save;
        sm->swipingEnabled = true;
        for (int i = 0; i < 4; ++i)
            sm->audioSrcArr.emplace_back(GameObject::Create("OneShot" + std::to_string(i), board->transform())
                                             ->AddComponent<AudioSource>());
        for (int i = 0; i < 2; ++i) {
            auto* src = GameObject::Create("Engine" + std::to_string(i), board->transform())
                            ->AddComponent<AudioSource>();
            src->clip = AudioClips::get("engine");
            src->loop = true;
            sm->engineSrcArr.emplace_back(src);
        }
        sm->hitSound = AudioClips::get("hit");
        sm->parkSound = AudioClips::get("coin");
        sm->skidSound = AudioClips::get("click");
        sm->waterSplash = AudioClips::get("splash");

        GameObject* levelObj = GameObject::Create("Level");
        level = levelObj->AddComponent<ParkingJamLevel>();
        ParkingJamLevel::instance = level;
        // The total has to agree with the "0/3" written to the counter below.
        level->totalVehicles = 3;
        level->counterText = GameObject::Create("Counter", levelObj->transform())->AddComponent<Text>();
        level->counterText->text = "0/3";
        sm->_parkingJamLevel = level;

        GameObject* wallsObj = GameObject::Create("PARKING WALLS");
        // Wall order is +Z, -Z, -X, +X, and addExitTriggers numbers its sides the same way. The
        // road waypoints go round the board in a different order, so an index into one array does
        // not fit the other.
        const glm::vec3 wallPos[4] = {{0, 0, kEdge}, {0, 0, -kEdge}, {-kEdge, 0, 0}, {kEdge, 0, 0}};
        for (int k = 0; k < 4; ++k) {
            walls[static_cast<std::size_t>(k)] =
                GameObject::Create("Wall" + std::to_string(k), wallsObj->transform());
            walls[static_cast<std::size_t>(k)]->transform()->setLocalPosition(wallPos[k]);
        }
        GameObject* pathObj = GameObject::Create("LEVEL PATH");
        for (int k = 0; k < 4; ++k) {
            GameObject* wp = GameObject::Create("WP" + std::to_string(k), pathObj->transform());
            wp->transform()->setLocalPosition(kRoad[static_cast<std::size_t>(k)]);
            wp->transform()->setLocalEulerAngles({0.0f, kRoadYaw[static_cast<std::size_t>(k)], 0.0f});
            road[static_cast<std::size_t>(k)] = wp;
        }
        vehicles = GameObject::Create("Vehicles");
    }

    // Exit zone and boundary bands on all four sides, and the exit gate on the last leg.
    void addExitTriggers() {
        for (int side = 0; side < 4; ++side) {
            const bool alongZ = side < 2;
            const float sign = (side == 0 || side == 3) ? 1.0f : -1.0f;
            // from and to are distances outward from the board edge. On side 0 the band from 0.25
            // to 1.25 is centred at z = 5 + 0.75 = 5.75 with a depth of 1, so it covers z 5.25 to
            // 6.25.
            auto band = [&](const char* tag, float from, float to) {
                const float mid = sign * (kEdge + (from + to) * 0.5f);
                glm::vec3 pos = alongZ ? glm::vec3(0, 0.5f, mid) : glm::vec3(mid, 0.5f, 0);
                glm::vec3 size =
                    alongZ ? glm::vec3(2 * kEdge, 1, to - from) : glm::vec3(to - from, 1, 2 * kEdge);
                trigger(std::string(tag) + std::to_string(side), tag, pos, size);
            };
            band("parkingTag", 0.25f, 1.25f);
            // This band covers 6.75 to 7.5 from the board centre, half a unit beyond the exit
            // zone, so a vehicle driving out meets the exit zone first.
            band("boundaries", 1.75f, 2.5f);
        }
        // The gate lies across the last leg, which runs along x = -8 from z = -8 to z = 21. It is
        // 3 wide and covers z 8.25 to 8.75.
        gate = trigger("ExitGate", "parking_arm", {-8.0f, 0.5f, 8.5f}, {3.0f, 1.0f, 0.5f});
    }

    GameObject* trigger(const std::string& name, const std::string& tag, glm::vec3 pos, glm::vec3 size) {
        GameObject* go = GameObject::Create(name);
        go->tag = tag;
        go->transform()->setLocalPosition(pos);
        auto* box = go->AddComponent<BoxCollider>();
        box->setSize(size);
        box->setIsTrigger(true);
        return go;
    }

    // As the builder places a vehicle: pose, axis, walls and road, then activation.
    MovementScript* spawn(Facing f, glm::vec2 xz, const VehicleTemplate& t = car()) {
        // The second component of xz is the world z coordinate, and the vehicle is placed at
        // height 0.
        GameObject* go = Instantiate(makeVehicleTemplate(t), glm::vec3(xz.x, 0.0f, xz.y),
                                     eulerToQuat({0.0f, yawOf(f), 0.0f}), vehicles->transform());
        auto* ms = go->GetComponent<MovementScript>();
        ms->isWaiting = false;
        // Exactly one of these four flags ends up true, matching the yaw given to Instantiate
        // above. Flags and rotation must agree, since the flags name the axis the vehicle faces
        // along.
        ms->forwardAlongPositiveZ = f == Facing::PosZ;
        ms->forwardAlongNegativeZ = f == Facing::NegZ;
        ms->forwardAlongPositiveX = f == Facing::PosX;
        ms->forwardAlongNegativeX = f == Facing::NegX;
        for (std::size_t k = 0; k < 4; ++k) {
            ms->parkingWalls[k] = walls[k];
            ms->waypointsArr[k] = road[k];
        }
        // Activation comes last, so the vehicle's start-up code finds its axis, walls and
        // waypoints already filled in.
        go->SetActive(true);
        return ms;
    }

    // Spawns and runs frames until its set-up has finished.
    MovementScript* spawnReady(Facing f, glm::vec2 xz, const VehicleTemplate& t = car()) {
        MovementScript* ms = spawn(f, xz, t);
        Ref<MovementScript> ref = ms;
        // An EXPECT is used because the fatal ASSERT macros need a function returning void. A
        // vehicle that is not ready within 30 frames fails the test here, yet the pointer is still
        // returned and the test runs on.
        EXPECT_GT(framesUntil([&] { return ref && ref->isVehicleReady; }, 30), 0);
        return ms;
    }

    // What the board does on a swipe.
    static void swipe(MovementScript* ms, bool forward) {
        ms->MoveForward = forward;
        ms->MoveBackward = !forward;
        ms->startMoving = true;
    }

    // Runs frames until the vehicle has come to rest after a drive (or maxFrames pass).
    int untilStopped(MovementScript* ms, int maxFrames = 240) {
        // The Ref is tested before each use, so a vehicle destroyed during the drive counts as
        // stopped instead of being read after it is gone.
        Ref<MovementScript> ref = ms;
        return framesUntil([&] { return !ref || !ref->startMoving; }, maxFrames);
    }

    // Number of clip plays the null audio backend heard.
    static int played(const std::string& clip) {
        auto* nb = Audio::nullBackend();
        // Without a null backend the result is -1, which cannot be mistaken for a clip that was
        // played zero times.
        return nb ? nb->count(clip) : -1;
    }

    static int playingEmojis(const std::vector<Ref<GameObject>>& list) {
        int n = 0;
        // Empty references and objects without a particle system are skipped, so the result counts
        // only emojis whose particles are still alive.
        for (auto& e : list)
            if (e)
                if (auto* ps = e->GetComponent<ParticleSystem>(); ps && ps->isAlive()) ++n;
        return n;
    }

    std::shared_ptr<SaveData> save;
    SwipeManager* sm = nullptr;
    ParkingJamLevel* level = nullptr;
    std::array<GameObject*, 4> walls{};
    std::array<GameObject*, 4> road{};
    GameObject* vehicles = nullptr;
    // Stays null until addExitTriggers has run.
    GameObject* gate = nullptr;
};

}  // namespace cs::test
