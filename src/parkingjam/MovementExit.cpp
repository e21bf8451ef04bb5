// How a vehicle leaves the board: its two exit points and road timings, the trigger volumes along
// the way (exit zone, water, barrier gate, exit gate, boundary), the turn onto the road and the
// timed legs around the board to its removal.
#include <glm/gtx/norm.hpp>

#include "core/GameManager.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Tween.h"
#include "frontend/SnapshotCamera.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/StayScript.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/Tutorial.h"

namespace cs {

namespace {

// One row describes both ways out for a single facing. Index 0 of points, indexArr and the two
// timing lists goes with the front fields, index 1 with the back fields, so the pairs must never
// be mixed.
struct ExitRow {
    glm::vec2 front, back;  // (x, z)
    int frontWall, backWall;
    float frontYaw, backYaw;
    int frontFirst, backFirst;  // first road waypoint of each exit
};

// A null object reads as the origin, so a gap in the waypoint list still yields a leg time and the
// later entries keep their places.
glm::vec3 localPos(const Ref<GameObject>& o) {
    return o ? o->transform()->localPosition() : glm::vec3(0.0f);
}

}  // namespace

// Needs pointsObj to be detached and reset first, as EnableFunction does, because the vehicle,
// wall and waypoint positions are all combined as local coordinates of one shared space. If a
// wall, a point or the facing is missing it returns early with both indices at 0 and both timing
// lists empty, and roadStep then reads every leg time as 0.
void MovementScript::placeExitPoints() {
    indexArr.assign(2, 0);
    time1.clear();
    time2.clear();
    for (const auto& w : parkingWalls)
        if (!w) return;
    if (!points[0] || !points[1]) return;

    const glm::vec3 p = transform()->localPosition();
    const float F = FrontBackpointDistance, B = BackPointReverseDistance;
    const glm::vec3 w0 = localPos(parkingWalls[0]), w1 = localPos(parkingWalls[1]),
                    w2 = localPos(parkingWalls[2]), w3 = localPos(parkingWalls[3]);
    ExitRow r;
    // Yaw and first waypoint depend on the side of the board, not on the vehicle: wall 0 gives 90
    // and waypoint 0, wall 3 gives 180 and 1, wall 1 gives -90 and 2, wall 2 gives 0 and 3. Facing
    // +Z at x = 4 with wall 0 at z = 10, wall 1 at z = -10, F = 2 and B = 1, the front point lands
    // at (4, 12) and the back point at (5, -12). B shifts the back point against the direction its
    // yaw faces on the road.
    if (forwardAlongPositiveZ)
        r = {{p.x, w0.z + F}, {p.x + B, w1.z - F}, 0, 1, 90.0f, -90.0f, 0, 2};
    else if (forwardAlongNegativeZ)
        r = {{p.x, w1.z - F}, {p.x - B, w0.z + F}, 1, 0, -90.0f, 90.0f, 2, 0};
    else if (forwardAlongPositiveX)
        r = {{w3.x + F, p.z}, {w2.x - F, p.z - B}, 3, 2, 180.0f, 0.0f, 1, 3};
    else if (forwardAlongNegativeX)
        r = {{w2.x - F, p.z}, {w3.x + F, p.z + B}, 2, 3, 0.0f, 180.0f, 3, 1};
    else
        return;

    // Height comes from the wall on that side, while x and z come from the row. The position is
    // read back so the first leg is measured from where the point really stands.
    auto place = [&](int which, glm::vec2 xz, int wall, float yaw) {
        Transform* t = points[static_cast<std::size_t>(which)]->transform();
        t->setLocalPosition(glm::vec3(xz.x, localPos(parkingWalls[static_cast<std::size_t>(wall)]).y, xz.y));
        t->setLocalEulerAngles(glm::vec3(0.0f, yaw, 0.0f));
        return t->localPosition();
    };
    const glm::vec3 front = place(0, r.front, r.frontWall, r.frontYaw);
    const glm::vec3 back = place(1, r.back, r.backWall, r.backYaw);
    indexArr[0] = r.frontFirst;
    indexArr[1] = r.backFirst;

    // Entry 0 is the leg from the exit point to its first waypoint, and later entries run from
    // waypoint to waypoint. With five waypoints and first = 2 the list holds three times. A
    // distance of 20 at VehicleMoveSpeed 10 and VehicleMoveTime 1 gives 2 seconds.
    auto legs = [&](glm::vec3 from, int first) {
        std::vector<float> out;
        for (int k = first; k < static_cast<int>(waypointsArr.size()); ++k) {
            const glm::vec3 to = localPos(waypointsArr[static_cast<std::size_t>(k)]);
            out.push_back(glm::distance(from, to) / VehicleMoveSpeed * VehicleMoveTime);
            from = to;
        }
        return out;
    };
    time1 = legs(front, r.frontFirst);
    time2 = legs(back, r.backFirst);
}

// ---- trigger volumes ----

void MovementScript::OnTriggerEnter(Collider* otherCollider) {
    if (!isVehicleReady || !otherCollider) return;
    GameObject* other = otherCollider->gameObject();
    const bool draggable = CompareTag("Draggable");
    const bool revivePanelOpen =
        _swipeManager && _swipeManager->revivePenal && _swipeManager->revivePenal->activeSelf();

    // From here the vehicle counts as committed to leaving. isWaiting keeps OnCollisionEnter from
    // halting it, and the new layer takes it out of the checks for water and for walker or train
    // crashes.
    if (draggable && other->CompareTag("parkingTag") && !hasHitTheGranny) {
        if (isCarOutVehicle && _swipeManager) _swipeManager->swipingEnabled = false;
        isWaiting = true;
        gameObject()->layer = LayerMask::IgnoreVehicle;
        // The sensor at the exit being driven towards is occupied, so the vehicle holds. Clearing
        // stayBool hands over to Update, which restarts the drive once that sensor's stayFlag
        // drops. The Move flags must survive the hold, since they tell Update which sensor to
        // watch.
        if ((MoveForward && point0 && point0->stayFlag) || (MoveBackward && point1 && point1->stayFlag)) {
            startMoving = false;
            if (rb) rb->setKinematic(true);
            playRandomEmoji(angryEmojies);
            stayBool = false;
        }
    }

    if (other->CompareTag("stream") && CompareTag("Draggable") &&
        (gameObject()->layer == LayerMask::Vehicles || gameObject()->layer == LayerMask::MovingVehicle)) {
        playClip(_swipeManager ? _swipeManager->waterSplash : nullptr);
        if (_swipeManager) {
            _swipeManager->lastWalker = other;
            _swipeManager->lastVehicle = gameObject();
        }
        // Losing the tag makes this crash count once: the water, exit zone and boundary branches
        // all require "Draggable". ResetPos gives it back.
        gameObject()->tag = "Untagged";
        ++crashCount;
        // With a revive offer already showing, the crash is still counted and recorded as the last
        // one, but no second picture or fail check is started.
        if (!revivePanelOpen) {
            granny = other;
            takeCrashSnapshot(other);
            if (_parkingJamLevel) _parkingJamLevel->CheckFailStatus();
        }
    }

    if (other->CompareTag("parking"))
        if (auto* anim = other->GetComponent<Animator>()) {
            anim->SetBool("up", true);
            anim->SetBool("down", false);
        }

    if (other->CompareTag("parking_arm")) passExitGate();

    if (CompareTag("Draggable") && other->CompareTag("boundaries") && !hasHitTheGranny && !boundaryFlag)
        beginExit();
}

// Repeats the raise for as long as a vehicle is inside, so a barrier lowered by another vehicle
// leaving the volume goes up again.
void MovementScript::OnTriggerStay(Collider* otherCollider) {
    if (!isVehicleReady || !otherCollider || !otherCollider->CompareTag("parking")) return;
    if (auto* anim = otherCollider->gameObject()->GetComponent<Animator>()) {
        anim->SetBool("up", true);
        anim->SetBool("down", false);
    }
}

void MovementScript::OnTriggerExit(Collider* otherCollider) {
    if (!isVehicleReady || !otherCollider || !otherCollider->CompareTag("parking")) return;
    if (auto* anim = otherCollider->gameObject()->GetComponent<Animator>()) {
        anim->SetBool("down", true);
        anim->SetBool("up", false);
    }
}

// Closes what beginExit opened: vehiclesOnRoad goes up there and down here. The parked count is
// raised before the label and the completion check read it.
void MovementScript::passExitGate() {
    playClip(_swipeManager ? _swipeManager->parkSound : nullptr);
    playRandomEmoji(happyEmojies);
    const bool challenge = GameManager::Instance().isChallangeLevel;
    if (_parkingJamLevel) {
        _parkingJamLevel->vehiclesParked += 1;
        if (!challenge) writeCounterLabel();
    }
    if (isCarOutVehicle) {
        if (_swipeManager) {
            for (auto& siren : _swipeManager->CarOutAudioScrArr)
                if (siren) siren->setEnabled(false);
            if (_swipeManager->HUD) _swipeManager->HUD->SetActive(false);
            if (_swipeManager->confettiParticles) _swipeManager->confettiParticles->SetActive(true);
            _swipeManager->LevelComplete();
        }
    } else if (_parkingJamLevel) {
        _parkingJamLevel->CheckCompletionStatus();
    }
    // The road count drops before the boss level move check, so that check no longer sees this
    // vehicle as being on the road.
    if (_swipeManager) {
        _swipeManager->vehiclesOnRoad -= 1;
        if (_parkingJamLevel && _parkingJamLevel->isBossLevel && !_parkingJamLevel->flag)
            _swipeManager->MovesCheckOnClearance();
    }
}

// ---- the exit ----

void MovementScript::beginExit() {
    // Latches the exit, so touching another boundary cannot start it twice or raise vehiclesOnRoad
    // again. It also tells hitHurdle and other vehicles' bumpVehicle to leave this one alone.
    boundaryFlag = true;
    if (_swipeManager) _swipeManager->vehiclesOnRoad += 1;
    playClip(_swipeManager ? _swipeManager->skidSound : nullptr);
    if (AudioSource* engine = AvailableEngineSrc()) engine->Play();
    if (tyresTrail) tyresTrail->SetActive(true);

    // Tweens move the vehicle from now on. Clearing startMoving stops Update from setting a
    // velocity, and clearing both Move flags keeps its hold logic from restarting the drive.
    startMoving = MoveForward = MoveBackward = false;
    if (rb) rb->setKinematic(true);

    if (!points[0] || !points[1] || indexArr.size() < 2) return;
    const glm::vec3 here = transform()->position();
    const float d0 = glm::distance(here, points[0]->transform()->position());
    const float d1 = glm::distance(here, points[1]->transform()->position());
    // Here forward means "point 0 is nearer", not the driving direction. With d0 = 3 and d1 = 20
    // the vehicle takes point 0, indexArr[0] and time1.
    const bool forward = d0 < d1;  // a tie takes the back point
    Transform* target = points[forward ? 0 : 1]->transform();
    waypointIndex = indexArr[forward ? 0 : 1];

    // Keeps the vehicle's own height, because the point carries the wall's. Slide and turn both
    // last 0.25 seconds, so the turn's completion can start the road for both.
    const glm::vec3 to(target->position().x, here.y, target->position().z);
    Tweens::Move(transform(), to, 0.25f)->SetEase(Ease::Linear);
    Tweens::LocalRotate(transform(), glm::vec3(0.0f, target->localEulerAngles().y, 0.0f), 0.25f)
        ->SetEase(Ease::Linear)
        ->OnComplete([this, forward] {
            if (forward)
                myMoveToPathForward();
            else
                myMoveToPathBackward();
        });

    if (Tutorial::instance) Tutorial::instance->CarExit(gameObject());
}

void MovementScript::myMoveToPathForward() {
    roadStep(time1, true);
}
void MovementScript::myMoveToPathBackward() {
    roadStep(time2, false);
}

// Starts one leg per call, and the leg's completion calls back in through the wrapper that
// supplies the same timing list. On a road of four waypoints entered at 2, the calls see 2, then
// 3, then 4, and the last one removes the vehicle. A null waypoint within range ends the chain
// without removal.
void MovementScript::roadStep(const std::vector<float>& T, bool forward) {
    const int roadLength = static_cast<int>(waypointsArr.size());
    const auto legTime = [&] {
        return timeIndex >= 0 && timeIndex < static_cast<int>(T.size()) ? T[timeIndex] : 0.0f;
    };
    const auto waypoint = [&]() -> GameObject* {
        return waypointIndex >= 0 && waypointIndex < roadLength
                   ? waypointsArr[static_cast<std::size_t>(waypointIndex)].get()
                   : nullptr;
    };

    // This mode gets a single move at half the leg time. Nothing is chained and neither index
    // advances, so the removal below is not reached from here.
    if (isNewModeVehicle) {
        if (GameObject* wp = waypoint())
            Tweens::Move(transform(), wp->transform()->position(), legTime() * 0.5f)->SetEase(Ease::Linear);
        return;
    }
    if (waypointIndex >= roadLength) {
        if (rb) rb->setConstraints(RigidbodyConstraints::FreezeAll);
        if (_swipeManager && EngineAudioSrcIndex >= 0 &&
            EngineAudioSrcIndex < static_cast<int>(_swipeManager->engineSrcArr.size()))
            if (auto* engine =
                    _swipeManager->engineSrcArr[static_cast<std::size_t>(EngineAudioSrcIndex)].get();
                engine && engine->isPlaying())
                engine->Stop();
        // The exit points were detached to the scene root; they go with their vehicle.
        if (pointsObj) pointsObj->Destroy();
        gameObject()->Destroy();
    } else if (GameObject* wp = waypoint()) {
        Tweens::Move(transform(), wp->transform()->position(), legTime())
            ->SetEase(Ease::Linear)
            ->OnComplete([this, forward] {
                if (forward)
                    myMoveToPathForward();
                else
                    myMoveToPathBackward();
            });
        Tweens::Rotate(transform(), wp->transform()->eulerAngles(), 0.1f)->SetEase(Ease::Linear);
    } else {
        return;
    }
    // Both indices step together, which keeps each time matched to its waypoint. They advance
    // after the leg has been set up, ready for the completion's next call.
    waypointIndex += 1;
    timeIndex += 1;
}

void MovementScript::takeCrashSnapshot(GameObject* other) {
    // What was hit brings its own snapshot camera (walkers, the train); water does not, and a
    // camera of the scene's own stands in.
    SnapshotCamera* cam = other ? other->GetComponentInChildren<SnapshotCamera>(true) : nullptr;
    if (!cam) {
        // Looked up by name, so the camera created for one crash is found again at the next.
        GameObject* spare = GameObject::Find("CrashSnapCam");
        if (!spare) {
            spare = GameObject::Create("CrashSnapCam");
            spare->AddComponent<Camera>()->fieldOfView = 45.0f;
        }
        cam = spare->GetComponent<SnapshotCamera>();
        if (!cam) cam = spare->AddComponent<SnapshotCamera>();
    }
    // Aimed at the wreck: the train is long and its camera rides at the nose, and a walker may
    // be hit from any side. A walker stands next to the vehicle, so the picture holds both.
    glm::vec3 target = transform()->position();
    if (other && other->CompareTag("granny")) target = (target + other->transform()->position()) * 0.5f;
    Transform* ct = cam->transform();
    // The offset puts the camera about 8.5 units away, looking down at roughly 50 degrees.
    ct->setPosition(target + glm::vec3(0.0f, 6.5f, -5.5f));
    ct->LookAt(target);
    cam->TakeSnapshot();
}

}  // namespace cs
