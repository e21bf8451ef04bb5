/*
 * Moves level packs between JSON text, records and disk, and checks whether a record is sound.
 * Reading goes from loadLevelPack through parseLevelPack to the member helpers, which throw with
 * the place of the fault; writing goes from saveLevelPack through levelPackToJson. Parsing judges
 * shape only, so a link to node 99 in a ten-node level still loads. structuralProblems judges
 * meaning and lists its findings instead of throwing, so it must run before code that uses node
 * numbers as indices.
 */
#include "hexa/data/HexaLevelData.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/json/JsonBounds.h"

namespace cs::hexa {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

// Returns a reference into obj, so the parsed document must outlive the result. The object test
// comes first so that a wrong type is reported with its place in the pack.
const Json& member(const Json& obj, const char* key, const std::string& where) {
    if (!obj.is_object()) fail(where, "expected an object");
    auto it = obj.find(key);
    if (it == obj.end()) fail(where, std::string("missing \"") + key + "\"");
    return *it;
}

// The value is read as long long so that the range test runs before it is narrowed to int; both
// limits, -1000000 and 1000000, are accepted.
int intMember(const Json& obj, const char* key, const std::string& where) {
    const Json& v = member(obj, key, where);
    if (!v.is_number_integer()) fail(where, std::string("\"") + key + "\" must be an integer");
    const auto n = v.get<long long>();
    if (n < -1000000 || n > 1000000) fail(where, std::string("\"") + key + "\" is out of range");
    return static_cast<int>(n);
}

float floatMember(const Json& obj, const char* key, const std::string& where) {
    const Json& v = member(obj, key, where);
    if (!v.is_number()) fail(where, std::string("\"") + key + "\" must be a number");
    const double d = v.get<double>();
    // Written as a negated in-range test so that a NaN would fail too; 10000 itself is rejected.
    if (!(d > -10000.0 && d < 10000.0)) fail(where, std::string("\"") + key + "\" is out of range");
    return static_cast<float>(d);
}

std::string stringMember(const Json& obj, const char* key, const std::string& where) {
    const Json& v = member(obj, key, where);
    if (!v.is_string()) fail(where, std::string("\"") + key + "\" must be a string");
    return v.get<std::string>();
}

const Json& arrayMember(const Json& obj, const char* key, const std::string& where) {
    const Json& v = member(obj, key, where);
    if (!v.is_array()) fail(where, std::string("\"") + key + "\" must be an array");
    return v;
}

}  // namespace

// Stops at the first misfit with an exception, so a caller gets the whole pack or nothing. Node
// order is kept as it stands in the text, since links, vehicles and tutorial steps refer to nodes
// by index.
std::vector<LevelRecord> parseLevelPack(const std::string& text) {
    if (std::string why = checkJsonText(text, JsonBounds{}); !why.empty())
        fail("hexa level pack", "not valid JSON (" + why + ")");
    Json root;
    try {
        root = Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        fail("hexa level pack", std::string("not valid JSON (") + e.what() + ")");
    }
    const Json& levels = arrayMember(root, "levels", "hexa level pack");
    std::vector<LevelRecord> out;
    out.reserve(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Json& lj = levels[i];
        // Entries are counted from 1 but nodes and vehicles from 0, so a node number in a message
        // matches the index that links use.
        const std::string where = "level entry " + std::to_string(i + 1);
        LevelRecord rec;
        rec.level = intMember(lj, "level", where);
        // A missing optimum becomes -1, which counts as unknown when stars are given.
        rec.optimal = lj.contains("optimal") ? intMember(lj, "optimal", where) : -1;
        const Json& nodes = arrayMember(lj, "nodes", where);
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const std::string nw = where + ", node " + std::to_string(k);
            NodeRecord n;
            n.nodeID = stringMember(nodes[k], "nodeID", nw);
            n.x = floatMember(nodes[k], "x", nw);
            n.z = floatMember(nodes[k], "z", nw);
            const Json& links = arrayMember(nodes[k], "links", nw);
            for (const Json& l : links) {
                LinkRecord link;
                link.node = intMember(l, "node", nw + " link");
                link.roadLayer = intMember(l, "roadLayer", nw + " link");
                n.links.push_back(link);
            }
            rec.nodes.push_back(std::move(n));
        }
        const Json& vehicles = arrayMember(lj, "vehicles", where);
        for (std::size_t k = 0; k < vehicles.size(); ++k) {
            const std::string vw = where + ", vehicle " + std::to_string(k);
            VehicleRecord v;
            v.vehicleID = stringMember(vehicles[k], "vehicleID", vw);
            v.node = intMember(vehicles[k], "node", vw);
            v.color = vehicles[k].contains("color") ? stringMember(vehicles[k], "color", vw) : "#E85D5D";
            rec.vehicles.push_back(std::move(v));
        }
        if (lj.contains("tutorial")) {
            const Json& steps = arrayMember(lj, "tutorial", where);
            for (const Json& s : steps) {
                if (!s.is_number_integer()) fail(where, "tutorial steps must be node indices");
                rec.tutorial.push_back(static_cast<int>(s.get<long long>()));
            }
        }
        out.push_back(std::move(rec));
    }
    return out;
}

std::vector<LevelRecord> loadLevelPack(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code form makes a missing path answer false instead of throwing, so it gets the
    // message below; a directory is turned away here too.
    if (!std::filesystem::is_regular_file(file, ec))
        throw std::runtime_error(file.string() + ": not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    // parseLevelPack knows only the text, so the file name is put in front of its message here.
    try {
        return parseLevelPack(ss.str());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

// The ordered JSON type keeps members in the order they are added, so equal records give equal
// text. optimal is written even when it is -1, while an empty tutorial is left out and reads back
// as empty.
std::string levelPackToJson(const std::vector<LevelRecord>& levels) {
    Json root;
    root["format"] = 1;
    Json arr = Json::array();
    for (const LevelRecord& rec : levels) {
        Json lj;
        lj["level"] = rec.level;
        lj["optimal"] = rec.optimal;
        Json nodes = Json::array();
        for (const NodeRecord& n : rec.nodes) {
            Json links = Json::array();
            for (const LinkRecord& l : n.links)
                links.push_back({{"node", l.node}, {"roadLayer", l.roadLayer}});
            // Positions are authored on a 0.001 grid; rounding keeps the file stable across runs.
            auto r3 = [](float v) {
                // A stored 0.1f widens to about 0.100000001; times 1000 and rounded it is 100,
                // which is written as 0.1.
                return static_cast<double>(std::lround(static_cast<double>(v) * 1000.0)) / 1000.0;
            };
            nodes.push_back({{"nodeID", n.nodeID}, {"x", r3(n.x)}, {"z", r3(n.z)}, {"links", links}});
        }
        lj["nodes"] = nodes;
        Json vehicles = Json::array();
        for (const VehicleRecord& v : rec.vehicles)
            vehicles.push_back({{"vehicleID", v.vehicleID}, {"node", v.node}, {"color", v.color}});
        lj["vehicles"] = vehicles;
        if (!rec.tutorial.empty()) lj["tutorial"] = rec.tutorial;
        arr.push_back(std::move(lj));
    }
    root["levels"] = arr;
    return root.dump(1) + "\n";
}

// The text goes to a neighbouring .tmp file that is then renamed over the pack, so a failure to
// open it throws while the old pack is still whole.
void saveLevelPack(const std::filesystem::path& file, const std::vector<LevelRecord>& levels) {
    const std::string text = levelPackToJson(levels);
    const std::filesystem::path tmp = file.string() + ".tmp";
    {
        // The enclosing block ends before the rename so that the stream is closed first.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(file.string() + ": cannot be written");
        out << text;
        if (!out) throw std::runtime_error(file.string() + ": cannot be written");
    }
    std::filesystem::rename(tmp, file);
}

// Goes through roads, vehicles, goals and tutorial steps in turn, and carries on after a finding
// so that one call reports as much as it can. The vehicle pass must precede the goal pass, which
// looks names up in ids.
std::vector<std::string> structuralProblems(const LevelRecord& level) {
    std::vector<std::string> out;
    const int n = static_cast<int>(level.nodes.size());
    if (n < 2) out.push_back("needs at least 2 nodes, has " + std::to_string(n));
    if (n > kMaxNodes)
        out.push_back("has " + std::to_string(n) + " nodes, at most " + std::to_string(kMaxNodes));
    for (int i = 0; i < n; ++i) {
        std::set<int> seen;
        for (const LinkRecord& l : level.nodes[static_cast<std::size_t>(i)].links) {
            const std::string at = "node " + std::to_string(i) + ": ";
            if (l.node < 0 || l.node >= n) {
                out.push_back(at + "link to node " + std::to_string(l.node) + " which does not exist");
                // The remaining tests use the number as an index, so they are skipped.
                continue;
            }
            if (l.node == i) out.push_back(at + "link to itself");
            if (!seen.insert(l.node).second)
                out.push_back(at + "two links to node " + std::to_string(l.node));
            bool back = false;
            // A road needs a link at both ends: if node 0 lists node 1 but node 1 does not list
            // node 0, the road is reported under node 0.
            for (const LinkRecord& r : level.nodes[static_cast<std::size_t>(l.node)].links)
                back = back || r.node == i;
            if (!back && l.node != i)
                out.push_back(at + "road to node " + std::to_string(l.node) + " has no link back");
        }
    }
    std::map<std::string, int> ids;
    std::vector<int> occupant(static_cast<std::size_t>(std::max(n, 0)), -1);
    for (std::size_t k = 0; k < level.vehicles.size(); ++k) {
        const VehicleRecord& v = level.vehicles[k];
        const std::string at = "vehicle " + std::to_string(k) + " (\"" + v.vehicleID + "\"): ";
        // A vehicle called "empty" could not be told from the mark of a node that must end up
        // empty.
        if (v.vehicleID.empty() || v.vehicleID == kEmptyID) out.push_back(at + "is not a usable vehicleID");
        if (!ids.emplace(v.vehicleID, static_cast<int>(k)).second) out.push_back(at + "duplicate vehicleID");
        float r, g, b;
        if (!parseHexColor(v.color, r, g, b)) out.push_back(at + "colour \"" + v.color + "\" is not #RRGGBB");
        if (v.node < 0 || v.node >= n) {
            out.push_back(at + "starts on node " + std::to_string(v.node) + " which does not exist");
            continue;
        }
        // A free node holds -1, so vehicle index 0 counts as a holder.
        if (occupant[static_cast<std::size_t>(v.node)] >= 0)
            out.push_back(at + "starts on node " + std::to_string(v.node) + ", which another vehicle holds");
        occupant[static_cast<std::size_t>(v.node)] = static_cast<int>(k);
    }
    // Goals: every named node names one vehicle, every vehicle has exactly one node.
    std::map<std::string, int> goalCount;
    int emptyNodes = 0;
    for (int i = 0; i < n; ++i) {
        const std::string& id = level.nodes[static_cast<std::size_t>(i)].nodeID;
        if (id == kEmptyID) {
            ++emptyNodes;
            continue;
        }
        if (!ids.count(id))
            out.push_back("node " + std::to_string(i) + ": nodeID \"" + id + "\" names no vehicle");
        ++goalCount[id];
    }
    // ids holds each name once; a vehicle without a goal counts 0 and one with two goals counts 2,
    // and both are reported.
    for (const auto& [id, k] : ids) {
        const int c = goalCount.count(id) ? goalCount[id] : 0;
        if (c != 1)
            out.push_back("vehicle \"" + id + "\": " + std::to_string(c) + " goal nodes, needs exactly 1");
    }
    // Five nodes and three vehicles need exactly two empty goals.
    if (n > 0 && emptyNodes != n - static_cast<int>(level.vehicles.size()))
        out.push_back(std::to_string(emptyNodes) + " \"empty\" goal nodes for " + std::to_string(n) +
                      " nodes and " + std::to_string(level.vehicles.size()) + " vehicles");
    // Four nodes with four vehicles pass the count above with zero empty goals, yet no car could
    // ever move.
    if (emptyNodes < 1 && n > 0) out.push_back("no empty node: nothing can move");
    for (std::size_t s = 0; s < level.tutorial.size(); ++s)
        if (level.tutorial[s] < 0 || level.tutorial[s] >= n)
            out.push_back("tutorial step " + std::to_string(s + 1) + " names node " +
                          std::to_string(level.tutorial[s]) + " which does not exist");
    return out;
}

// Accepts hex letters of either case and writes the channels only on success. "#E85D5D" gives 232,
// 93 and 93, so about 0.91, 0.36 and 0.36.
bool parseHexColor(const std::string& text, float& r, float& g, float& b) {
    if (text.size() != 7 || text[0] != '#') return false;
    unsigned v = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        // Each digit shifts the earlier ones up four bits; six digits fill 24 bits, with red on
        // top.
        v = v * 16 + d;
    }
    r = static_cast<float>((v >> 16) & 0xFF) / 255.0f;
    g = static_cast<float>((v >> 8) & 0xFF) / 255.0f;
    b = static_cast<float>(v & 0xFF) / 255.0f;
    return true;
}

}  // namespace cs::hexa
