// Procedural vehicle and hurdle templates for the parking-jam board: every look is built from
// rounded boxes, cylinders and particles, with the object tree the vehicle component expects.
#pragma once
#include "engine/Scene.h"
#include "parkingjam/data/Templates.h"

namespace cs {

// Vehicle footprint on the board (cells of 2 units, a quarter unit of margin all round).
inline constexpr float kVehicleWidth = 1.5f;
inline float vehicleLength(int cells) {
    return 2.0f * static_cast<float>(cells) - 0.5f;
}

// Child names of the built vehicle, for code that looks its parts up.
namespace vehicle_parts {
inline constexpr const char* Body = "Body";
inline constexpr const char* Trails = "TyresTrail";
inline constexpr const char* Points = "ExitPoints";
inline constexpr const char* Arm = "Arm";
inline constexpr const char* Impact = "ExplosionEffect";
inline constexpr const char* Highlighter = "Highlighter";
inline constexpr const char* Probe = "RaycastPoint";
}  // namespace vehicle_parts

// The returned template builds an inactive vehicle (root tagged "Draggable", layer "vehicles",
// carrying MovementScript, Rigidbody, BoxCollider and Animator).
Template makeVehicleTemplate(const VehicleTemplate& t);
// One pack's look without the board machinery, for store previews: body variant `pack` of the
// template (shown, wheels on y = 0), and trail pack `pack` emitting behind a vehicle of `cells`.
GameObject* buildVehicleLook(Transform* parent, const VehicleTemplate& t, int pack);
GameObject* buildTrailLook(Transform* parent, int pack, int cells);

// Cones, barriers, planters and bollards block their cell; water tiles are one-cell triggers.
Template makeHurdleTemplate(const HurdleTemplate& t);

}  // namespace cs
