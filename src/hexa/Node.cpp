/*
 * Drives one vehicle per tap along the road graph. UpdateState picks the road in advance, OnTap
 * shuts input off and starts the tween, arrive hands the vehicle to the target node and has the
 * manager refresh, and a delayed EnableTappingAfterDelay either reports the solved level or opens
 * input again. Input is closed over that whole span because availableNode is out of date until the
 * refresh.
 */
#include "hexa/Node.h"

#include <cmath>

#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Tween.h"
#include "hexa/HPTutorial.h"
#include "hexa/HexaParkingManager.h"

namespace cs {

namespace {
constexpr float kVehicleHeight = 0.05f;

void setDriveEffect(GameObject* car, bool on) {
    if (!car || car->transform()->childCount() < 2) return;
    if (auto* ps = car->child(1)->gameObject()->GetComponent<ParticleSystem>()) on ? ps->Play() : ps->Stop();
}
}  // namespace

void Node::Start() {
    _hexaParkingMgr = HexaParkingManager::Instance;
    StartFunction();
}

void Node::StartFunction() {
    UpdateState();
}

// The first listed link with an empty far node wins, so the order of linkedPaths is a rule of the
// puzzle. The car is then turned toward that road; a node without a way out leaves its car's
// heading alone.
void Node::UpdateState() {
    availableNode.node.reset();
    for (const LinkInfo& link : linkedPaths) {
        if (link.node && link.node->isEmpty) {
            availableNode.node = link.node;
            availableNode.roadLayer = link.roadLayer;
            break;
        }
    }
    GameObject* car = vehicle.get();
    if (!availableNode.node || !car) return;
    const glm::vec3 d = availableNode.node->transform()->position() - car->transform()->position();
    // Within about 0.001 units there is no direction to face, and atan2(0, 0) would turn the car
    // to yaw 0.
    if (d.x * d.x + d.z * d.z < 1e-6f) return;
    // x comes first because yaw 0 faces +z: an offset of (1, 0, 0) gives 90 degrees.
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    Tweens::Rotate(car->transform(), {0.0f, yaw, 0.0f}, 0.2f);
}

BoxCollider* Node::tapCollider() const {
    return GetComponent<BoxCollider>();
}

void Node::OnTap() {
    HexaParkingManager* mgr = _hexaParkingMgr ? _hexaParkingMgr.get() : HexaParkingManager::Instance.get();
    Node* target = availableNode.node.get();
    if (!mgr || !mgr->tappingEnabled) return;
    if (!target) {
        // A boxed-in car answers, so a blocked car never feels like a missed tap.
        if (vehicle) mgr->VehicleBlocked(vehicle.get());
        return;
    }
    if (HPTutorial* tut = HPTutorial::instance.get()) tut->DisableAllPointers();
    if (!target->isEmpty || target->vehicle || !vehicle) return;
    GameObject* car = vehicle.get();

    setDriveEffect(car, true);
    if (AudioSource* engine = mgr->screens().engineSound.get()) engine->Play();
    if (car->transform()->childCount() > 0)
        if (auto* sprite = car->child(0)->gameObject()->GetComponent<SortingOrder>())
            sprite->order = availableNode.roadLayer;
    mgr->ActiveInput(false);

    const glm::vec3 to = target->transform()->position();
    movePOS = {to.x, kVehicleHeight, to.z};
    // With the default speed and time, 4 units take 4 / 10 * 2.5 = 1 second.
    const float distance = glm::length(to - transform()->position());
    driving_ = true;
    Ref<Node> self = this;
    Ref<Node> dest = target;
    Ref<GameObject> carRef = car;
    Tweens::Move(car->transform(), movePOS, moveDuration(distance))->OnComplete([self, carRef, dest] {
        if (self) self->arrive(carRef, dest);
    });
}

void Node::arrive(Ref<GameObject> car, Ref<Node> target) {
    driving_ = false;
    setDriveEffect(car.get(), false);
    HexaParkingManager* mgr = _hexaParkingMgr ? _hexaParkingMgr.get() : HexaParkingManager::Instance.get();
    if (mgr) {
        if (AudioSource* engine = mgr->screens().engineSound.get()) engine->Stop();
        mgr->noOfMoves += 1;
    }
    // Both ends change hands before UpdateNodeStatus, so the refresh finds the car on one node
    // only.
    if (target) target->vehicle = car;
    vehicle.reset();
    if (mgr) mgr->UpdateNodeStatus();
    Invoke([this] { EnableTappingAfterDelay(); }, 0.25);
}

void Node::EnableTappingAfterDelay() {
    HexaParkingManager* mgr = _hexaParkingMgr ? _hexaParkingMgr.get() : HexaParkingManager::Instance.get();
    if (!mgr) return;
    // On a solved board this returns without reopening input or advancing the tutorial.
    if (mgr->CheckCompletionStatus()) {
        mgr->LevelCompleted();
        return;
    }
    mgr->ActiveInput(true);
    if (HPTutorial* tut = HPTutorial::instance.get()) {
        tut->taps += 1;
        tut->TutorialMethod();
    }
}

}  // namespace cs
