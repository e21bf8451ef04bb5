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

namespace cs {

namespace {

bool sameEuler(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

void setAxis(MovementScript& v, const glm::vec3& e) {
    if (sameEuler(e, {0, 0, 0})) v.forwardAlongPositiveZ = true;
    else if (sameEuler(e, {0, -180, 0}) || sameEuler(e, {0, 180, 0})) v.forwardAlongNegativeZ = true;
    else if (sameEuler(e, {0, 90, 0}) || sameEuler(e, {0, -270, 0})) v.forwardAlongPositiveX = true;
    else if (sameEuler(e, {0, 270, 0}) || sameEuler(e, {0, -90, 0})) v.forwardAlongNegativeX = true;
}

template <class T>
bool inRange(const std::vector<T>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size());
}

}  // namespace

void GenerateLevel::OnEnable() { StartCoroutine(build()); }

void GenerateLevel::DestroyGO() { gameObject()->Destroy(); }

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
    delay1 = 0.1;
    delay01 = 0.01;
    co_await WaitRealtime(delay1);

    _swipeManager = SwipeManager::instance;
    _parkingJamLevel = ParkingJamLevel::instance;
    SwipeManager* sm = _swipeManager.get();
    ParkingJamLevel* level = _parkingJamLevel.get();
    GameManager& gm = GameManager::Instance();
    auto save = SaveData::Instance;
    if (!sm || !level || !save) { fail("no board controller or level state"); co_return; }
    if (static_cast<int>(scrLevelsArr.size()) < kLevelRecordCount) { fail("level list shorter than 320"); co_return; }

    int r;
    if (gm.isChallangeLevel) {
        r = gm.CurrentChallangeLevel + 299;
        const int n = gm.CurrentChallangeLevel;
        sm->SetMaterialsForChallangeLevels(n >= 11 && n % 2 == 1 ? "YELLOW" : "WHITE");
    } else if (inRange(scrLevelsArr, levelNum) && scrLevelsArr[static_cast<size_t>(levelNum)].isCarOutLevel) {
        r = levelNum;
    } else {
        r = save->ParkingLevel - 1;
    }
    if (!inRange(scrLevelsArr, r)) { fail("record index out of range"); co_return; }
    if (inRange(recordProblems, r) && !recordProblems[static_cast<size_t>(r)].empty()) {
        fail(recordProblems[static_cast<size_t>(r)].c_str());
        co_return;
    }
    levelNum = r;
    const LevelData& rec = scrLevelsArr[static_cast<size_t>(r)];

    // Camera.
    if (!inRange(camTransformsArr, rec.envPatchIndex) || !inRange(patchPrefabsArr, rec.envPatchIndex))
        { fail("environment patch index out of range"); co_return; }
    const Pose& camPose = camTransformsArr[static_cast<size_t>(rec.envPatchIndex)];
    if (GameObject* cam = sm->levelCam.get()) {
        const glm::quat rot = eulerToQuat(camPose.rotation);
        const float fov = inRange(camFieldOfViewArr, rec.envPatchIndex)
                              ? camFieldOfViewArr[static_cast<size_t>(rec.envPatchIndex)] : 16.0f;
        if (auto* cs = cam->GetComponent<CameraSetting>()) {
            cs->Frame(camPose.position, rot, fov);
        } else {
            cam->transform()->setPosition(camPose.position);
            cam->transform()->setRotation(rot);
            if (auto* c = cam->GetComponent<Camera>()) c->fieldOfView = fov;
        }
        cam->SetActive(true);
    }

    // Environment.
    GameObject* env = Instantiate(patchPrefabsArr[static_cast<size_t>(rec.envPatchIndex)], transform()->position(),
                                  transform()->rotation());
    if (!env) { fail("environment patch template built nothing"); co_return; }
    level->envGO = env;
    level->crusherCubesContainer = GameObject::Find("CUBES");
    if (!level->crusherCubesContainer) { fail("no CUBES"); co_return; }
    Transform* et = env->transform();
    for (int i = 0; i < kPatchVariantCount && i < et->childCount(); ++i) {
        GameObject* child = et->GetChild(i)->gameObject();
        if (i == rec.envNum) child->SetActive(true);
        else child->Destroy();
    }
    if (Transform* variant = et->GetChild(rec.envNum)) {
        if (rec.isCarOutLevel && variant->childCount() > 1) variant->GetChild(1)->gameObject()->SetActive(true);
        else if (rec.isBossLevel && variant->childCount() > 0) variant->GetChild(0)->gameObject()->SetActive(true);
    }
    // Which exit gates count: all-sides vehicles stop at their first waypoint.
    if (Transform* g = et->Find(kExitGateName)) g->gameObject()->SetActive(!rec.isAllSidesLevel);
    if (Transform* g = et->Find(kAllSidesGatesName)) g->gameObject()->SetActive(rec.isAllSidesLevel);

    GameObject* walls = GameObject::Find("PARKING WALLS");
    GameObject* path = GameObject::Find("LEVEL PATH");
    if (!walls || !path || walls->transform()->childCount() < 4 || path->transform()->childCount() < 4)
        { fail("no PARKING WALLS or LEVEL PATH"); co_return; }
    co_await WaitRealtime(delay1);

    // Vehicles, one per step so the build spreads over frames.
    const size_t nVehicles = rec.vehiclePrefabIndexArr.size();
    for (size_t i = 0; i < nVehicles; ++i) {
        const int t = rec.vehiclePrefabIndexArr[i];
        if (!inRange(vehiclePrefabsArr, t) || i >= rec.vehiclePOSArr.size() || i >= rec.vehicleROTArr.size())
            { fail("vehicle template index out of range"); co_return; }
        GameObject* v = Instantiate(vehiclePrefabsArr[static_cast<size_t>(t)], rec.vehiclePOSArr[i],
                                    eulerToQuat(rec.vehicleROTArr[i]));
        if (!v) { fail("vehicle template built nothing"); co_return; }
        if (auto* m = v->GetComponent<MovementScript>()) {
            m->isWaiting = false;
            setAxis(*m, rec.vehicleROTArr[i]);
            for (int k = 0; k < 4; ++k) {
                m->parkingWalls[static_cast<size_t>(k)] = walls->child(k)->gameObject();
                m->waypointsArr[static_cast<size_t>(k)] = path->child(k)->gameObject();
            }
        }
        if (vehiclesContainerGO) v->transform()->SetParent(vehiclesContainerGO->transform(), true);
        v->SetActive(true);
        co_await WaitRealtime(delay01);
    }

    if (r == 0 && tutorialPrefab && vehiclesContainerGO) {
        GameObject* tut = Instantiate(tutorialPrefab, transform()->position(), transform()->rotation());
        if (auto* tutorial = tut ? tut->GetComponent<Tutorial>() : nullptr) {
            Transform* vc = vehiclesContainerGO->transform();
            for (int k = 0; k < 3 && k < vc->childCount(); ++k) tutorial->AddCar(vc->GetChild(k)->gameObject());
        }
    }
    co_await WaitRealtime(delay1);

    // Hurdles in one step; the scale is set before re-parenting under the unscaled container.
    for (size_t k = 0; k < rec.hurdlePrefabIndexArr.size(); ++k) {
        const int t = rec.hurdlePrefabIndexArr[k];
        if (!inRange(hurdlesPrefabsArr, t) || k >= rec.hurdlePOSArr.size() || k >= rec.hurdleROTArr.size())
            { fail("hurdle template index out of range"); co_return; }
        GameObject* h = Instantiate(hurdlesPrefabsArr[static_cast<size_t>(t)], rec.hurdlePOSArr[k],
                                    eulerToQuat(rec.hurdleROTArr[k]));
        if (!h) continue;
        if (k < rec.hurdleSCLArr.size()) h->transform()->localScale = rec.hurdleSCLArr[k];
        if (hurdlesContainerGO) h->transform()->SetParent(hurdlesContainerGO->transform(), true);
    }
    co_await WaitRealtime(delay1);

    // Pedestrians with their routes.
    for (size_t k = 0; k < rec.characterPrefabIndexArr.size(); ++k) {
        const int t = rec.characterPrefabIndexArr[k];
        if (!inRange(characterPrefabsArr, t) || k >= rec.characterPOSArr.size()) continue;
        GameObject* c = Instantiate(characterPrefabsArr[static_cast<size_t>(t)], rec.characterPOSArr[k],
                                    k < rec.characterROTArr.size() ? eulerToQuat(rec.characterROTArr[k]) : glm::quat(1, 0, 0, 0));
        if (!c) continue;
        PedestrianWalker* walker = nullptr;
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
            walker->waypoints.clear();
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

    level->isAllSidesLevel = rec.isAllSidesLevel;
    level->totalMoves = rec.totalMoves;
    level->isBossLevel = rec.isBossLevel;
    level->totalVehicles = static_cast<int>(nVehicles);
    if (rec.hasCharactersInIt) level->characters = charactersContainerGO;
    // The parked counter counts regular boards only; a challenge is about its one target vehicle.
    if (level->counterText) {
        if (gm.isChallangeLevel) {
            if (Transform* card = level->counterText->transform()->parent()) card->gameObject()->SetActive(false);
        } else {
            level->counterText->text = "0/" + std::to_string(level->totalVehicles);
        }
    }
    if (rec.isBossLevel && sm->movesText) {
        if (Transform* p = sm->movesText->transform()->parent()) p->gameObject()->SetActive(true);
        sm->movesText->text = std::to_string(level->totalMoves);
    }

    // Frame-rate guard on devices with memory to spare.
    if (Platform::deviceMemoryMB() >= 2561) {
        auto slow = [] { return Time::unscaledDeltaTime > 0 && 1.0f / Time::unscaledDeltaTime < 29.0f; };
        int count = slow() ? 1 : 0;
        co_await WaitRealtime(delay1);
        count += slow() ? 1 : 0;
        if (count == 2) {
            // A desktop window keeps its size: the 3D picture is drawn at 720 of 1080 lines instead.
            lowFrameRateSwitch = true;
            Debug::Log("Low frame rate: switching to 720 x 1280");
            FrameRateGuard::requestCap(720.0f / 1080.0f);
        }
    }

    if (sm->LoadingScreen) sm->LoadingScreen->SetActive(false);
    if (rec.isAllSidesLevel && level->vehiclesContainer) {
        for (auto* ch : level->vehiclesContainer->transform()->children())
            if (auto* m = ch->gameObject()->GetComponent<MovementScript>()) {
                m->isNewModeVehicle = true;
                m->speed *= 2.0f;
                if (m->pointsObj) m->pointsObj->SetActive(false);
            }
    }
    if (rec.isWaterLevel) {
        level->isWaterLevel = true;
        // Water is introduced as the walkers are, on the first regular board that has it.
        bool earlier = false;
        for (int k = 0; k < r && k < static_cast<int>(scrLevelsArr.size()); ++k)
            earlier = earlier || scrLevelsArr[static_cast<size_t>(k)].isWaterLevel;
        sm->waterIntroduction = !gm.isChallangeLevel && !earlier;
    }
    if (save->ParkingLevel % 11 != 0 || gm.isChallangeLevel) sm->swipingEnabled = true;
    sm->popupCheckerAfterLevelGenerated();
    level->PowerUpBtnsActivation();
    if (auto* hint = sm->GetComponent<HintController>(); hint && boardTemplates) {
        try {
            hint->Prepare(pj::boardFromLevel(rec, *boardTemplates),
                          rec.isCarOutLevel ? pj::Goal::CarOut : pj::Goal::AllOut, vehiclesContainerGO.get(),
                          // The tutorial board shows its own hand; a paid hint there would only cost.
                          !gm.isChallangeLevel && r != 0);
        } catch (const std::exception& e) {
            // A record off the grid plays on; it only gets no hint.
            Debug::LogWarning(std::string("No hint on this board: ") + e.what());
            hint->Prepare(pj::Board{}, pj::Goal::AllOut, nullptr, false);
        }
    }
    Physics::autoSimulation = true;
    built = true;
    Invoke([this] { DestroyGO(); }, 3.5);
}

}  // namespace cs
