// The hexa puzzle as a search problem. A tap is deterministic: the tapped node's vehicle drives to
// the first empty neighbour in the node's priority order, so a level is a graph over arrangements
// (which vehicle stands on which node). Moves are not reversible in general, so solvability is only
// ever proven forwards from the start, by A* with the sum of the vehicles' road distances to their
// goal nodes (one tap moves one vehicle one road, so it never overestimates).
#pragma once
#include <cstdint>
#include <vector>

#include "hexa/data/HexaLevelData.h"

namespace cs::hexa {

// Per node: the index of the vehicle standing there, or -1.
using Arrangement = std::vector<int>;

struct Graph {
    int nodes = 0;
    int vehicles = 0;
    std::vector<std::vector<int>> links;  // per node, neighbours in priority order
    std::vector<int> goalOf;              // per vehicle, its goal node
    std::vector<int> wantedAt;            // per node, the vehicle that must end there, or -1
    std::vector<std::vector<int>> dist;   // road distances; large for unconnected pairs
};

inline constexpr int kUnreachable = 1000;

// The record must have no structural problems.
Graph makeGraph(const LevelRecord& level);
Arrangement startArrangement(const LevelRecord& level);

// Where a tap on `node` sends its vehicle, or -1 (no vehicle, or no empty neighbour).
int tapTarget(const Graph& g, const Arrangement& a, int node);
// Applies a tap; false when it moves nothing.
bool applyTap(const Graph& g, Arrangement& a, int node);
bool isGoal(const Graph& g, const Arrangement& a);
// Sum of road distances of every vehicle to its goal node.
int heuristic(const Graph& g, const Arrangement& a);

struct SolveResult {
    bool solved = false;
    bool limitReached = false;  // gave up: neither proven solvable nor unsolvable
    int taps = -1;
    std::vector<int> plan;  // nodes to tap, in order
    std::uint64_t expanded = 0;
};

SolveResult solve(const Graph& g, const Arrangement& start, std::uint64_t maxExpanded = 3'000'000);

}  // namespace cs::hexa
