#include "parkingjam/StayScript.h"

#include "engine/Physics.h"

namespace cs {

namespace {
bool isVehicle(const Collider* other) {
    return other && other->CompareTag("Draggable");
}
}  // namespace

void StayScript::OnTriggerEnter(Collider* other) {
    if (isVehicle(other)) stayFlag = true;
}

// Re-asserted every step: two vehicles can overlap the spot, and the first one leaving clears it.
void StayScript::OnTriggerStay(Collider* other) {
    if (isVehicle(other)) stayFlag = true;
}

void StayScript::OnTriggerExit(Collider* other) {
    if (isVehicle(other)) stayFlag = false;
}

}  // namespace cs
