/*
 * Builds pedestrian routes and the train marker position from board size and a row or side, and
 * reads those numbers back from recorded data. Reading back has no formula of its own: it rebuilds
 * every candidate and compares, so both directions share the same geometry.
 */
#include "parkingjam/board/Walks.h"

#include <cmath>
#include <vector>

#include "parkingjam/board/Board.h"

namespace cs::pj {
namespace {

constexpr float kMargin = 1.5f;  // half the gap between the board's edge and the exit road

// Snaps to the axis with the larger difference; a tie, or two equal points, falls to the Z branch.
float yawTowards(const glm::vec3& from, const glm::vec3& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    if (std::fabs(dx) > std::fabs(dz)) return dx > 0 ? 90.0f : 270.0f;
    return dz >= 0 ? 0.0f : 180.0f;
}

WaypointInfo through(const std::vector<glm::vec3>& points) {
    WaypointInfo w;
    w.waypointsCount = static_cast<std::int32_t>(points.size());
    w.waypointPOSArr = points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The last point has no successor and looks back at the one before, so a lane walk gets
        // yaws 90, 90 and 270. At least two points are needed.
        const glm::vec3& next = i + 1 < points.size() ? points[i + 1] : points[i - 1];
        w.waypointROTArr.push_back({0.0f, yawTowards(points[i], next), 0.0f});
    }
    return w;
}

}  // namespace

WaypointInfo laneWalk(int cols, int rows, int row) {
    // Cells are 2 units wide, so half the board's width equals cols: 6 columns give a walk from x
    // = -7.5 to 7.5.
    const float W = static_cast<float>(cols);
    const float z = cellCentre(cols, rows, 0, row).z;
    return through({{-W - kMargin, 0, z}, {0, 0, z}, {W + kMargin, 0, z}});
}

WaypointInfo marginWalk(int cols, int rows, int side) {
    const float W = static_cast<float>(cols), H = static_cast<float>(rows), m = kMargin;
    // Wraps negative sides as well: -1 becomes 3.
    switch (((side % 4) + 4) % 4) {
        case 0: return through({{-W + 1, 0, H + m}, {W - 1, 0, H + m}});
        case 1: return through({{W + m, 0, H - 1}, {W + m, 0, 0}, {W + m, 0, -H + 1}});
        case 2: return through({{W - 1, 0, -H - m}, {-W + 1, 0, -H - m}});
        default: break;
    }
    return through({{-W - m, 0, -H + 1}, {-W - m, 0, 0}, {-W - m, 0, H - 1}});
}

glm::vec3 trainMarkerPosition(int cols, int rows, int row) {
    return {static_cast<float>(-cols - 6), 0.0f, cellCentre(cols, rows, 0, row).z};
}

std::optional<WalkKind> walkKindOf(const WaypointInfo& route, int cols, int rows) {
    for (int side = 0; side < 4; ++side)
        if (route == marginWalk(cols, rows, side)) return WalkKind{false, side};
    for (int row = 0; row < rows; ++row)
        if (route == laneWalk(cols, rows, row)) return WalkKind{true, row};
    return std::nullopt;
}

// Equality of glm vectors is exact, so a marker moved even slightly gives nullopt.
std::optional<int> trainRowOf(const glm::vec3& p, int cols, int rows) {
    for (int row = 0; row < rows; ++row)
        if (p == trainMarkerPosition(cols, rows, row)) return row;
    return std::nullopt;
}

}  // namespace cs::pj
