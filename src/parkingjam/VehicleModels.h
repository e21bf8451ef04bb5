// Procedural vehicle and hurdle templates for the parking-jam board: every look is built from
// rounded boxes, cylinders and particles, with the object tree the vehicle component expects.
#pragma once
#include "engine/Scene.h"
#include "frontend/VehicleLooks.h"
#include "parkingjam/data/Templates.h"

namespace cs {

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
// Cones, barriers, planters and bollards block their cell; water tiles are one-cell triggers.
Template makeHurdleTemplate(const HurdleTemplate& t);

}  // namespace cs
