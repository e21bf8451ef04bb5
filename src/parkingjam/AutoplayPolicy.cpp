#include "parkingjam/AutoplayPolicy.h"

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"
#include "parkingjam/MovingObstacles.h"
#include "parkingjam/Waypoints.h"
#include "parkingjam/board/Solver.h"

namespace cs {

namespace {

// How far beyond the board edge a leaving vehicle is still looked after: up to the road.
constexpr float kBeyondEdge = 3.0f;
// The swipe reaches the vehicle a few frames after the decision.
constexpr float kReactionSeconds = 0.25f;
constexpr float kWalkerRadius = 0.6f;

struct Rect {
    float x0, x1, z0, z1;
    bool contains(float x, float z, float pad) const {
        return x >= x0 - pad && x <= x1 + pad && z >= z0 - pad && z <= z1 + pad;
    }
};

}  // namespace

BoardHazards BoardHazards::find() {
    BoardHazards h;
    for (auto* w : FindObjectsOfType<PedestrianWalker>(true)) h.walkers.emplace_back(w);
    for (auto* t : FindObjectsOfType<TrainHurdle>(true)) h.trains.emplace_back(t);
    return h;
}

PathVerdict judgePath(const pj::Board& board, const pj::Move& move, float speed,
                      const BoardHazards& hazards) {
    if (move.vehicle < 0 || move.vehicle >= static_cast<int>(board.vehicles.size()))
        return PathVerdict::Clear;
    const pj::BoardVehicle& v = board.vehicles[static_cast<std::size_t>(move.vehicle)];
    const pj::SlideOutcome out = pj::slideOutcome(board, move);
    if (out.kind == pj::SlideKind::Blocked || out.kind == pj::SlideKind::Drown) return PathVerdict::Clear;
    const int sign = pj::forwardSign(v.facing) * (move.forward ? 1 : -1);
    // The swept cells along the vehicle's axis, from where it stands to where it stops or the edge.
    const int lo = v.horizontal() ? v.col : v.row;
    const int hi = lo + v.cells - 1;
    const int limit = v.horizontal() ? board.cols : board.rows;
    int from = lo, to = hi;
    if (out.kind == pj::SlideKind::Leave) {
        if (sign > 0)
            to = limit - 1;
        else
            from = 0;
    } else {
        if (sign > 0)
            to = hi + out.cells;
        else
            from = lo - out.cells;
    }
    auto edge = [](int cell, int count) {
        return (static_cast<float>(cell) - static_cast<float>(count) * 0.5f) * 2.0f;
    };
    float a0 = edge(from, limit), a1 = edge(to + 1, limit);
    const float onBoardA0 = a0, onBoardA1 = a1;
    if (out.kind == pj::SlideKind::Leave) {
        if (sign > 0)
            a1 += kBeyondEdge;
        else
            a0 -= kBeyondEdge;
    }
    const int across = v.horizontal() ? v.row : v.col;
    const int acrossCount = v.horizontal() ? board.rows : board.cols;
    const float b0 = edge(across, acrossCount) + 0.25f, b1 = edge(across + 1, acrossCount) - 0.25f;
    const Rect path = v.horizontal() ? Rect{a0, a1, b0, b1} : Rect{b0, b1, a0, a1};
    const Rect onBoard =
        v.horizontal() ? Rect{onBoardA0, onBoardA1, b0, b1} : Rect{b0, b1, onBoardA0, onBoardA1};
    const float length = a1 - a0;
    const float T = length / std::max(speed, 1.0f) + kReactionSeconds;

    PathVerdict verdict = PathVerdict::Clear;
    for (const auto& ref : hazards.walkers) {
        const PedestrianWalker* w = ref.get();
        if (!w || !w->gameObject()->activeInHierarchy()) continue;
        const glm::vec3 p = w->transform()->position();
        // Where the walker can be while the vehicle drives: along its heading, as far as it walks
        // in that time (past a route's end it would turn back, so this only errs on the safe side).
        // A walker held by a vehicle in front of it stays put until that vehicle has gone, and then
        // walks on behind it.
        const bool walking = w->enabled() && !w->stopMove;
        const glm::vec3 f = w->transform()->forward();
        const float reach = walking ? w->speed * T : 0.0f;
        const int steps = std::max(1, static_cast<int>(reach / 0.25f));
        bool inPath = false, onBoardHit = false;
        for (int k = 0; k <= steps; ++k) {
            const glm::vec3 q = p + f * (reach * static_cast<float>(k) / static_cast<float>(steps));
            if (onBoard.contains(q.x, q.z, kWalkerRadius)) onBoardHit = true;
            if (path.contains(q.x, q.z, kWalkerRadius)) inPath = true;
        }
        // Only on the board can the two meet as a crash: past the exit zone the vehicle is committed.
        if (onBoardHit) return PathVerdict::Danger;
        if (inPath) verdict = PathVerdict::OffBoardOnly;
    }
    for (const auto& ref : hazards.trains) {
        const TrainHurdle* t = ref.get();
        if (!t || !t->gameObject()->activeInHierarchy()) continue;
        const float rowZ = t->trackStart.z;
        if (path.z1 < rowZ - 1.1f || path.z0 > rowZ + 1.1f) continue;
        // Sampled over the time the vehicle needs; the train moves 14 units a second, so a
        // twentieth of a second leaves no gap wider than its margin.
        for (float s = 0.0f; s <= T + 1e-3f; s += 0.05f) {
            const float nose = t->noseXIn(s);
            if (nose + 1.2f >= path.x0 && nose - t->length - 1.2f <= path.x1) return PathVerdict::Danger;
        }
    }
    return verdict;
}

bool saferMove(const pj::Board& board, pj::Goal goal, const std::vector<float>& speeds,
               const BoardHazards& hazards, pj::Move* out) {
    bool found = false;
    int bestCost = 1 << 30;
    for (int i = 0; i < static_cast<int>(board.vehicles.size()); ++i) {
        if (!board.vehicles[static_cast<std::size_t>(i)].onBoard) continue;
        for (bool fwd : {true, false}) {
            const pj::Move m{i, fwd};
            const pj::SlideKind k = pj::slideOutcome(board, m).kind;
            if (k != pj::SlideKind::Leave && k != pj::SlideKind::Slide) continue;
            const float speed =
                static_cast<std::size_t>(i) < speeds.size() ? speeds[static_cast<std::size_t>(i)] : 15.0f;
            if (judgePath(board, m, speed, hazards) != PathVerdict::Clear) continue;
            pj::Board after = board;
            if (!pj::applyMove(after, m)) continue;
            const pj::SolveResult r = pj::solve(after, goal);
            if (!r.solved) continue;
            const int cost = static_cast<int>(r.plan.size()) * 2 + (k == pj::SlideKind::Leave ? 0 : 1);
            if (cost < bestCost) {
                bestCost = cost;
                *out = m;
                found = true;
            }
        }
    }
    return found;
}

bool exitMoveWithoutHurdles(const pj::Board& board, pj::Move* out) {
    pj::Board open = board;
    for (auto& c : open.cells)
        if (c == pj::Cell::Hurdle) c = pj::Cell::Free;
    for (int i = 0; i < static_cast<int>(open.vehicles.size()); ++i) {
        if (!open.vehicles[static_cast<std::size_t>(i)].onBoard) continue;
        for (bool fwd : {true, false}) {
            const pj::Move m{i, fwd};
            if (pj::slideOutcome(open, m).kind == pj::SlideKind::Leave) {
                *out = m;
                return true;
            }
        }
    }
    return false;
}

}  // namespace cs
