// The walks and the train track a board record can carry, built from a few numbers: a pedestrian
// walks across the board along a kept-free row or along one side's margin between board and road,
// and a train marker sits off the board beyond the -X road at its track row. The generator writes
// records with these, and a board code stores only the numbers.
#pragma once
#include <optional>

#include <glm/vec3.hpp>

#include "parkingjam/data/LevelData.h"

namespace cs::pj {

// Sides of the margin walk: 0 along +Z, 1 along +X, 2 along -Z, 3 along -X.
WaypointInfo laneWalk(int cols, int rows, int row);
WaypointInfo marginWalk(int cols, int rows, int side);
glm::vec3 trainMarkerPosition(int cols, int rows, int row);
inline constexpr float kTrainMarkerYaw = 90.0f;

// What kind of walk a recorded route is, read back from its points; nullopt for any other route.
struct WalkKind {
    bool lane = false;
    int index = 0;  // the lane's row, or the margin's side
};
std::optional<WalkKind> walkKindOf(const WaypointInfo& route, int cols, int rows);
std::optional<int> trainRowOf(const glm::vec3& markerPosition, int cols, int rows);

}  // namespace cs::pj
