/*
 * Builds one playable board from a level record, as a coroutine that spreads the work over many
 * frames. OnEnable starts it: a record is picked, the camera framed and the surroundings placed,
 * then vehicles, hurdles and pedestrians follow, and last the level state is filled in and swiping
 * opens. The surroundings must come before the vehicles, because each vehicle is handed the walls
 * and lanes found there. A step that cannot go on reports through fail, which keeps the reason and
 * ends the build without setting built. Physics simulation is global, switched off at the start
 * and back on by fail or by the last steps.
 */
#include "parkingjam/GenerateLevel.h"

#include <exception>
#include <string>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/FrameRateGuard.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "parkingjam/EnvironmentPatch.h"
#include "parkingjam/Hint.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/Tutorial.h"
#include "parkingjam/Waypoints.h"
#include "parkingjam/board/BoardCode.h"

namespace cs {

namespace {

bool sameEuler(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

// Sets the one flag that matches the heading and clears none. All three angles have to match, so a
// vehicle tilted or turned to something like 45 gets no flag here.
void setAxis(MovementScript& v, const glm::vec3& e) {
    if (sameEuler(e, {0, 0, 0})) v.forwardAlongPositiveZ = true;
    else if (sameEuler(e, {0, -180, 0}) || sameEuler(e, {0, 180, 0})) v.forwardAlongNegativeZ = true;
    else if (sameEuler(e, {0, 90, 0}) || sameEuler(e, {0, -270, 0})) v.forwardAlongPositiveX = true;
    else if (sameEuler(e, {0, 270, 0}) || sameEuler(e, {0, -90, 0})) v.forwardAlongNegativeX = true;
}

// Takes a signed index so that a -1 from a record or a subtraction is refused before it is cast to
// size_t.
template <class T>
bool inRange(const std::vector<T>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size());
}

}  // namespace

void GenerateLevel::OnEnable() { StartCoroutine(build()); }

void GenerateLevel::DestroyGO() { gameObject()->Destroy(); }

// Returns false every time, so a placing step can report and leave in one statement. Simulation is
// turned on here because a stopped build never reaches its own last lines. What was already placed
// stays in the scene.
bool GenerateLevel::fail(const char* why) {
    buildFailed = true;
    buildFailReason = why;
    Physics::autoSimulation = true;
    Debug::LogError(std::string("Level build stopped: ") + why);
    return false;
}

Sequence GenerateLevel::build() {
    // Bodies placed one after another must not push each other before the board is complete.
    Physics::autoSimulation = false;
    // The names run ten times higher than the values: delay1 waits 0.1, delay01 waits 0.01.
    delay1 = 0.1;
    delay01 = 0.01;
    co_await WaitRealtime(delay1);

    _swipeManager = SwipeManager::instance;
    _parkingJamLevel = ParkingJamLevel::instance;
    SwipeManager* sm = _swipeManager.get();
    ParkingJamLevel* level = _parkingJamLevel.get();
    auto save = SaveData::Instance;
    if (!sm || !level || !save) { fail("no board controller or level state"); co_return; }
    const LevelData* found = pickRecord(*sm, *save);
    if (!found) co_return;
    // This reference points into scrLevelsArr and is used across every wait below, so the list
    // must not grow or be reassigned until the build ends.
    const LevelData& rec = *found;
    if (!placeCamera(*sm, rec) || !buildEnvironment(*level, rec)) co_return;
    co_await WaitRealtime(delay1);

    // Vehicles, one per step so the build spreads over frames.
    for (size_t i = 0; i < rec.vehiclePrefabIndexArr.size(); ++i) {
        // Whenever a step returns false, or pickRecord null, fail has already been called, so
        // build only has to leave.
        if (!placeVehicle(rec, i)) co_return;
        co_await WaitRealtime(delay01);
    }
    addTutorial();
    co_await WaitRealtime(delay1);
    if (!placeHurdles(rec)) co_return;
    co_await WaitRealtime(delay1);
    placePedestrians(rec);
    applyLevelState(*sm, *level, rec);

    // Frame-rate guard on devices with memory to spare.
    if (Platform::deviceMemoryMB() >= 2561) {
        // Looks at a single frame: 0.040 is 25 frames a second and counts as slow, 0.033 is about
        // 30 and does not. A zero frame time counts as not slow, which also avoids the division.
        auto slow = [] { return Time::unscaledDeltaTime > 0 && 1.0f / Time::unscaledDeltaTime < 29.0f; };
        int count = slow() ? 1 : 0;
        co_await WaitRealtime(delay1);
        count += slow() ? 1 : 0;
        // Both samples, taken delay1 apart, must be slow, so one long frame does not lower the
        // picture size.
        if (count == 2) {
            // A desktop window keeps its size: the 3D picture is drawn at 720 of 1080 lines instead.
            lowFrameRateSwitch = true;
            Debug::Log("Low frame rate: switching to 720 x 1280");
            FrameRateGuard::requestCap(720.0f / 1080.0f);
        }
    }
    // The scene may have gone while the guard looked.
    if (!_swipeManager || !_parkingJamLevel) co_return;
    startPlay(*sm, *level, rec, *save);
    Physics::autoSimulation = true;
    built = true;
    // The builder's own object goes 3.5 after a finished build, so read built or levelNum from it
    // before then. A build that stopped early never schedules this.
    Invoke([this] { DestroyGO(); }, 3.5);
}

// The record this board plays: the challenge picked in the menu, a car-out record asked for by number,
// else the player's next level.
const LevelData* GenerateLevel::pickRecord(SwipeManager& sm, const SaveData& save) {
    // Checked ahead of every case, even a handed board, as challenges rely on fixed places in the
    // list: challenge 20 needs index 319.
    if (static_cast<int>(scrLevelsArr.size()) < kLevelRecordCount) {
        fail("level list shorter than 320");
        return nullptr;
    }
    GameManager& gm = GameManager::Instance();
    int r;
    // The order decides when several apply: a handed board beats a challenge, a challenge beats a
    // requested car-out record, and the saved level comes last.
    if (gm.handedBoard) {
        // A handed board is played as one more record after the pack's.
        if (!boardTemplates) {
            fail("no templates to read a board code with");
            return nullptr;
        }
        pj::DecodedBoard handed = pj::decodeBoardCode(gm.handedBoard->code, *boardTemplates);
        if (!handed.ok()) {
            const std::string why = std::string("board code refused (") + pj::codeProblemName(handed.problem) +
                                    "): " + handed.message;
            fail(why.c_str());
            return nullptr;
        }
        // Appending can move the whole list, so it happens before a pointer into it is taken.
        // recordProblems is resized to match, and the new entry is empty, so the check below lets
        // the board through. With 320 records in the pack the board gets index 320.
        scrLevelsArr.push_back(std::move(handed.level));
        recordProblems.resize(scrLevelsArr.size());
        r = static_cast<int>(scrLevelsArr.size()) - 1;
    } else if (gm.isChallangeLevel) {
        // Challenges count from 1 and start at index 300, so challenge 11 is record 310. The
        // materials are yellow for 11, 13, 15 and so on, and white for the rest.
        r = gm.CurrentChallangeLevel + 299;
        const int n = gm.CurrentChallangeLevel;
        sm.SetMaterialsForChallangeLevels(n >= 11 && n % 2 == 1 ? "YELLOW" : "WHITE");
    } else if (inRange(scrLevelsArr, levelNum) && scrLevelsArr[static_cast<size_t>(levelNum)].isCarOutLevel) {
        // On entry levelNum is only a request; if it names a record that is not a car-out one, the
        // saved level is played instead.
        r = levelNum;
    } else {
        // ParkingLevel counts from 1, records from 0. A saved 0 would give -1, which the range
        // check below turns into a failure.
        r = save.ParkingLevel - 1;
    }
    if (!inRange(scrLevelsArr, r)) {
        fail("record index out of range");
        return nullptr;
    }
    // A record with no entry in recordProblems is taken as having no problem.
    if (inRange(recordProblems, r) && !recordProblems[static_cast<size_t>(r)].empty()) {
        fail(recordProblems[static_cast<size_t>(r)].c_str());
        return nullptr;
    }
    // From here levelNum is the index really played; addTutorial and startPlay depend on that.
    levelNum = r;
    return &scrLevelsArr[static_cast<size_t>(r)];
}

bool GenerateLevel::placeCamera(SwipeManager& sm, const LevelData& rec) {
    // Both lists are checked here because buildEnvironment indexes patchPrefabsArr with the same
    // number and no check, so this step has to run first.
    if (!inRange(camTransformsArr, rec.envPatchIndex) || !inRange(patchPrefabsArr, rec.envPatchIndex))
        return fail("environment patch index out of range");
    const Pose& camPose = camTransformsArr[static_cast<size_t>(rec.envPatchIndex)];
    GameObject* cam = sm.levelCam.get();
    // A missing level camera is no failure; the board is built without framing.
    if (!cam) return true;
    const glm::quat rot = eulerToQuat(camPose.rotation);
    const float fov = inRange(camFieldOfViewArr, rec.envPatchIndex)
                          ? camFieldOfViewArr[static_cast<size_t>(rec.envPatchIndex)] : 16.0f;
    // CameraSetting is given the pose rather than bypassed, since it eases back to that pose and
    // widens the view on narrow screens. Only a camera without it is written directly.
    if (auto* setting = cam->GetComponent<CameraSetting>()) {
        setting->Frame(camPose.position, rot, fov);
    } else {
        cam->transform()->setPosition(camPose.position);
        cam->transform()->setRotation(rot);
        if (auto* c = cam->GetComponent<Camera>()) c->fieldOfView = fov;
    }
    // Switched on after the pose is set, so it never draws from its old place.
    cam->SetActive(true);
    return true;
}

// The patch around the board: its variant for this record, the boss or car-out dressing, the exit
// gates that count, and the walls and lanes the vehicles drive along.
bool GenerateLevel::buildEnvironment(ParkingJamLevel& level, const LevelData& rec) {
    GameObject* env = Instantiate(patchPrefabsArr[static_cast<size_t>(rec.envPatchIndex)], transform()->position(),
                                  transform()->rotation());
    if (!env) return fail("environment patch template built nothing");
    level.envGO = env;
    level.crusherCubesContainer = GameObject::Find("CUBES");
    if (!level.crusherCubesContainer) return fail("no CUBES");
    Transform* et = env->transform();
    // This loop and the lookup after it use the original child positions, so they count on Destroy
    // leaving the siblings' indexes alone until later.
    for (int i = 0; i < kPatchVariantCount && i < et->childCount(); ++i) {
        GameObject* child = et->GetChild(i)->gameObject();
        if (i == rec.envNum) child->SetActive(true);
        else child->Destroy();
    }
    if (Transform* variant = et->GetChild(rec.envNum)) {
        // Car-out dressing wins when a record is marked as both car-out and boss.
        if (rec.isCarOutLevel && variant->childCount() > 1) variant->GetChild(1)->gameObject()->SetActive(true);
        else if (rec.isBossLevel && variant->childCount() > 0) variant->GetChild(0)->gameObject()->SetActive(true);
    }
    // Which exit gates count: all-sides vehicles stop at their first waypoint.
    if (Transform* g = et->Find(kExitGateName)) g->gameObject()->SetActive(!rec.isAllSidesLevel);
    if (Transform* g = et->Find(kAllSidesGatesName)) g->gameObject()->SetActive(rec.isAllSidesLevel);

    walls_ = GameObject::Find("PARKING WALLS");
    path_ = GameObject::Find("LEVEL PATH");
    // placeVehicle reads children 0 to 3 of both objects without checking, so four of each are
    // required here.
    if (!walls_ || !path_ || walls_->transform()->childCount() < 4 || path_->transform()->childCount() < 4)
        return fail("no PARKING WALLS or LEVEL PATH");
    return true;
}

bool GenerateLevel::placeVehicle(const LevelData& rec, size_t i) {
    const int t = rec.vehiclePrefabIndexArr[i];
    // The record's arrays run in parallel: entry i of each describes the same vehicle. A missing
    // position or rotation stops the build just as a bad template index does.
    if (!inRange(vehiclePrefabsArr, t) || i >= rec.vehiclePOSArr.size() || i >= rec.vehicleROTArr.size())
        return fail("vehicle template index out of range");
    GameObject* v = Instantiate(vehiclePrefabsArr[static_cast<size_t>(t)], rec.vehiclePOSArr[i],
                                eulerToQuat(rec.vehicleROTArr[i]));
    if (!v) return fail("vehicle template built nothing");
    if (!walls_ || !path_) return fail("no PARKING WALLS or LEVEL PATH");
    if (auto* m = v->GetComponent<MovementScript>()) {
        m->isWaiting = false;
        setAxis(*m, rec.vehicleROTArr[i]);
        // Every vehicle gets the same four walls and four lanes, in child order, so the order of
        // those children in the patch matters.
        for (int k = 0; k < 4; ++k) {
            m->parkingWalls[static_cast<size_t>(k)] = walls_->child(k)->gameObject();
            m->waypointsArr[static_cast<size_t>(k)] = path_->child(k)->gameObject();
        }
    }
    if (vehiclesContainerGO) v->transform()->SetParent(vehiclesContainerGO->transform(), true);
    // Activated last, once the script holds its heading, walls and lanes.
    v->SetActive(true);
    return true;
}

// Level 1's hand, shown on its first three vehicles.
void GenerateLevel::addTutorial() {
    // Index 0 is level 1; challenges and handed boards have far higher indexes and never match.
    // The vehicles must already be in the container, since the hand takes its first children.
    if (levelNum != 0 || !tutorialPrefab || !vehiclesContainerGO) return;
    GameObject* tut = Instantiate(tutorialPrefab, transform()->position(), transform()->rotation());
    if (auto* tutorial = tut ? tut->GetComponent<Tutorial>() : nullptr) {
        Transform* vc = vehiclesContainerGO->transform();
        for (int k = 0; k < 3 && k < vc->childCount(); ++k) tutorial->AddCar(vc->GetChild(k)->gameObject());
    }
}

// Hurdles in one step; the scale is set before re-parenting under the unscaled container.
bool GenerateLevel::placeHurdles(const LevelData& rec) {
    for (size_t k = 0; k < rec.hurdlePrefabIndexArr.size(); ++k) {
        const int t = rec.hurdlePrefabIndexArr[k];
        if (!inRange(hurdlesPrefabsArr, t) || k >= rec.hurdlePOSArr.size() || k >= rec.hurdleROTArr.size())
            return fail("hurdle template index out of range");
        GameObject* h = Instantiate(hurdlesPrefabsArr[static_cast<size_t>(t)], rec.hurdlePOSArr[k],
                                    eulerToQuat(rec.hurdleROTArr[k]));
        // A template that builds nothing costs only that hurdle, while a bad index or a missing
        // pose above stops the whole build.
        if (!h) continue;
        if (k < rec.hurdleSCLArr.size()) h->transform()->setLocalScale(rec.hurdleSCLArr[k]);
        if (hurdlesContainerGO) h->transform()->SetParent(hurdlesContainerGO->transform(), true);
    }
    return true;
}

// Pedestrians with their routes.
void GenerateLevel::placePedestrians(const LevelData& rec) {
    for (size_t k = 0; k < rec.characterPrefabIndexArr.size(); ++k) {
        const int t = rec.characterPrefabIndexArr[k];
        // Pedestrians are optional to the build: a bad index or missing position skips that one,
        // and a missing rotation means no turn.
        if (!inRange(characterPrefabsArr, t) || k >= rec.characterPOSArr.size()) continue;
        GameObject* c = Instantiate(characterPrefabsArr[static_cast<size_t>(t)], rec.characterPOSArr[k],
                                    k < rec.characterROTArr.size() ? eulerToQuat(rec.characterROTArr[k]) : glm::quat(1, 0, 0, 0));
        if (!c) continue;
        PedestrianWalker* walker = nullptr;
        // The template's child 0 is the body that carries the walker, in one of two kinds handled
        // through their shared base; child 1 holds the route points.
        if (c->transform()->childCount() > 0) {
            GameObject* body = c->child(0)->gameObject();
            if (auto* w0 = body->GetComponent<Waypoints>())
                walker = w0;
            else if (auto* w1 = body->GetComponent<Waypoints1>())
                walker = w1;
        }
        if (walker && k < rec.characterWPArr.size() && c->transform()->childCount() > 1) {
            const WaypointInfo& w = rec.characterWPArr[k];
            Transform* holder = c->child(1);
            // Drops the route that came with the template. Without a route entry in the record,
            // that one is kept.
            walker->waypoints.clear();
            // Bounded by the stated count and by the positions present: a count of 4 with 3
            // positions makes WP0 to WP2.
            for (int l = 0; l < w.waypointsCount && l < static_cast<int>(w.waypointPOSArr.size()); ++l) {
                GameObject* wp = GameObject::Create("WP" + std::to_string(l));
                wp->transform()->setPosition(w.waypointPOSArr[static_cast<size_t>(l)]);
                if (l < static_cast<int>(w.waypointROTArr.size()))
                    wp->transform()->setRotation(eulerToQuat(w.waypointROTArr[static_cast<size_t>(l)]));
                wp->transform()->SetParent(holder, true);
                walker->waypoints.emplace_back(wp);
            }
        }
        if (charactersContainerGO) c->transform()->SetParent(charactersContainerGO->transform(), true);
    }
}

// The level state and HUD counters the record sets: moves, vehicles, the parked counter.
void GenerateLevel::applyLevelState(SwipeManager& sm, ParkingJamLevel& level, const LevelData& rec) {
    const bool challenge = GameManager::Instance().isChallangeLevel;
    level.isAllSidesLevel = rec.isAllSidesLevel;
    level.totalMoves = rec.totalMoves;
    level.isBossLevel = rec.isBossLevel;
    // Matches the vehicles placed, because placeVehicle stops the build at the first one it cannot
    // make.
    level.totalVehicles = static_cast<int>(rec.vehiclePrefabIndexArr.size());
    if (rec.hasCharactersInIt) level.characters = charactersContainerGO;
    // The parked counter counts regular boards only; a challenge is about its one target vehicle.
    if (level.counterText) {
        if (challenge) {
            if (Transform* card = level.counterText->transform()->parent()) card->gameObject()->SetActive(false);
        } else {
            level.counterText->text = "0/" + std::to_string(level.totalVehicles);
        }
    }
    if (rec.isBossLevel && sm.movesText) {
        if (Transform* p = sm.movesText->transform()->parent()) p->gameObject()->SetActive(true);
        sm.movesText->text = std::to_string(level.totalMoves);
    }
}

// The loading screen lifts, all-sides vehicles get their speed, swipes open, and the hint learns the board.
void GenerateLevel::startPlay(SwipeManager& sm, ParkingJamLevel& level, const LevelData& rec, const SaveData& save) {
    GameManager& gm = GameManager::Instance();
    if (sm.LoadingScreen) sm.LoadingScreen->SetActive(false);
    if (rec.isAllSidesLevel && level.vehiclesContainer) {
        for (auto* ch : level.vehiclesContainer->transform()->children())
            if (auto* m = ch->gameObject()->GetComponent<MovementScript>()) {
                m->isNewModeVehicle = true;
                // Multiplies the current value, so this must run once per vehicle; a second pass
                // would make it four times the starting speed.
                m->speed *= 2.0f;
                if (m->pointsObj) m->pointsObj->SetActive(false);
            }
    }
    if (rec.isWaterLevel) {
        level.isWaterLevel = true;
        // Water is introduced as the walkers are, on the first regular board that has it.
        bool earlier = false;
        // Looks through all records before this one: with water at indexes 30 and 45, only 30
        // introduces it.
        for (int k = 0; k < levelNum && k < static_cast<int>(scrLevelsArr.size()); ++k)
            earlier = earlier || scrLevelsArr[static_cast<size_t>(k)].isWaterLevel;
        sm.waterIntroduction = !gm.isChallangeLevel && !gm.handedBoard && !earlier;
    }
    // On regular play at levels 11, 22, 33 and so on, swiping is not opened here. Challenges and
    // handed boards ignore that rule, as they do not follow the saved level.
    if (save.ParkingLevel % 11 != 0 || gm.isChallangeLevel || gm.handedBoard) sm.swipingEnabled = true;
    sm.popupCheckerAfterLevelGenerated();
    level.PowerUpBtnsActivation();
    if (auto* hint = sm.GetComponent<HintController>(); hint && boardTemplates) {
        try {
            // boardFromLevel can throw, so its result is passed on only if the record converts.
            // The last argument is false for challenges and for index 0, and true for handed
            // boards.
            hint->Prepare(pj::boardFromLevel(rec, *boardTemplates),
                          rec.isCarOutLevel ? pj::Goal::CarOut : pj::Goal::AllOut, vehiclesContainerGO.get(),
                          // The tutorial board shows its own hand; a paid hint there would only cost.
                          !gm.isChallangeLevel && levelNum != 0);
        } catch (const std::exception& e) {
            // A record off the grid plays on; it only gets no hint.
            Debug::LogWarning(std::string("No hint on this board: ") + e.what());
            // Prepares the hint with an empty board and no vehicles, so it is not left holding an
            // earlier one.
            hint->Prepare(pj::Board{}, pj::Goal::AllOut, nullptr, false);
        }
    }
}

}  // namespace cs
