// Vehicle set-up, per-frame driving, contacts and the small board-facing operations. The exit
// (triggers, exit points, the road) lives in MovementExit.cpp.
#include "parkingjam/MovementScript.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "parkingjam/Hurdle.h"
#include "parkingjam/MovingObstacles.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/StayScript.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/Waypoints.h"

namespace cs {

namespace {

// Bounds the saved pack selection as well as the number of trail and body children that applySkins
// looks at.
constexpr int kPackCount = 6;

// The sensor sits on the first child of an exit point. A null result is treated as a clear exit by
// both OnTriggerEnter and Update, so a point without a sensor never holds a vehicle.
StayScript* sensorOf(const Ref<GameObject>& point) {
    if (!point || point->transform()->childCount() == 0) return nullptr;
    return point->child(0)->gameObject()->GetComponent<StayScript>();
}

// Which way a hit barrier swings, from the vehicle's facing and the barrier's: 0 up/down, 1 down/up,
// 2 left/right, 3 right/left (driving forwards/backwards); -1 when either facing is unknown.
int hurdleCase(const MovementScript& v, const Hurdle& h) {
    // Columns start with -Z while rows start with +Z, so the table's diagonal is the head-on case
    // and always 0. A vehicle facing +X (row 2) that meets a barrier facing +Z (column 1) gets 2,
    // which is "left" driving forwards and "right" in reverse.
    int col = h.forwardAlongNegativeZ   ? 0
              : h.forwardAlongPositiveZ ? 1
              : h.forwardAlongNegativeX ? 2
              : h.forwardAlongPositiveX ? 3
                                        : -1;
    int row = v.forwardAlongPositiveZ   ? 0
              : v.forwardAlongNegativeZ ? 1
              : v.forwardAlongPositiveX ? 2
              : v.forwardAlongNegativeX ? 3
                                        : -1;
    if (row < 0 || col < 0) return -1;
    static constexpr int table[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 0, 1}, {2, 3, 1, 0}};
    return table[row][col];
}

// Reversing into a barrier pushes it the other way, so the second list swaps the names within each
// pair. MoveForward wins if both flags are set, and null means there is no trigger to fire.
const char* hurdleTriggerFor(const MovementScript& v, const Hurdle& h) {
    int c = hurdleCase(v, h);
    if (c < 0 || (!v.MoveForward && !v.MoveBackward)) return nullptr;
    static constexpr const char* forwards[4] = {"up", "down", "left", "right"};
    static constexpr const char* backwards[4] = {"down", "up", "right", "left"};
    return v.MoveForward ? forwards[c] : backwards[c];
}

// Only the mover's axis matters, not which way along it the mover travels. For a mover on Z, a
// bumped vehicle facing +X plays "right"; for a mover on X, the same vehicle plays "back". Null
// means that one of the two has no facing set.
const char* bumpTriggerFor(const MovementScript& mover, const MovementScript& bumped) {
    bool moverOnZ = mover.forwardAlongPositiveZ || mover.forwardAlongNegativeZ;
    bool moverOnX = mover.forwardAlongPositiveX || mover.forwardAlongNegativeX;
    if (moverOnZ) {
        if (bumped.forwardAlongNegativeX) return "left";
        if (bumped.forwardAlongPositiveX) return "right";
        if (bumped.forwardAlongPositiveZ) return "back";
        if (bumped.forwardAlongNegativeZ) return "front";
    } else if (moverOnX) {
        if (bumped.forwardAlongNegativeX) return "front";
        if (bumped.forwardAlongPositiveX) return "back";
        if (bumped.forwardAlongPositiveZ) return "left";
        if (bumped.forwardAlongNegativeZ) return "right";
    }
    return nullptr;
}

}  // namespace

void MovementScript::playRandomEmoji(const std::vector<Ref<GameObject>>& emojis) {
    // Only the first four entries can be picked. The pick is used directly as an index, so range
    // must exclude its upper bound n.
    int n = static_cast<int>(std::min<std::size_t>(emojis.size(), 4));
    if (n == 0) return;
    Scene* scene = SceneManager::activeScene();
    int pick = scene ? scene->cosmeticRng.range(0, n) : 0;
    GameObject* e = emojis[static_cast<std::size_t>(pick)].get();
    if (!e) return;
    e->SetActive(true);
    if (auto* ps = e->GetComponent<ParticleSystem>()) ps->Play();
}

// ---- lifecycle ----

void MovementScript::OnEnable() {
    // The sensors are cached while the points still hang under the vehicle. The rest of the set-up
    // runs 0.01 seconds later in EnableFunction, and until then isVehicleReady holds back Update
    // and the contact and trigger handlers.
    point0 = sensorOf(points[0]);
    point1 = sensorOf(points[1]);
    Invoke([this] { EnableFunction(); }, 0.01);
}

void MovementScript::Start() {
    // The flag keeps the factor from being applied twice. Update multiplies by the fixed step as
    // well: a speed of 10 with a step of 0.02 drives at 10 * 55 * 0.02 = 11 units per second.
    if (!speedScaled_) {
        speed *= 55.0f;
        speedScaled_ = true;
    }
}

// The order matters. The managers are fetched before applySkins reads them, the body before its
// constraints are set, and the points are detached before placeExitPoints writes to them.
// isVehicleReady comes last because it opens the handlers that use all of this.
void MovementScript::EnableFunction() {
    if (!raycastPoint) raycastPoint = gameObject();
    _swipeManager = SwipeManager::instance;
    _saveData = SaveData::Instance;
    _parkingJamLevel = ParkingJamLevel::instance;
    rb = GetComponent<Rigidbody>();

    // Detached, the exit points stay put while the vehicle drives, which beginExit relies on when
    // it compares distances. The reset transform makes local positions under pointsObj equal to
    // scene positions.
    if (pointsObj) {
        pointsObj->transform()->SetParent(nullptr);
        pointsObj->transform()->setLocalPosition(glm::vec3(0.0f));
        pointsObj->transform()->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    applySkins();

    if (rb) rb->setKinematic(true);
    applyAxisConstraints();
    placeExitPoints();

    // Replaces the manager's siren list with one entry for each of the first three body variants.
    // An entry may be null when a variant has no audio source, so users of the list must check
    // each one, as passExitGate does.
    if (isCarOutVehicle && _swipeManager && bodyParent) {
        std::vector<Ref<AudioSource>> sirens;
        for (int i = 0; i < 3 && i < bodyParent->transform()->childCount(); ++i)
            sirens.emplace_back(
                bodyParent->child(i)->gameObject()->GetComponentInChildren<AudioSource>(true));
        _swipeManager->CarOutAudioScrArr = std::move(sirens);
    }
    isVehicleReady = true;
}

// Keeps one trail and one body and destroys the other packs. A challenge level forces body 0,
// whatever the player selected. The special vehicle keeps all its bodies in the loop, because its
// children are variants rather than packs, and has one of them switched on at the end.
void MovementScript::applySkins() {
    // A selection outside the six packs would leave the vehicle with no body at all.
    auto packOrFirst = [](int p) { return p >= 0 && p < kPackCount ? p : 0; };
    const int trailPack = packOrFirst(_saveData ? _saveData->currentTrailPack : 0);
    const int vehiclePack = packOrFirst(_saveData ? _saveData->currentVehiclePack : 0);
    const GameManager& gm = GameManager::Instance();

    // Children are collected first: Destroy is deferred, but the indices must not shift meanwhile.
    auto childrenOf = [](const Ref<GameObject>& parent) {
        // Always returns six slots, with null for a missing child, so the loop below can index
        // without checking sizes.
        std::vector<GameObject*> out(kPackCount, nullptr);
        if (!parent) return out;
        for (int i = 0; i < kPackCount && i < parent->transform()->childCount(); ++i)
            out[static_cast<std::size_t>(i)] = parent->child(i)->gameObject();
        return out;
    };
    auto trails = childrenOf(tyresTrail);
    auto bodies = childrenOf(bodyParent);
    for (int i = 0; i < kPackCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (trails[k]) {
            if (i != trailPack)
                trails[k]->Destroy();
            else
                trails[k]->SetActive(true);
        }
        if (isCarOutVehicle || !bodies[k]) continue;
        const int keep = gm.isChallangeLevel ? 0 : vehiclePack;
        if (i != keep)
            bodies[k]->Destroy();
        else
            bodies[k]->SetActive(true);
    }

    // Body 0 is the one the loop kept for a challenge level, so it is the one to recolour. Any
    // index other than 1 or 2 leaves its material as it is.
    if (gm.isChallangeLevel && !isCarOutVehicle && _swipeManager && bodies[0]) {
        if (auto* mr = bodies[0]->GetComponent<MeshRenderer>()) {
            if (FirstPackMaterialIndex == 1 && _swipeManager->carOut_Mat)
                mr->material = *_swipeManager->carOut_Mat;
            if (FirstPackMaterialIndex == 2 && _swipeManager->carOutD1_Mat)
                mr->material = *_swipeManager->carOutD1_Mat;
        }
    }
    if (isCarOutVehicle && bodyParent) {
        // A whole-number modulo: outside a challenge level the number is 0 and still picks a variant.
        const int variant = ((gm.CurrentChallangeLevel - 1) % 3 + 3) % 3;
        if (variant < bodyParent->transform()->childCount())
            bodyParent->child(variant)->gameObject()->SetActive(true);
    }
}

// Leaves the vehicle free to slide along its facing axis and nothing else, so contacts cannot turn
// it or push it sideways. With no facing flag set, the constraints stay as they were, and ResetPos
// counts on that.
void MovementScript::applyAxisConstraints() {
    if (!rb) return;
    if (forwardAlongPositiveX || forwardAlongNegativeX)
        rb->setConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY |
                           RigidbodyConstraints::FreezePositionZ);
    else if (forwardAlongPositiveZ || forwardAlongNegativeZ)
        rb->setConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX |
                           RigidbodyConstraints::FreezePositionY);
}

void MovementScript::Update() {
    if (!isVehicleReady) return;

    if (_parkingJamLevel && _parkingJamLevel->isWaterLevel && raycastPoint) {
        Transform* probe = raycastPoint->transform();
        RaycastHit hit;
        // The water is a trigger volume, so the ray has to be told to report triggers. It looks at
        // most 10 units ahead of the probe.
        if (Physics::Raycast(probe->position(), probe->forward(), &hit, 10.0f, Physics::DefaultRaycastLayers,
                             QueryTriggerInteraction::Collide) &&
            hit.collider && hit.collider->CompareTag("stream") && rb) {
            // Going under ends the drive (a crash); were the drive to go on, its velocity, set
            // every frame, would cancel the plunge. Toggling kinematic drops the old motion.
            startMoving = false;
            rb->setKinematic(true);
            rb->setKinematic(false);
            // Mass has to be set before the impulse, since the impulse is divided by it: -10000 /
            // 500 changes the vertical velocity by -20 units per second. The constraints must go
            // too, as they freeze the Y axis.
            rb->setMass(500.0f);
            rb->setConstraints(RigidbodyConstraints::None);
            rb->AddForce(glm::vec3(0.0f, -10000.0f, 0.0f), ForceMode::Impulse);
        }
    }

    if (startMoving && rb) {
        // The layer changes once per drive, not every frame. Without the latch, the IgnoreVehicle
        // layer given in the exit zone would be overwritten on the next frame. OnCollisionEnter
        // clears the latch so that the next drive sets the layer again.
        if (!movingVehicleLayerTag) {
            gameObject()->layer = LayerMask::MovingVehicle;
            movingVehicleLayerTag = true;
        }
        if (rb->isKinematic()) rb->setKinematic(false);
        const bool backwards = MoveBackward && !MoveForward;
        // Setting the velocity each frame keeps the speed constant whatever friction or contacts
        // do. The vehicle counts as reversing only when MoveBackward is set without MoveForward.
        rb->setVelocity(transform()->forward() * speed * Time::fixedDeltaTime * (backwards ? -1.0f : 1.0f));
    }

    // A vehicle holding in its exit zone drives on as soon as its exit point is clear.
    if (!stayBool) {
        if (MoveForward && !(point0 && point0->stayFlag)) {
            startMoving = true;
            if (rb) rb->setKinematic(false);
            stayBool = true;
        }
        if (MoveBackward && !(point1 && point1->stayFlag)) {
            startMoving = true;
            if (rb) rb->setKinematic(false);
            stayBool = true;
        }
    }
}

// ---- contacts ----

void MovementScript::OnCollisionEnter(Collider* otherCollider) {
    if (!isVehicleReady || !otherCollider) return;
    GameObject* other = otherCollider->gameObject();
    if (other->CompareTag("Hurdle") || other->CompareTag("Draggable")) {
        movingVehicleLayerTag = false;
        gameObject()->layer = LayerMask::Vehicles;
        // With no moves left and nobody still on the road, a hit may decide a boss level, so the
        // manager is asked before the contact itself is handled.
        if (_parkingJamLevel && _parkingJamLevel->isBossLevel && _parkingJamLevel->totalMoves <= 0 &&
            _swipeManager && _swipeManager->vehiclesOnRoad <= 0)
            _swipeManager->MovesCheckOnHitting();
        if (other->CompareTag("Hurdle")) {
            if (!boundaryFlag) hitHurdle(other);
        } else {
            bumpVehicle(other);
        }
        // Has to follow bumpVehicle, which reads startMoving to tell the driving vehicle from the
        // one standing still. A vehicle already committed to its exit is not halted.
        if (!isWaiting) {
            startMoving = false;
            if (rb) rb->setKinematic(true);
        }
    } else if (other->CompareTag("granny") || other->CompareTag("train")) {
        crashIfOnBoard(other);
    }
}

// Lets the train report a hit directly. It passes the same filter as a physical contact, so being
// reported both ways still gives one crash.
void MovementScript::HitByTrain(GameObject* train) {
    if (isVehicleReady && train) crashIfOnBoard(train);
}

void MovementScript::crashIfOnBoard(GameObject* other) {
    // A vehicle committed to its exit (layer "ignoreVehicle") or already crashed passes by.
    if (CompareTag("Draggable") &&
        (gameObject()->layer == LayerMask::Vehicles || gameObject()->layer == LayerMask::MovingVehicle))
        crash(other);
}

void MovementScript::OnCollisionStay(Collider* otherCollider) {
    if (!isVehicleReady || !otherCollider) return;
    // Every callback while the two still touch backs this vehicle off by another reverseDistance,
    // until they separate or no Move flag is set.
    if (otherCollider->CompareTag("Draggable")) ReversingAfterCollision();
}

// Plays the hit and swings the barrier according to both facings, then backs the vehicle off. A
// barrier without a Hurdle component has no facing to look up and gets the "right" trigger.
void MovementScript::hitHurdle(GameObject* other) {
    playRandomEmoji(angryEmojies);
    playClip(_swipeManager ? _swipeManager->hitSound : nullptr);
    playImpactEffect();
    if (_swipeManager && _swipeManager->disableBarriersFlag) {
        // The barriers are just coming back: let this one be driven through for a moment.
        hurdle = other;
        // Only later drives benefit: this contact still halts and backs off the vehicle. After 2
        // seconds EnableHurdleColliderAgain restores the collider and the layer, so the two places
        // must stay in step.
        other->layer = LayerMask::Water;
        if (auto* box = other->GetComponent<BoxCollider>()) box->setEnabled(false);
        Invoke([this] { EnableHurdleColliderAgain(); }, 2.0);
    }
    if (_saveData && _saveData->usevibration) Haptics::MediumImpact();
    Animator* anim = other->GetComponent<Animator>();
    if (!anim) anim = other->GetComponentInChildren<Animator>();
    if (auto* h = other->GetComponent<Hurdle>()) {
        if (const char* trig = hurdleTriggerFor(*this, *h); trig && anim) anim->SetTrigger(trig);
    } else if (anim) {
        anim->SetTrigger("right");
    }
    ReversingAfterCollision();
}

void MovementScript::bumpVehicle(GameObject* other) {
    auto* m = other->GetComponent<MovementScript>();
    // The vehicle that was hit may get the same contact callback, and startMoving lets only the
    // driving one react. A vehicle already on its way out is not treated as bumped.
    if (!startMoving || !m || m->boundaryFlag) return;
    if (!boundaryFlag) playClip(_swipeManager ? _swipeManager->hitSound : nullptr);
    playRandomEmoji(m->angryEmojies);
    if (m->arm) m->arm->SetActive(true);
    playImpactEffect();
    if (auto* anim = other->GetComponent<Animator>())
        if (const char* trig = bumpTriggerFor(*this, *m)) anim->SetTrigger(trig);
    // A vehicle in its exit zone keeps its place, because pushing it back would work against the
    // exit it is committed to.
    if (!isWaiting) ReversingAfterCollision();
}

// Takes one of two courses. If the revive panel is already open, the vehicle just stops and backs
// off. Otherwise the train pauses, the vehicle is thrown up, the picture is taken and the level is
// checked for failure. The tag is dropped first in both cases, so crashIfOnBoard ignores further
// hits until ResetPos.
void MovementScript::crash(GameObject* other) {
    if (_swipeManager) {
        _swipeManager->lastWalker = other;
        _swipeManager->lastVehicle = gameObject();
    }
    gameObject()->tag = "Untagged";
    hasHitTheGranny = true;
    ++crashCount;

    if (_swipeManager && _swipeManager->revivePenal && _swipeManager->revivePenal->activeSelf()) {
        startMoving = false;
        if (rb) rb->setKinematic(true);
        // Two steps back instead of one: with reverseDistance 0.5 the vehicle ends up a full unit
        // away from what it hit.
        ReversingAfterCollision();
        ReversingAfterCollision();
        return;
    }
    if (TrainHurdle* train = FindObjectOfType<TrainHurdle>()) train->Pause();
    startMoving = false;
    if (rb) {
        // The body must be non-kinematic and free of its axis constraints, or the upward impulse
        // would have no effect. ResetPos puts both back.
        rb->setKinematic(false);
        rb->setConstraints(RigidbodyConstraints::None);
        rb->AddForce(glm::vec3(0.0f, 20.0f, 0.0f), ForceMode::Impulse);
    }
    // Remembered so that ResetPos can release the same walker that is held at the end of this
    // method.
    granny = other;
    takeCrashSnapshot(other);
    if (_parkingJamLevel) _parkingJamLevel->CheckFailStatus();
    holdWalker(other, true);
}

// One call with true freezes the walker and one with false undoes it. An object with neither
// walker component, such as a train, only has "Move" set on its animator, if it has one.
void MovementScript::holdWalker(GameObject* other, bool hold) {
    if (!other) return;
    // The walker decides stopMove anew every frame, so a crashed-into pedestrian is also switched
    // off until the reset: it must not walk away from the wreck behind the revive offer.
    for (PedestrianWalker* w : {static_cast<PedestrianWalker*>(other->GetComponent<Waypoints>()),
                                static_cast<PedestrianWalker*>(other->GetComponent<Waypoints1>())}) {
        if (!w) continue;
        w->stopMove = hold;
        w->setEnabled(!hold);
    }
    if (auto* anim = other->GetComponentInChildren<Animator>()) anim->SetBool("Move", !hold);
}

// Places the effect at the end that is leading: positive z when driving forwards, negative z in
// reverse. With neither flag set it plays where it was last put.
void MovementScript::playImpactEffect() {
    if (!explosionEffect) return;
    Transform* t = explosionEffect->transform();
    if (MoveForward)
        t->setLocalPosition(glm::vec3(0.0f, -0.95f, frontExplosionEffectDist));
    else if (MoveBackward)
        t->setLocalPosition(glm::vec3(0.0f, -0.95f, -backExplosionEffectDist));
    explosionEffect->SetActive(true);
    if (auto* ps = explosionEffect->GetComponent<ParticleSystem>()) ps->Play();
}

void MovementScript::playClip(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip) return;
    if (AudioSource* src = AvailableAudioSrc()) src->PlayOneShot(clip);
}

// Moves the vehicle at once against its direction of travel. The sign is relative to the facing:
// facing -X and driving forward from x = 3 with d = 0.5, sign is -1 and x becomes 3.5. The Move
// flags must still be set when this is called, otherwise nothing moves.
void MovementScript::ReversingAfterCollision() {
    const float d = reverseDistance;
    float sign = MoveForward ? -1.0f : MoveBackward ? 1.0f : 0.0f;
    if (sign == 0.0f) return;
    glm::vec3 p = transform()->localPosition();
    if (forwardAlongPositiveX)
        p.x += sign * d;
    else if (forwardAlongNegativeX)
        p.x -= sign * d;
    else if (forwardAlongPositiveZ)
        p.z += sign * d;
    else if (forwardAlongNegativeZ)
        p.z -= sign * d;
    transform()->setLocalPosition(p);
}

// ---- board-facing operations ----

void MovementScript::ResetPos() {
    Time::timeScale = 1.0f;
    gameObject()->tag = "Draggable";
    hasHitTheGranny = false;
    transform()->setLocalPosition(reSpawnPos);
    transform()->setLocalRotation(reSpawnRotation);
    // Rotation is frozen first as a fallback. applyAxisConstraints then sets the full constraints,
    // unless the vehicle has no facing flag.
    if (rb) rb->setConstraints(RigidbodyConstraints::FreezeRotation);
    startMoving = MoveForward = MoveBackward = false;
    if (rb) rb->setKinematic(true);
    applyAxisConstraints();
    if (granny) holdWalker(granny.get(), false);
}

namespace {
// Hands out the sources in turn. The cursor is left one past the slot returned and wraps only on
// the next call: in a pool of three, the third call returns slot 2 and leaves 3, and the fourth
// returns slot 0 and leaves 1. The cursors belong to the manager, so all vehicles share one
// rotation.
AudioSource* takeFromPool(std::vector<Ref<AudioSource>>& pool, std::int32_t& cursor) {
    if (pool.empty()) return nullptr;
    if (cursor >= static_cast<std::int32_t>(pool.size())) cursor = 0;
    ++cursor;
    return pool[static_cast<std::size_t>(cursor - 1)].get();
}
}  // namespace

AudioSource* MovementScript::AvailableAudioSrc() {
    if (!_swipeManager) return nullptr;
    return takeFromPool(_swipeManager->audioSrcArr, _swipeManager->oneShotClipCounter);
}

AudioSource* MovementScript::AvailableEngineSrc() {
    if (!_swipeManager) return nullptr;
    AudioSource* src = takeFromPool(_swipeManager->engineSrcArr, _swipeManager->engineSoundCounter);
    // The cursor never rests on 0 after a successful take, so subtracting one gives the slot just
    // used. roadStep needs that slot to stop the engine sound when the vehicle is removed.
    if (src) EngineAudioSrcIndex = _swipeManager->engineSoundCounter - 1;
    return src;
}

// Ends the opening made by hitHurdle. The barrier may have been removed during the delay, hence
// the check.
void MovementScript::EnableHurdleColliderAgain() {
    if (!hurdle) return;
    if (auto* box = hurdle->GetComponent<BoxCollider>()) box->setEnabled(true);
    hurdle->layer = LayerMask::Hurdle;
}

// Clears a vehicle without driving it out. It counts as parked, but vehiclesOnRoad is left alone
// because beginExit never raised it for this vehicle.
void MovementScript::HammerCompletionMethod() {
    if (_parkingJamLevel) {
        _parkingJamLevel->vehiclesParked += 1;
        _parkingJamLevel->CheckCompletionStatus();
        if (!GameManager::Instance().isChallangeLevel) writeCounterLabel();
        if (_parkingJamLevel->isBossLevel && !_parkingJamLevel->flag && _swipeManager)
            _swipeManager->MovesCheckOnClearance();
    }
    Tweens::Scale(transform(), glm::vec3(0.0f), 0.3f)->SetEase(Ease::Linear);
    // The collider goes at once, so the shrinking vehicle no longer blocks others. The hammer flag
    // is cleared after 0.75 seconds, later than the 0.3 second shrink.
    if (auto* box = GetComponent<BoxCollider>()) box->setEnabled(false);
    Invoke([this] { DisableHammedUsed(); }, 0.75);
}

void MovementScript::DisableHammedUsed() {
    if (_swipeManager) _swipeManager->hammerPowerUpUsed = false;
}

// Writes parked over total, such as "3/12". Callers raise vehiclesParked first, otherwise the
// label would lag one vehicle behind.
void MovementScript::writeCounterLabel() {
    if (_parkingJamLevel && _parkingJamLevel->counterText)
        _parkingJamLevel->counterText->text = std::to_string(_parkingJamLevel->vehiclesParked) + "/" +
                                              std::to_string(_parkingJamLevel->totalVehicles);
}

}  // namespace cs
