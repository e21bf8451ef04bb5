// The exact solver on a thread of its own, for screens that must not wait for it (the board
// editor, a pasted code): the newest board handed in is the one that gets solved, an older search
// still running is told to stop, and the verdict is picked up by polling. A verdict that proves a
// board hopeless names a vehicle that cannot get out and what holds it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "parkingjam/board/Board.h"
#include "parkingjam/board/Solver.h"

namespace cs::pj {

// What stands in a vehicle's way on one side: nothing (the edge is open), a hurdle, water, or
// another vehicle (its index).
struct Obstacle {
    enum class Kind : std::uint8_t { Open, Hurdle, Water, Vehicle } kind = Kind::Open;
    int vehicle = -1;
};

struct Verdict {
    enum class Kind : std::uint8_t { Solvable, NoWayOut, Unknown } kind = Kind::Unknown;
    std::uint64_t request = 0;
    int moves = -1;         // Solvable: the optimum
    int stuckVehicle = -1;  // NoWayOut: a vehicle that can never leave
    Obstacle ahead, behind;  // NoWayOut: the first thing in its lane forwards and backwards
    bool blockedForGood = false;  // hurdles or water hold it both ways: no move of others helps
};

// The verdict of a finished search, explained.
Verdict verdictOf(const Board& board, const SolveResult& result);

class SolverWorker {
public:
    explicit SolverWorker(SolveOptions options = {});
    ~SolverWorker();
    SolverWorker(const SolverWorker&) = delete;
    SolverWorker& operator=(const SolverWorker&) = delete;

    // Hands over a board; the number names its verdict. Replaces a board still waiting.
    std::uint64_t submit(Board board, Goal goal);
    // The verdict of the newest board once it is ready (once); never waits.
    std::optional<Verdict> poll();
    // Until the newest board's verdict is ready; for tools and tests. wait() takes it, waitReady()
    // leaves it for the next poll().
    Verdict wait();
    void waitReady();
    bool busy() const;

private:
    void run();

    SolveOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::optional<Board> pending_;
    Goal pendingGoal_ = Goal::AllOut;
    std::uint64_t submitted_ = 0;
    std::uint64_t solving_ = 0;
    std::optional<Verdict> ready_;
    std::atomic<bool> cancel_{false};
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace cs::pj
