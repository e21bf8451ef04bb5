// Generation of the parking-jam level pack: a per-level plan (board, vehicle count, repositioning
// slides, hurdles, water, pedestrians, trains, boss budget) that draws the difficulty curve, and a
// builder that fills boards to the plan with the solver as the judge. Same seed, same bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "parkingjam/board/Solver.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs::levels {

struct LevelPlan {
    int record = 0;  // 0..319
    int level = 1;   // regular level 1..300, or challenge level 1..20
    bool challenge = false;
    int patch = 0;
    int envNum = 0;
    int vehicles = 3;
    int slides = 0;  // repositioning slides wanted on top of one swipe per vehicle
    int hurdles = 0;
    int water = 0;
    bool allSides = false;
    bool boss = false;
    std::vector<int> pedestrianKinds;  // one entry per pedestrian: its template
    bool pedestrianLane = false;       // walk a kept-free row across the board, not the margin
    bool train = false;
    int carOutTemplate = -1;
    int minCarOutMoves = 0;  // no challenge board may take fewer
    int carOutMoves = 0;     // the optimum the challenge board is built for: rises with the level
};

// Boss levels get optimal + this many moves; the allowance shrinks from 8 to 2 over the pack.
int bossSlack(int level);

// The hurdle and vehicle template lists the plan draws from, found by tag, kind and size.
LevelPlan planLevel(int record, const Templates& templates);

struct GeneratedLevel {
    LevelData data;
    int optimal = 0;
    int peelRounds = 0;
};

GeneratedLevel generateLevel(const LevelPlan& plan, const Templates& templates, std::uint64_t seed);
std::vector<LevelData> generatePack(const Templates& templates, std::uint64_t seed);

}  // namespace cs::levels
