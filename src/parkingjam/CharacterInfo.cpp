#include "parkingjam/CharacterInfo.h"

#include "parkingjam/Waypoints.h"

namespace cs {

namespace {

WaypointInfo recordRoute(const PedestrianWalker& walker) {
    WaypointInfo info;
    for (const Ref<GameObject>& point : walker.waypoints) {
        // A route point that is gone is left out, so the count always matches the arrays.
        if (!point) continue;
        info.waypointPOSArr.push_back(point->transform()->position());
        info.waypointROTArr.push_back(point->transform()->eulerAngles());
    }
    info.waypointsCount = static_cast<std::int32_t>(info.waypointPOSArr.size());
    return info;
}

}  // namespace

void CharacterInfo::Start() {
    if (transform()->childCount() == 0) return;
    GameObject* body = transform()->GetChild(0)->gameObject();
    if (Waypoints* w = body->GetComponent<Waypoints>()) {
        wp = w;
        _waypointInfo = recordRoute(*w);
    } else if (Waypoints1* w1 = body->GetComponent<Waypoints1>()) {
        wp1 = w1;
        _waypointInfo = recordRoute(*w1);
    }
}

}  // namespace cs
