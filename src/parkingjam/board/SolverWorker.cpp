/*
 * Solves boards on one background thread and explains the outcome. submit stores a board under the
 * mutex and wakes run, which searches with the lock released, has verdictOf build the verdict and
 * leaves it in ready_ for poll or wait. Request numbers tie this together: a verdict counts only
 * while its number equals submitted_, so a newer board makes older results void.
 */
#include "parkingjam/board/SolverWorker.h"

#include <utility>

namespace cs::pj {
namespace {

// Walks the lane from the first cell beyond the vehicle's end in direction `dir` to the board edge.
template <class Visit>
void walkLane(const Board& b, int vi, int dir, Visit visit) {
    const BoardVehicle& v = b.vehicles[static_cast<std::size_t>(vi)];
    const int dc = v.horizontal() ? dir : 0;
    const int dr = v.horizontal() ? 0 : dir;
    // The col and row of a vehicle are its lowest cell, so going up the axis skips its whole
    // length and going down starts one before it. A horizontal vehicle at column 2 with 3 cells
    // starts at column 5 or at column 1.
    int c = dir > 0 ? (v.horizontal() ? v.col + v.cells : v.col) : (v.horizontal() ? v.col - 1 : v.col);
    int r = dir > 0 ? (v.horizontal() ? v.row : v.row + v.cells) : (v.horizontal() ? v.row : v.row - 1);
    for (; b.inside(c, r); c += dc, r += dr)
        if (!visit(c, r)) return;
}

Obstacle firstInLane(const Board& b, int vi, int dir) {
    Obstacle found;
    walkLane(b, vi, dir, [&](int c, int r) {
        if (b.cell(c, r) == Cell::Water) found = {Obstacle::Kind::Water, -1};
        else if (b.cell(c, r) == Cell::Hurdle) found = {Obstacle::Kind::Hurdle, -1};
        else if (const int o = b.vehicleAt(c, r); o >= 0) found = {Obstacle::Kind::Vehicle, o};
        return found.kind == Obstacle::Kind::Open;
    });
    return found;
}

// A hurdle or water anywhere in the lane, whatever the vehicles do.
bool laneShutForGood(const Board& b, int vi, int dir) {
    // Stays false when the vehicle already touches the edge, since no cell is visited.
    bool shut = false;
    walkLane(b, vi, dir, [&](int c, int r) {
        shut = b.cell(c, r) != Cell::Free;
        return !shut;
    });
    return shut;
}

}  // namespace

Verdict verdictOf(const Board& b, const SolveResult& r) {
    Verdict v;
    if (r.solved) {
        v.kind = Verdict::Kind::Solvable;
        v.moves = r.moves;
        return v;
    }
    // A cancelled search sets limitReached too, so both leave the kind at Unknown.
    if (r.limitReached) return v;
    v.kind = Verdict::Kind::NoWayOut;
    // Prefer a vehicle shut in for good; else one the greedy peel leaves behind.
    for (std::size_t i = 0; i < b.vehicles.size() && v.stuckVehicle < 0; ++i) {
        const int vi = static_cast<int>(i);
        if (b.vehicles[i].onBoard && laneShutForGood(b, vi, 1) && laneShutForGood(b, vi, -1)) {
            v.stuckVehicle = vi;
            v.blockedForGood = true;
        }
    }
    if (v.stuckVehicle < 0) {
        // The peel is replayed on a copy because the obstacles below are read from the starting
        // position in b.
        Board peeled = b;
        for (const Move& m : greedyPeel(b).order) applyMove(peeled, m);
        for (std::size_t i = 0; i < peeled.vehicles.size() && v.stuckVehicle < 0; ++i)
            if (peeled.vehicles[i].onBoard) v.stuckVehicle = static_cast<int>(i);
    }
    if (v.stuckVehicle >= 0) {
        const int sign = forwardSign(b.vehicles[static_cast<std::size_t>(v.stuckVehicle)].facing);
        v.ahead = firstInLane(b, v.stuckVehicle, sign);
        v.behind = firstInLane(b, v.stuckVehicle, -sign);
    }
    return v;
}

SolverWorker::SolverWorker(SolveOptions options) : options_(options) {
    // Replaces any cancel pointer the caller passed, and must happen before the thread starts
    // reading options_.
    options_.cancel = &cancel_;
    thread_ = std::thread([this] { run(); });
}

SolverWorker::~SolverWorker() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        // Stops a running search early, so that join does not wait for it to finish.
        cancel_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::uint64_t SolverWorker::submit(Board board, Goal goal) {
    std::lock_guard lock(mutex_);
    pending_ = std::move(board);
    pendingGoal_ = goal;
    ++submitted_;
    ready_.reset();
    // Numbers start at 1, so a solving_ of 0 means idle.
    cancel_ = solving_ != 0;  // the search under way is for an older board
    wake_.notify_one();
    return submitted_;
}

std::optional<Verdict> SolverWorker::poll() {
    std::lock_guard lock(mutex_);
    std::optional<Verdict> out;
    if (ready_ && ready_->request == submitted_) out.swap(ready_);
    return out;
}

Verdict SolverWorker::wait() {
    std::unique_lock lock(mutex_);
    // With nothing submitted no verdict would ever arrive, and the wait below would not end.
    if (submitted_ == 0) return {};
    done_.wait(lock, [this] { return (ready_ && ready_->request == submitted_) || quit_; });
    Verdict v = ready_ ? *ready_ : Verdict{};
    ready_.reset();
    return v;
}

void SolverWorker::waitReady() {
    std::unique_lock lock(mutex_);
    if (submitted_ == 0) return;
    done_.wait(lock, [this] { return (ready_ && ready_->request == submitted_) || quit_; });
}

bool SolverWorker::busy() const {
    std::lock_guard lock(mutex_);
    return pending_.has_value() || solving_ != 0;
}

void SolverWorker::run() {
    for (;;) {
        Board board;
        Goal goal;
        std::uint64_t id;
        {
            std::unique_lock lock(mutex_);
            // The condition is tested before sleeping, so a board submitted during a search is
            // picked up although its notify found nobody waiting.
            wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
            if (quit_) return;
            board = std::move(*pending_);
            pending_.reset();
            goal = pendingGoal_;
            id = submitted_;
            solving_ = id;
            // Cleared under the same lock that takes the board: an old cancel cannot stop this
            // search, and one from a later submit is not wiped out.
            cancel_ = false;
        }
        const SolveResult result = solve(board, goal, options_);
        Verdict v = verdictOf(board, result);
        v.request = id;
        {
            std::lock_guard lock(mutex_);
            solving_ = 0;
            // If board 2 arrives while board 1 is being solved, id is 1 and submitted_ is 2, so
            // this result is dropped and the loop takes board 2.
            if (id == submitted_ && !result.cancelled) ready_ = v;
        }
        done_.notify_all();
        // The buffers belong to the calling thread, so they have to be released from here.
        releaseSearchBuffers();
    }
}

}  // namespace cs::pj
