// Proof of a level pack: every record well-formed, on the grid, consistent in its flags, solvable,
// with boss budgets no smaller than the optimum. Also gathers the per-level figures that the
// stats and plot commands show.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "parkingjam/data/Templates.h"

namespace cs::levels {

struct LevelSummary {
    int record = 0;
    int level = 0;  // regular 1..300 or challenge 1..20
    bool challenge = false;
    bool valid = false;
    int vehicles = 0;
    int hurdles = 0;  // on the board, water included
    int water = 0;
    int pedestrians = 0;
    bool train = false;
    bool boss = false;
    bool allSides = false;
    int totalMoves = 0;
    int optimal = -1;
    int peelRounds = 0;
    int freeAtStart = 0;
    std::uint64_t expanded = 0;
    int patch = 0;
    int envNum = 0;
};

struct Problem {
    int record = -1;  // -1: the pack as a whole
    std::string message;
};

struct ValidationReport {
    std::vector<LevelSummary> levels;
    std::vector<Problem> problems;
    double solveSeconds = 0.0;
    std::uint64_t expanded = 0;
    bool ok() const { return problems.empty(); }
};

// "record 12 (level 13)" or "record 305 (challenge 6)".
std::string recordName(int record);

ValidationReport validatePackText(const std::string& text, const Templates& templates);
// Reads templates.json from the folder the pack is in.
ValidationReport validatePackFile(const std::filesystem::path& pack);

}  // namespace cs::levels
