// Grid reading of a level record and the reference slide rule. The solver has its own packed
// version of the same rule; tests check the two agree through solve-and-replay.
#include "parkingjam/board/Board.h"

#include <cmath>
#include <cstdio>

namespace cs::pj {
namespace {

// Serves both cell units and degrees. In cellIndex it allows 0.001 of a cell, which is 0.002 in
// world units.
constexpr float kTolerance = 1e-3f;

// A NaN compares false here, so a broken coordinate is rejected as off the grid instead of being
// rounded.
bool near(float a, float b) { return std::fabs(a - b) < kTolerance; }

// Cell index whose centre is at world coordinate v along an axis of n cells, or nullopt.
std::optional<int> cellIndex(float v, int n, float extraHalfCells = 0.0f) {
    // Inverts cellCentre: with n = 6, v = -5 gives -2.5 + 3 - 0.5 = 0. For a vehicle,
    // extraHalfCells moves the result from its centre to its lowest cell: two cells centred at -4
    // with 0.5 extra also give 0. The index may lie outside 0 to n - 1, so callers must check the
    // range.
    const float c = v / 2.0f + static_cast<float>(n) / 2.0f - 0.5f - extraHalfCells;
    const float rounded = std::round(c);
    if (!near(c, rounded)) return std::nullopt;
    return static_cast<int>(rounded);
}

std::string vec(const glm::vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}

}  // namespace

std::optional<Facing> facingFromRotation(const glm::vec3& e) {
    if (!near(e.x, 0.0f) || !near(e.z, 0.0f)) return std::nullopt;
    // Covers yaws from -270 to 270; a full turn of 360 is not accepted.
    for (int k = -3; k <= 3; ++k) {
        if (!near(e.y, 90.0f * static_cast<float>(k))) continue;
        // Adding 4 keeps the remainder from going negative: k = -1 gives 3, so -90 faces the same
        // way as 270.
        switch ((k + 4) % 4) {
            case 0: return Facing::PosZ;
            case 1: return Facing::PosX;
            case 2: return Facing::NegZ;
            default: return Facing::NegX;
        }
    }
    return std::nullopt;
}

glm::vec3 rotationOf(Facing f) {
    switch (f) {
        case Facing::PosZ: return {0, 0, 0};
        case Facing::PosX: return {0, 90, 0};
        case Facing::NegZ: return {0, 180, 0};
        case Facing::NegX: break;
    }
    // NegX is returned after the switch so that every path yields a value.
    return {0, 270, 0};
}

bool BoardVehicle::covers(int c, int r) const {
    // A vehicle that has left keeps its last column and row, so without this test it would go on
    // blocking cells.
    if (!onBoard) return false;
    if (horizontal()) return r == row && c >= col && c < col + cells;
    return c == col && r >= row && r < row + cells;
}

int Board::vehicleAt(int c, int r) const {
    // Returns the first match; a board built from a level has at most one vehicle on a cell.
    for (std::size_t i = 0; i < vehicles.size(); ++i)
        if (vehicles[i].covers(c, r)) return static_cast<int>(i);
    return -1;
}

int Board::vehiclesLeft() const {
    int n = 0;
    for (const BoardVehicle& v : vehicles) n += v.onBoard ? 1 : 0;
    return n;
}

glm::vec3 cellCentre(int cols, int rows, int c, int r) {
    // Cells are 2 units wide and the board is centred on the origin: with 6 columns, column 0 is
    // at -5 and column 5 at 5.
    return {(static_cast<float>(c) - static_cast<float>(cols) / 2.0f + 0.5f) * 2.0f, 0.0f,
            (static_cast<float>(r) - static_cast<float>(rows) / 2.0f + 0.5f) * 2.0f};
}

glm::vec3 vehicleCentre(int cols, int rows, int c, int r, int cells, Facing f) {
    glm::vec3 p = cellCentre(cols, rows, c, r);
    const float along = static_cast<float>(cells - 1);  // half the extra cells, times the cell size 2
    // Only the axis matters, not the direction: three cells shift the centre by 2 from the lowest
    // cell, whichever way the vehicle faces.
    if (isHorizontal(f))
        p.x += along;
    else
        p.z += along;
    return p;
}

Board boardFromLevel(const LevelData& level, const Templates& t) {
    if (level.envPatchIndex < 0 || level.envPatchIndex >= static_cast<int>(t.patches.size()))
        throw BoardError("envPatchIndex " + std::to_string(level.envPatchIndex) + " names no environment patch");
    const PatchTemplate& patch = t.patches[static_cast<std::size_t>(level.envPatchIndex)];
    Board b;
    b.cols = patch.cols;
    b.rows = patch.rows;
    b.cells.assign(static_cast<std::size_t>(b.cols * b.rows), Cell::Free);

    const std::size_t nv = level.vehiclePrefabIndexArr.size();
    // The arrays are read in parallel by one index, so unequal lengths must be refused before the
    // loops.
    if (level.vehiclePOSArr.size() != nv || level.vehicleROTArr.size() != nv)
        throw BoardError("the three vehicle arrays differ in length");
    const std::size_t nh = level.hurdlePrefabIndexArr.size();
    if (level.hurdlePOSArr.size() != nh || level.hurdleROTArr.size() != nh || level.hurdleSCLArr.size() != nh)
        throw BoardError("the four hurdle arrays differ in length");

    std::vector<int> owner(b.cells.size(), -1);  // -1 free, -2 static, else vehicle index
    // Half of cols cells of size 2 is cols itself, so 6 columns reach from -6 to 6.
    const float halfW = static_cast<float>(b.cols);
    const float halfH = static_cast<float>(b.rows);

    for (std::size_t k = 0; k < nh; ++k) {
        const std::string what = "hurdle " + std::to_string(k);
        const int ti = level.hurdlePrefabIndexArr[k];
        if (ti < 0 || ti >= static_cast<int>(t.hurdles.size()))
            throw BoardError(what + ": template index " + std::to_string(ti) + " out of range");
        const HurdleTemplate& ht = t.hurdles[static_cast<std::size_t>(ti)];
        const glm::vec3 p = level.hurdlePOSArr[k];
        const bool onBoard = std::fabs(p.x) < halfW && std::fabs(p.z) < halfH;
        // An object out here need not sit on the grid. A train marker whose z is no cell centre,
        // or is level with no row, leaves trackRow as it was; with several valid markers the last
        // one counts.
        if (!onBoard) {
            // Decoration blocks nothing; a train's marker names the row its train runs along.
            if (ht.tag == "train")
                if (const auto r = cellIndex(p.z, b.rows); r && *r >= 0 && *r < b.rows) b.trackRow = *r;
            continue;
        }
        if (ht.tag == "train") throw BoardError(what + ": a train track marker must lie outside the board");
        const auto c = cellIndex(p.x, b.cols);
        const auto r = cellIndex(p.z, b.rows);
        if (!c || !r) throw BoardError(what + ": position " + vec(p) + " is not a cell centre");
        // No range check is needed: a position strictly inside the board that is also a cell
        // centre gives indices within the grid.
        const std::size_t idx = static_cast<std::size_t>(*r * b.cols + *c);
        if (owner[idx] != -1) throw BoardError(what + ": shares its cell with another hurdle");
        owner[idx] = -2;
        b.cells[idx] = ht.tag == "stream" ? Cell::Water : Cell::Hurdle;
    }

    // Vehicles come after the hurdles so that the owner table already holds each static cell when
    // they are tested against it.
    for (std::size_t i = 0; i < nv; ++i) {
        const std::string what = "vehicle " + std::to_string(i);
        const int ti = level.vehiclePrefabIndexArr[i];
        if (ti < 0 || ti >= static_cast<int>(t.vehicles.size()))
            throw BoardError(what + ": template index " + std::to_string(ti) + " out of range");
        const VehicleTemplate& vt = t.vehicles[static_cast<std::size_t>(ti)];
        const auto facing = facingFromRotation(level.vehicleROTArr[i]);
        if (!facing) throw BoardError(what + ": rotation " + vec(level.vehicleROTArr[i]) + " gives no driving axis");
        BoardVehicle v;
        v.templateIndex = ti;
        v.cells = vt.cells;
        v.facing = *facing;
        v.isCarOutVehicle = vt.isCarOutVehicle;
        const glm::vec3 p = level.vehiclePOSArr[i];
        // Half the extra length in cells: 0.5 for two cells, whose centre falls on a cell border,
        // and 1 for three.
        const float extra = static_cast<float>(vt.cells - 1) / 2.0f;
        const auto c = cellIndex(p.x, b.cols, v.horizontal() ? extra : 0.0f);
        const auto r = cellIndex(p.z, b.rows, v.horizontal() ? 0.0f : extra);
        if (!c || !r) throw BoardError(what + ": position " + vec(p) + " is not the centre of its cells");
        v.col = *c;
        v.row = *r;
        const int endC = v.horizontal() ? v.col + v.cells - 1 : v.col;
        const int endR = v.horizontal() ? v.row : v.row + v.cells - 1;
        // The vehicle is a straight strip, so testing its two ends covers the cells between. This
        // must come before owner is indexed below.
        if (!b.inside(v.col, v.row) || !b.inside(endC, endR)) throw BoardError(what + ": lies outside the board");
        for (int rr = v.row; rr <= endR; ++rr)
            for (int cc = v.col; cc <= endC; ++cc) {
                int& o = owner[static_cast<std::size_t>(rr * b.cols + cc)];
                if (o == -2) throw BoardError(what + ": stands on a hurdle or water cell");
                if (o >= 0) throw BoardError(what + ": overlaps vehicle " + std::to_string(o));
                o = static_cast<int>(i);
            }
        if (v.isCarOutVehicle) {
            // Keeps the first car-out vehicle while the count goes on for later ones.
            if (b.carOutVehicle < 0) b.carOutVehicle = static_cast<int>(i);
            ++b.carOutCount;
        }
        // A faulty vehicle throws instead of being skipped, so positions in this list equal the
        // record's indices, which Move relies on.
        b.vehicles.push_back(v);
    }
    return b;
}

SlideOutcome slideOutcome(const Board& b, Move m) {
    // The default outcome is Blocked with 0 cells, so a bad index or a departed vehicle reads as a
    // swipe that does nothing.
    if (m.vehicle < 0 || m.vehicle >= static_cast<int>(b.vehicles.size())) return {};
    const BoardVehicle& v = b.vehicles[static_cast<std::size_t>(m.vehicle)];
    if (!v.onBoard) return {};
    // The sign is in grid direction: a vehicle facing NegZ and driven backwards gives -1 * -1 = 1,
    // towards higher rows.
    const int dir = forwardSign(v.facing) * (m.forward ? 1 : -1);
    const int dc = v.horizontal() ? dir : 0;
    const int dr = v.horizontal() ? 0 : dir;
    // First cell beyond the vehicle's end in the driving direction.
    int c = dir > 0 ? (v.horizontal() ? v.col + v.cells : v.col) : (v.horizontal() ? v.col - 1 : v.col);
    // A vertical vehicle at row 1 with two cells starts looking at row 3 going up the numbers, or
    // at row 0 going down.
    int r = dir > 0 ? (v.horizontal() ? v.row : v.row + v.cells) : (v.horizontal() ? v.row : v.row - 1);
    int moved = 0;
    // Walks outwards one cell at a time; moved counts the free cells passed. Water ends the walk
    // at once, but only if no vehicle or hurdle stands before it.
    for (; b.inside(c, r); c += dc, r += dr, ++moved) {
        const Cell cell = b.cell(c, r);
        if (cell == Cell::Water) return {SlideKind::Drown, 0};
        if (cell == Cell::Hurdle || b.vehicleAt(c, r) >= 0) break;
    }
    // Must come before the test for moved == 0: a vehicle already at the edge passes no free cell
    // and still leaves.
    if (!b.inside(c, r)) return {SlideKind::Leave, moved};
    if (moved == 0) return {SlideKind::Blocked, 0};
    if (b.trackRow >= 0 && !v.horizontal()) {
        // Lowest row after the slide: from row 4, two cells towards lower rows gives 2, so a
        // two-cell vehicle then covers rows 2 and 3. Only the resting place counts, so crossing
        // the track is allowed.
        const int low = v.row + dr * moved;
        if (b.trackRow >= low && b.trackRow < low + v.cells) return {SlideKind::OnTrack, moved};
    }
    return {SlideKind::Slide, moved};
}

bool applyMove(Board& b, Move m) {
    const SlideOutcome o = slideOutcome(b, m);
    // OnTrack is refused along with Blocked and Drown. An invalid index also ends here, because it
    // comes back as Blocked, so the indexing below is in range.
    if (o.kind != SlideKind::Slide && o.kind != SlideKind::Leave) return false;
    BoardVehicle& v = b.vehicles[static_cast<std::size_t>(m.vehicle)];
    if (o.kind == SlideKind::Leave) {
        // The vehicle stays in the list, marked as gone, so the indices of later moves do not
        // shift.
        v.onBoard = false;
        return true;
    }
    // The outcome holds an unsigned distance, so the direction is worked out again to move the
    // lowest cell the right way.
    const int dir = forwardSign(v.facing) * (m.forward ? 1 : -1);
    (v.horizontal() ? v.col : v.row) += dir * o.cells;
    return true;
}

bool goalReached(const Board& b, Goal goal) {
    // Follows only the first car-out vehicle; a board without one can never reach this goal.
    if (goal == Goal::CarOut)
        return b.carOutVehicle >= 0 && !b.vehicles[static_cast<std::size_t>(b.carOutVehicle)].onBoard;
    // A board with no vehicles at all counts as solved.
    return b.vehiclesLeft() == 0;
}

}  // namespace cs::pj
