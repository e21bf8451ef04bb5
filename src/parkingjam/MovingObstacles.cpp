/*
 * Moves the parts of the board that run without input. The train loops on an endless path tween
 * whose two ends come from its track marker, and on each physics step it hands the vehicles its
 * box touches to MovementScript::HitByTrain. A manhole uses its animator's enabled state as its
 * switch: trigger events clear it while a vehicle is above, and the lid turns just while it is
 * set. The scroller, spinner and effect starter work on their own.
 */
#include "parkingjam/MovingObstacles.h"

#include <cmath>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "parkingjam/HazardModels.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/SwipeManager.h"

namespace cs {

// ---- TrainHurdle ----

void TrainHurdle::Start() {
    if (started_) return;
    started_ = true;
    if (SwipeManager* sm = SwipeManager::instance.get())
        if (sm->TrainSound) sm->TrainSound->Play();
    // The marker is the train's parent: its position names the row and, mirrored, the far end.
    Transform* marker = transform()->parent();
    const glm::vec3 m = marker ? marker->position() : transform()->position();
    const float halfWidth = std::max(0.0f, std::fabs(m.x) - markerOffset);
    // With the marker at x = -16 and the default offsets, halfWidth is 10 and the run goes from
    // -34 to 34; at speed 14 its 68 units take about 4.86 s.
    trackStart = {-(halfWidth + markerOffset + runOut), 0.0f, m.z};
    trackEnd = {halfWidth + markerOffset + runOut, 0.0f, m.z};
    const float duration = glm::distance(trackStart, trackEnd) / std::max(speed, 0.1f);
    if (marker) buildCrossing(*this, marker, halfWidth);
    transform()->setPosition(trackStart);
    transform()->LookAt(trackEnd);
    path = Tweens::Path(transform(), {trackStart, trackEnd}, duration, true);
    // Restart jumps back to trackStart after a run, so one tween duration is one whole loop;
    // loopSeconds and noseXIn rely on that.
    path->SetLoops(-1, LoopType::Restart);
}

void TrainHurdle::Update() {
    if (lights.empty()) return;
    // Blink while the train is within a train's length of the crossing, either side of the board.
    const float x = transform()->position().x;
    const float half = std::fabs(trackStart.x) - runOut;
    // x is the nose and x - length the tail, so the blinking goes on until the tail has passed the
    // far side.
    const bool near = x > -half - length * 1.5f && x - length < half + length * 0.5f;
    const bool on = near && std::fmod(Time::time, 0.6f) < 0.3f;
    for (std::size_t i = 0; i < lights.size(); ++i)
        if (MeshRenderer* r = lights[i].get()) {
            // Even and odd lights take turns, 0.3 s each. The near test is needed again here: on
            // is false while the train is far, which alone would keep the odd lights lit.
            const bool lit = on == (i % 2 == 0) && near;
            r->material.emissive = lit ? Color::rgb255(255, 40, 30, 255) : Color::clear();
            r->material.color = lit ? Color::rgb255(255, 60, 40) : Color::rgb255(90, 30, 30);
        }
}

void TrainHurdle::FixedUpdate() {
    // The train and a parked vehicle are both kinematic, and the step never pairs two kinematic
    // bodies: the train asks the physics for what its own box touches instead.
    auto* box = GetComponent<BoxCollider>();
    if (!box || !box->isActiveAndEnabled()) return;
    constexpr int kVehicleLayers = LayerMask::bit(LayerMask::Vehicles) | LayerMask::bit(LayerMask::MovingVehicle);
    for (Collider* c : Physics::ContactTest(box, kVehicleLayers, QueryTriggerInteraction::Ignore)) {
        // The collider may sit on a child of the vehicle, so its parents are searched as well.
        MovementScript* m = c->GetComponent<MovementScript>();
        if (!m) m = c->gameObject()->GetComponentInParent<MovementScript>();
        if (m) m->HitByTrain(gameObject());
    }
}

void TrainHurdle::OnDestroy() {
    if (path) path->Kill();
}

void TrainHurdle::ChangeMaterial(const std::string& str) {
    const Material* m = str == "transparent" ? &transparentMaterial
                        : str == "opaque"    ? &regularMaterial
                                             : nullptr;
    if (!m) return;
    for (auto& b : bodies)
        if (MeshRenderer* r = b.get()) r->material = *m;
}

void TrainHurdle::Pause() {
    if (path) path->Pause();
}

void TrainHurdle::Play() {
    if (path) path->Play();
}

bool TrainHurdle::isPlaying() const {
    return path && path->isPlaying();
}

float TrainHurdle::loopSeconds() const {
    return path ? path->duration() : 0.0f;
}

float TrainHurdle::noseXIn(float seconds) const {
    if (!path) return transform()->position().x;
    const float d = path->duration();
    if (d <= 0.0f) return trackStart.x;
    float t = path->elapsed() + (isPlaying() ? seconds : 0.0f);
    // Wraps into the current loop: 4 s into a 4.86 s run from -34 to 34, asking 2 s ahead gives t
    // = 1.14 and x = -18. A paused train stays at its present place.
    t = std::fmod(t, d);
    return trackStart.x + (trackEnd.x - trackStart.x) * (t / d);
}

// ---- ManHoleHandler ----

namespace {
MovementScript* swipeableVehicle(Collider* other) {
    if (!other || !other->CompareTag("Draggable")) return nullptr;
    MovementScript* m = other->GetComponent<MovementScript>();
    return m ? m : other->gameObject()->GetComponentInParent<MovementScript>();
}
}  // namespace

void ManHoleHandler::Start() {
    if (!animator) animator = GetComponent<Animator>();
}

void ManHoleHandler::Update() {
    if (!lid || !animator || !animator->enabled()) return;
    phase_ += Time::deltaTime;
    Transform* t = lid->transform();
    glm::vec3 p = t->localPosition();
    // Cutting off the negative half of the sine makes the lid rest at 0.1 between hops that reach
    // 0.14. phase_ stands still while frozen, so the motion resumes without a jump.
    p.y = 0.1f + 0.04f * std::max(0.0f, std::sin(phase_ * 6.0f));
    t->setLocalPosition(p);
    t->setLocalEulerAngles({0.0f, phase_ * 25.0f, 0.0f});
}

void ManHoleHandler::OnTriggerEnter(Collider* other) {
    if (swipeableVehicle(other) && animator) animator->setEnabled(false);
}

void ManHoleHandler::OnTriggerStay(Collider* other) {
    // Repeating the freeze covers an animator that was switched on again, by another vehicle
    // leaving or by a delayed call, while this one is still above.
    OnTriggerEnter(other);
}

void ManHoleHandler::OnTriggerExit(Collider* other) {
    MovementScript* v = swipeableVehicle(other);
    if (!v || !animator) return;
    if (!v->isWaiting)
        animator->setEnabled(true);
    else if (!animator->enabled())
        Invoke([this] { EnableAnimatorAgain(); }, 2.0);
}

void ManHoleHandler::EnableAnimatorAgain() {
    if (animator) animator->setEnabled(true);
}

// ---- OffsetMovement ----

void OffsetMovement::Start() {
    if (!rend) rend = GetComponent<MeshRenderer>();
}

void OffsetMovement::Update() {
    MeshRenderer* r = rend.get();
    if (!r || !r->material.texture) return;
    // An offset, not rewritten pixels: a new upload every few frames is a pipeline stall on
    // software GL, and the strip now slides smoothly instead of a texel at a time.
    const float offset = static_cast<float>(Time::time) * scrollSpeed;
    r->material.texture->repeat = true;
    // Keeping just the fraction holds the offset in 0 to 1 however long the game runs: 3.65
    // becomes 0.65.
    r->material.textureOffset = {offset - std::floor(offset), 0.0f};
}

// ---- RotationController ----

void RotationController::Awake() {
    tr = transform();
}

void RotationController::Update() {
    if (!tr) return;
    const float dt = Time::deltaTime;
    // Multiplying on the right turns the object about its own, already turned axes.
    tr->setLocalRotation(tr->localRotation() * glm::quat(glm::radians(glm::vec3(speedX, speedY, speedZ) * dt)));
}

// ---- ParticleEffect ----

void ParticleEffect::OnEnable() {
    if (ps) ps->Play();
}

}  // namespace cs
