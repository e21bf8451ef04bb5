/*
 * Plays out the hammer, crusher, camera shake and purchase panel effects, and reports their
 * results to the board. The hammer's coroutine calls ExplosionEffect at impact, which restarts the
 * shake, and later passes control back through HammerMethod. The crusher adds the vehicles it hits
 * to the level's own parked count, so a board can be completed by crushing, and calls
 * OnCrusherLeft at the outside wall. The panel shares the swipe manager's swipingEnabled flag with
 * the touch input code.
 */
#include "parkingjam/PowerUps.h"

#include "core/GameManager.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/SwipeManager.h"

namespace cs {

const char* powerUpName(PowerUp p) {
    switch (p) {
        case PowerUp::Barrier:
            return "barrier";
        case PowerUp::Character:
            return "character";
        case PowerUp::Hammer:
            return "hammer";
        case PowerUp::Crusher:
            return "crusher";
    }
    // Reached only by a value outside the enum, such as 0 cast to PowerUp.
    return "";
}

PowerUpTally& PowerUpTally::get() {
    static PowerUpTally t;
    return t;
}

// ---- HammerScript ----

void HammerScript::Start() {
    StartCoroutine(strike());
}

// The waits, not the tweens, time the events: impact comes 0.12 + 0.1 = 0.22 s after the start,
// the end event at 0.92 s. Without a pivot only the swing is skipped, and the board still gets its
// HammerMethod call. Change a tween's length together with the wait after it.
Sequence HammerScript::strike() {
    // The animation: up, a quick swing down, the strike event, a rest, a lift away, the end event.
    Transform* p = pivot ? pivot->transform() : nullptr;
    if (p) {
        p->setLocalEulerAngles({0.0f, 0.0f, -raisedAngle});
        Tweens::LocalRotate(p, {0.0f, 0.0f, -raisedAngle - 15.0f}, 0.12f)->SetEase(Ease::OutQuad);
    }
    co_await Wait(0.12);
    if (p) Tweens::LocalRotate(p, {0.0f, 0.0f, 0.0f}, 0.1f)->SetEase(Ease::InCubic);
    co_await Wait(0.1);
    ExplosionEffect();
    co_await Wait(0.45);
    if (p) Tweens::LocalRotate(p, {0.0f, 0.0f, -raisedAngle}, 0.25f)->SetEase(Ease::InOutQuad);
    co_await Wait(0.25);
    FunctionalityAfterHammerAnimFinishes();
}

void HammerScript::ExplosionEffect() {
    if (explosion)
        Instantiate(explosion, transform()->position() + glm::vec3(0, 1.0f, 0), transform()->rotation());
    if (GameObject* cam = GameObject::FindWithTag("MainCamera"))
        if (auto* shake = cam->GetComponent<CameraShake>()) {
            // CameraShake refills its timer in OnEnable and does not disable itself, so it must go
            // off first for a second strike to shake again.
            shake->setEnabled(false);
            shake->setEnabled(true);
        }
}

void HammerScript::FunctionalityAfterHammerAnimFinishes() {
    if (SwipeManager* sm = SwipeManager::instance.get()) sm->HammerMethod();
}

// ---- Crusher ----

void Crusher::Start() {
    rb = GetComponent<Rigidbody>();
    _parkingJamLevel = ParkingJamLevel::instance;
    _swipeManager = SwipeManager::instance;
}

void Crusher::Update() {
    if (hasTraversed || !rb) return;
    // The product is used as a velocity, not a step: with a fixed step of 0.02 s, 1000 gives 20
    // units per second.
    rb->setVelocity(transform()->forward() * speed * Time::fixedDeltaTime);
}

void Crusher::OnTriggerEnter(Collider* otherCollider) {
    if (hasTraversed || !otherCollider) return;
    GameObject* other = otherCollider->gameObject();
    if (other->destroyPending()) return;
    if (other->CompareTag("Draggable")) {
        // A vehicle already committed to its exit or on the road is leaving anyway and will be
        // counted at the gate.
        if (auto* m = other->GetComponent<MovementScript>(); m && (m->isWaiting || m->boundaryFlag)) return;
        if (explosion) Instantiate(explosion, other->transform()->position(), other->transform()->rotation());
        ++crushed;
        // Tagged off at once: a vehicle with two colliders must not be counted twice.
        other->tag = "Untagged";
        if (ParkingJamLevel* level = _parkingJamLevel.get()) {
            // A crushed vehicle never reaches the gate, so it is counted as parked here; the
            // completion check must follow the increment.
            level->vehiclesParked += 1;
            level->CheckCompletionStatus();
            if (!GameManager::Instance().isChallangeLevel && level->counterText)
                level->counterText->text =
                    std::to_string(level->vehiclesParked) + "/" + std::to_string(level->totalVehicles);
            if (level->isBossLevel && !level->flag && _swipeManager) _swipeManager->MovesCheckOnClearance();
        }
        other->Destroy();
    } else if (other->CompareTag("Hurdle") || other->CompareTag("granny")) {
        // Obstacles and walkers are removed without touching crushed or the parked count.
        if (explosion) Instantiate(explosion, other->transform()->position(), other->transform()->rotation());
        other->Destroy();
    } else if (other->CompareTag("outsideWall")) {
        // Set first, so a second wall contact cannot report the crusher's departure twice.
        hasTraversed = true;
        if (rb) rb->setKinematic(true);
        if (SwipeManager* sm = _swipeManager.get()) sm->OnCrusherLeft();
        gameObject()->Destroy();
    }
}

// ---- CameraShake ----

void CameraShake::Awake() {
    if (!camTransform) camTransform = transform();
}

void CameraShake::OnEnable() {
    shakeDuration = 0.35f;
    if (camTransform) originalPos = camTransform->localPosition();
}

void CameraShake::Update() {
    if (!camTransform) return;
    if (shakeDuration > 0.0f) {
        Scene* scene = SceneManager::activeScene();
        glm::vec3 r{0.0f};
        // A point inside the unit sphere, from the cosmetic stream (a shake is not gameplay).
        do {
            // Draws from the cube until the point falls in the sphere: (0.9, 0.9, 0) has a squared
            // length of 1.62 and is drawn again. Without a scene the zero vector passes at once
            // and ends the loop.
            r = scene
                    ? glm::vec3(scene->cosmeticRng.range(-1.0f, 1.0f), scene->cosmeticRng.range(-1.0f, 1.0f),
                                scene->cosmeticRng.range(-1.0f, 1.0f))
                    : glm::vec3(0.0f);
        } while (glm::dot(r, r) > 1.0f);
        // Offset from the stored position rather than the current one, so the jitter does not add
        // up over frames.
        camTransform->setLocalPosition(originalPos + r * shakeAmount);
        shakeDuration -= Time::deltaTime * decreaseFactor;
    } else {
        shakeDuration = 0.0f;
        // Repeated every frame while the component stays enabled, so the camera is held here after
        // the shake ends.
        camTransform->setLocalPosition(originalPos);
    }
}

// ---- PowerupsPanelMgr ----

void PowerupsPanelMgr::OnEnable() {
    if (SwipeManager* sm = SwipeManager::instance.get()) sm->swipingEnabled = false;
}

void PowerupsPanelMgr::OnDisable() {
    if (SwipeManager* sm = SwipeManager::instance.get()) sm->swipingEnabled = true;
}

}  // namespace cs
