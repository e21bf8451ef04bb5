// The level funnel from the game's local analytics logs: per level, how many starts, wins and fails
// were recorded and which share of the players seen in the logs reached it (started it at least
// once). Reads both local analytics services' lines; anything else in the files is ignored.
#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cs::levels {

struct FunnelLevel {
    int level = 0;
    int starts = 0, wins = 0, fails = 0;
    std::set<std::string> players;  // who started it
    double reached = 0.0;           // share of all players, 0..1
};

struct Funnel {
    std::string prefix;
    std::map<int, FunnelLevel> levels;
    std::set<std::string> players;
    int linesRead = 0, linesSkipped = 0;
    // The level after which the share of players falls most (the level players give up on); 0: none.
    int steepestDrop() const;
};

// prefix: the progression name before the level number, "pj_level_" for the parking-jam levels.
Funnel readFunnel(const std::vector<std::filesystem::path>& files, const std::string& prefix = "pj_level_");
std::string funnelText(const Funnel& f);
// Bars of starts (grey), wins (green) and fails (red) per level on the left axis, the share of players
// who reached each level as a blue line on the right axis. Throws when the file cannot be written.
void writeFunnelPlot(const Funnel& f, const std::filesystem::path& png);

}  // namespace cs::levels
