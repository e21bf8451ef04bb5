// Hexa-parking level records: the road graph (nodes with their positions, goal IDs and links in
// priority order), the vehicles and where they start, and the tutorial's taps. No engine here, so
// the level tool, the tests and the game read the same pack the same way.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace cs::hexa {

// The nodeID of a node that must end up empty.
inline constexpr const char* kEmptyID = "empty";
// An arrangement packs five bits per node into 128 bits, so a graph holds at most this many.
inline constexpr int kMaxNodes = 25;

struct LinkRecord {
    int node = -1;      // index of the neighbour in the level's node list
    int roadLayer = 0;  // drawing order of the road; a vehicle driving it is drawn with it
    bool operator==(const LinkRecord&) const = default;
};

struct NodeRecord {
    std::string nodeID;  // the vehicleID this node must finally hold, or "empty"
    float x = 0.0f;      // ground-plane position, world units
    float z = 0.0f;
    std::vector<LinkRecord> links;  // roads leaving this node, first choice first
    bool operator==(const NodeRecord&) const = default;
};

struct VehicleRecord {
    std::string vehicleID;
    int node = -1;      // start node
    std::string color;  // "#RRGGBB": body and goal-spot colour
    bool operator==(const VehicleRecord&) const = default;
};

struct LevelRecord {
    int level = 0;  // 1-based
    std::vector<NodeRecord> nodes;
    std::vector<VehicleRecord> vehicles;
    std::vector<int> tutorial;  // nodes to tap, one per tutorial step (level 1)
    int optimal = -1;           // fewest taps, as the solver proved it when the pack was written
    bool operator==(const LevelRecord&) const = default;
};

// Throws std::runtime_error naming the level and member when the text is not a pack of this
// shape (not JSON, a missing member, a wrong type). Meaning is checked by structuralProblems.
std::vector<LevelRecord> parseLevelPack(const std::string& text);
std::vector<LevelRecord> loadLevelPack(const std::filesystem::path& file);
std::string levelPackToJson(const std::vector<LevelRecord>& levels);
void saveLevelPack(const std::filesystem::path& file, const std::vector<LevelRecord>& levels);

// Everything that makes a record unplayable short of solving it: dangling or self links, a road
// with only one end, duplicate vehicleIDs, a vehicle whose node is missing or taken, goal nodes
// that do not match the vehicles one to one, a bad tutorial step. Empty when the record is sound.
std::vector<std::string> structuralProblems(const LevelRecord& level);

// Parses "#RRGGBB" into 0..1 channels; false when malformed.
bool parseHexColor(const std::string& text, float& r, float& g, float& b);

}  // namespace cs::hexa
