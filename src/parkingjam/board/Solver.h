// Optimal solving of parking-jam boards: fewest swipes to get every vehicle out, or to get the
// car-out vehicle out. Used by the level tool to prove and grade boards and by the autoplayer to
// plan; knows nothing of the engine.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "parkingjam/board/Board.h"

namespace cs::pj {

struct SolveOptions {
    // Stop and report `limitReached` once this many distinct states are stored.
    std::uint64_t maxStates = 4'000'000;
    // Looked at every thousand or so expansions; once true the search stops as `cancelled`.
    const std::atomic<bool>* cancel = nullptr;
};

struct SolveResult {
    bool solved = false;
    bool limitReached = false;  // neither solved nor proven unsolvable
    bool cancelled = false;     // stopped by SolveOptions::cancel (limitReached is set too)
    int moves = -1;             // optimal swipe count when solved
    std::vector<Move> plan;     // one optimal sequence, applicable with applyMove
    std::uint64_t expanded = 0;  // states whose successors were generated
    std::uint64_t stored = 0;    // distinct states seen
};

// Breadth of the search is in swipes: every slide or exit costs one, whatever its length.
SolveResult solve(const Board& board, Goal goal, const SolveOptions& options = {});

// Hands back the search buffers this thread keeps between solves; for callers that solve in bursts
// (one board of the autoplayer) and should not hold the largest search's memory in between.
void releaseSearchBuffers();

// Rounds of "every vehicle that can leave, leaves". Leaving never takes a lane from anyone, so a
// board that peels to empty needs exactly one swipe per vehicle.
struct PeelResult {
    bool cleared = false;
    int rounds = 0;
    int freeAtStart = 0;
    std::vector<Move> order;
};
PeelResult greedyPeel(const Board& board);

}  // namespace cs::pj
