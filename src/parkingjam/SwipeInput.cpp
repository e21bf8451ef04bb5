// Touches and swipes on the board: a touch that begins on a vehicle selects it and stops it; a drag
// of 15 pixels or more sets it driving forwards or backwards along its own axis.
#include <cmath>

#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/UISystem.h"
#include "frontend/ScreenKit.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/SwipeManager.h"

namespace cs {

namespace {
constexpr float kSwipeThreshold = 15.0f;

enum class SwipeDir { Left, Right, Up, Down };

SwipeDir dominantDirection(glm::vec2 d) {
    if (std::fabs(d.x) > std::fabs(d.y)) return d.x < 0 ? SwipeDir::Left : SwipeDir::Right;
    return d.y < 0 ? SwipeDir::Down : SwipeDir::Up;
}

// +1 forwards, -1 backwards, 0 no axis. Along its own axis the vehicle follows the finger (the
// camera shows +X to the right and +Z up); across it, up and right mean forwards.
int driveSign(const MovementScript& v, SwipeDir s) {
    const bool rightOrUp = s == SwipeDir::Right || s == SwipeDir::Up;
    if (v.forwardAlongPositiveX) return rightOrUp ? 1 : -1;
    if (v.forwardAlongPositiveZ) return rightOrUp ? 1 : -1;
    if (v.forwardAlongNegativeX) return s == SwipeDir::Left || s == SwipeDir::Up ? 1 : -1;
    if (v.forwardAlongNegativeZ) return s == SwipeDir::Right || s == SwipeDir::Down ? 1 : -1;
    return 0;
}
}  // namespace

void SwipeManager::Update() {
    PowerUpTimeOuts();
    KeyboardShortcuts();
    MobileInputs();
    MagnitudeCalculation();
}

void SwipeManager::KeyboardShortcuts() {
    ParkingJamLevel* level = _parkingJamLevel.get() ? _parkingJamLevel.get() : ParkingJamLevel::instance.get();
    kit::pauseKeys(pausePanel, level && !level->flag && !levelFailed, [this] { PauseLevel(); },
                   [this] { ResumeLevel(); });
}

void SwipeManager::Reset() {
    ms.reset();
    swipeDelta = glm::vec2(0.0f);
    startTouch = glm::vec2(0.0f);
    isDraging = false;
}

void SwipeManager::MobileInputs() {
    if (!swipingEnabled || isRevive || Input::touchCount() < 1) return;
    const Touch touch = Input::GetTouch(0);
    if (touch.phase == TouchPhase::Began) {
        // A touch taken by a button is the UI's, not the board's.
        if (touch.overUI) return;
        Camera* cam = Camera::main();
        RaycastHit hit;
        const bool didHit = cam && Physics::Raycast(cam->ScreenPointToRay(touch.position).origin,
                                                    cam->ScreenPointToRay(touch.position).direction, &hit,
                                                    Physics::Infinity, Physics::DefaultRaycastLayers,
                                                    QueryTriggerInteraction::Ignore);
        if (didHit && hit.collider && !isTutorialActiveFlag) {
            GameObject* obj = hit.collider->gameObject();
            if (!crusherPowerUpInUse) {
                ParkingJamLevel* level = _parkingJamLevel.get() ? _parkingJamLevel.get() : ParkingJamLevel::instance.get();
                const bool outOfMoves = level && level->isBossLevel && level->totalMoves < 1;
                if (obj->CompareTag("Draggable") && !outOfMoves) {
                    MovementScript* v = obj->GetComponent<MovementScript>();
                    if (!v) v = obj->GetComponentInParent<MovementScript>();
                    if (!v) return;
                    ms = v;
                    if (!v->isWaiting) {
                        v->reSpawnPos = v->transform()->localPosition;
                        v->reSpawnRotation = v->transform()->localRotation;
                        if (v->rb) v->rb->setKinematic(true);
                        v->startMoving = false;
                        v->MoveForward = false;
                        v->MoveBackward = false;
                    }
                    if (hammerPowerUpInUse && !v->isWaiting) HammerStrike(v);
                } else {
                    ms.reset();
                }
            }
            if (obj->CompareTag("transparentCube")) LaunchCrusher(obj);
        }
        isDraging = true;
        startTouch = touch.position;
    } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
        isDraging = false;
        Reset();
    }
}

void SwipeManager::MagnitudeCalculation() {
    if (!swipingEnabled) return;
    swipeDelta = glm::vec2(0.0f);
    if (isDraging && Input::GetMouseButton(0)) swipeDelta = Input::mousePosition() - startTouch;
    if (glm::length(swipeDelta) < kSwipeThreshold) return;
    if (isTutorialActiveFlag) {
        Reset();
        return;
    }
    const SwipeDir dir = dominantDirection(swipeDelta);
    MovementScript* v = ms.get();
    if (!v) {
        Reset();
        return;
    }
    ParkingJamLevel* level = _parkingJamLevel.get() ? _parkingJamLevel.get() : ParkingJamLevel::instance.get();
    // Counted before the vehicle decides: a refused swipe still costs a move.
    ++swipesMade;
    if (level && level->isBossLevel && level->totalMoves >= 1) {
        level->totalMoves -= 1;
        if (movesText) movesText->text = std::to_string(level->totalMoves);
        // The last move may be refused (a vehicle boxed in on both sides) and then nothing ever
        // bumps: check for the extra-moves offer anyway, or the player is left with no moves and
        // no way on.
        if (level->totalMoves <= 0) MovesCheckOnHitting();
    }
    if (hammerPowerUpUsed || v->isWaiting || v->startMoving) {
        Reset();
        return;
    }
    const int sign = driveSign(*v, dir);
    if (sign > 0) {
        v->MoveBackward = false;
        v->MoveForward = true;
        v->startMoving = true;
    } else if (sign < 0) {
        v->MoveBackward = true;
        v->MoveForward = false;
        v->startMoving = true;
    }
    Reset();
}

}  // namespace cs
