// The hexa level pack: generated on a honeycomb lattice (roads are lattice edges, so they never
// cross), each level's start reached by random taps from its goal and then proven solvable
// forwards with the solver, along a planned curve of optimal tap counts; the proof, the figures and
// the plot of that curve; and the `curbside-levels hexa ...` commands built on them.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hexa/data/HexaLevelData.h"

namespace cs::levels::hexa {

inline constexpr int kHexaLevelCount = 60;

// Every seventh level from 7 to 49 is a smaller board with fewer taps: a breather in the climb.
bool reliefLevel(int level);
// The optimal tap count planned for level n (1-based): 2-4 at first, 25 and more on the last ten,
// with relief levels between and the most on the last level.
int plannedTaps(int level);
// Most taps a level's optimum may need beyond plannedTaps.
int tapSlack(int level);
// Largest difference in optimal taps between two neighbouring levels when neither is a relief level.
inline constexpr int kMaxNeighbourJump = 4;

std::vector<cs::hexa::LevelRecord> generateHexaPack(std::uint64_t seed);

struct HexaSummary {
    int level = 0;
    bool valid = false;
    int nodes = 0;
    int roads = 0;
    int vehicles = 0;
    int empties = 0;
    int optimal = -1;   // proven now
    int recorded = -1;  // what the pack says
    int misplaced = 0;  // vehicles not on their own node at the start
    int detours = -1;   // taps beyond the sum of road distances home: cars that must give way
    std::uint64_t expanded = 0;
};

struct HexaReport {
    std::vector<HexaSummary> levels;
    std::vector<std::string> problems;  // "level N: ..."
    double solveSeconds = 0.0;
    bool ok() const { return problems.empty(); }
};

HexaReport validateHexaPack(const std::vector<cs::hexa::LevelRecord>& levels);
// What the generator promises beyond solvability, checked on a proven pack: every spot keeps two
// roads, the optima stay on the planned curve, no neighbour jump beyond kMaxNeighbourJump outside
// the relief levels, and the last level needs more taps than any other of the last ten.
std::vector<std::string> curveProblems(const std::vector<cs::hexa::LevelRecord>& levels,
                                       const HexaReport& rep);
std::string hexaStatsText(const HexaReport& rep);
// Optimal taps per level (bars), vehicles (dots); relief levels in green. Throws when the file
// cannot be written.
void writeHexaPlot(const HexaReport& rep, const std::filesystem::path& png);

// The commands; each returns the process exit code and prints to stdout / stderr.
int hexaGenerateCommand(std::uint64_t seed, const std::string& out);
int hexaValidateCommand(const std::string& pack);
int hexaSolveCommand(const std::string& pack, int level);
int hexaStatsCommand(const std::string& pack);
int hexaPlotCommand(const std::string& pack, const std::string& png);

}  // namespace cs::levels::hexa
