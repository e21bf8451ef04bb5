#include "parkingjam/Waypoints.h"

#include "engine/Animator.h"
#include "engine/Physics.h"
#include "engine/Time.h"

namespace cs {

namespace {

bool isSwipeableVehicle(const RaycastHit& hit) {
    // A crashed vehicle is retagged "Untagged", so pedestrians walk on past it.
    return hit.collider && hit.collider->CompareTag("Draggable");
}

glm::vec3 moveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= maxStep || len <= 0.0f) return to;
    return from + d / len * maxStep;
}

}  // namespace

PedestrianWalker::PedestrianWalker(Variant variant) : variant_(variant) {
    current = variant.firstTarget;
}

Waypoints::Waypoints() : PedestrianWalker({0, false, 2.0f}) {}

Waypoints1::Waypoints1() : PedestrianWalker({1, true, 2.4f}) {}

void PedestrianWalker::Awake() {
    anim = GetComponent<Animator>();
}

void PedestrianWalker::OnEnable() {
    // A template may add the controller after the walker; take it as soon as it is there.
    if (!anim) anim = GetComponent<Animator>();
    if (anim) anim->SetBool("Move", true);
}

void PedestrianWalker::OnDisable() {
    if (anim) anim->SetBool("Move", false);
}

void PedestrianWalker::Start() {
    const glm::vec3 s = transform()->localScale();
    newScale = glm::vec3(s.x / variant_.boxWidthDivisor, s.y, s.z);
}

void PedestrianWalker::Update() {
    stopMove = vehicleAhead();
    if (anim) anim->SetBool("Move", !stopMove);

    advanceOnArrival();

    GameObject* goal = target();
    if (!goal) return;
    const glm::vec3 goalPos = goal->transform()->position();
    transform()->LookAt(goalPos);
    if (!stopMove)
        transform()->setPosition(moveTowards(transform()->position(), goalPos, speed * Time::deltaTime));
}

bool PedestrianWalker::vehicleAhead() const {
    if (fwdRayPoint) {
        const Transform* probe = fwdRayPoint->transform();
        RaycastHit hit;
        // Seen by the ray: the box (the dearer query) could only say the same.
        if (Physics::Raycast(probe->position(), probe->forward(), &hit, rayDistance) && isSwipeableVehicle(hit))
            return true;
    }
    // The box catches a vehicle the thin ray slips past, such as one standing across the path.
    const Transform* self = transform();
    RaycastHit hit;
    return Physics::BoxCast(self->position(), newScale, self->forward(), &hit, self->rotation(), rayDistance) &&
           isSwipeableVehicle(hit);
}

glm::vec3 PedestrianWalker::arrivalProbe() const {
    // Without its body object a Waypoints1 tests itself rather than never arriving anywhere.
    if (variant_.arrivalOnPlayer && player) return player->transform()->position();
    return transform()->position();
}

GameObject* PedestrianWalker::target() const {
    if (current < 0 || current >= static_cast<int>(waypoints.size())) return nullptr;
    return waypoints[static_cast<std::size_t>(current)].get();
}

void PedestrianWalker::advanceOnArrival() {
    GameObject* goal = target();
    if (!goal) return;
    if (glm::distance(goal->transform()->position(), arrivalProbe()) > WPradius) return;
    const int n = static_cast<int>(waypoints.size());
    // Stepping past the end and straight back makes the walker aim at the last waypoint once more
    // before it turns, so the two ends of the route are handled alike.
    if (!isMovingReverse && current < n) {
        ++current;
        if (current == n) isMovingReverse = true;
    }
    if (isMovingReverse && current >= 0) {
        --current;
        if (current == 0) isMovingReverse = false;
    }
}

}  // namespace cs
