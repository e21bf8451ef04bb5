// JSON form of the parking-jam records and the level-pack file.
#include "parkingjam/data/LevelData.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/json/JsonBounds.h"

namespace cs {
namespace {

using Json = nlohmann::ordered_json;

// Errors gain context as they pass outward, because the callers below catch std::runtime_error and
// rethrow with their own prefix. A text in the x of the second vehicle of record 3 ends as "record
// 3: member 'vehiclePOSArr': entry 1: member 'x': expected a number". An exception of an unrelated
// type would slip past those handlers and lose the prefixes.
[[noreturn]] void fail(const std::string& member, const std::string& what) {
    throw std::runtime_error("member '" + member + "': " + what);
}

// The reference points into j, so j must outlive its use. A member that holds null counts as
// present and is turned down later by the caller's type test.
const Json& member(const Json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end()) fail(name, "missing");
    return *it;
}

// Unknown members are refused so that a misspelt field name cannot silently fall back to its
// fresh value.
void refuseUnknown(const Json& j, std::initializer_list<const char*> known, const char* what) {
    // j must already be known to be an object, since key() throws on array elements; the callers
    // test that first. An empty object passes here, and the member reads that follow report what
    // is missing.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) fail(it.key(), std::string("not a field of ") + what);
    }
}

bool readBool(const Json& j, const char* name) {
    const Json& v = member(j, name);
    if (!v.is_boolean()) fail(name, "expected true or false");
    return v.get<bool>();
}

std::int32_t readInt(const Json& j, const char* name) {
    const Json& v = member(j, name);
    // True for signed and unsigned storage alike, but 5.0 is stored as a floating-point number and
    // is refused.
    if (!v.is_number_integer()) fail(name, "expected an integer");
    // The parser stores non-negative integers as unsigned 64-bit. This test has to come before the
    // signed read: 18446744073709551615 would turn into -1 there and pass the range test below.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX))
        fail(name, "integer out of range");
    const auto n = v.get<std::int64_t>();
    // Catches what the unsigned test leaves: numbers below INT32_MIN, and values stored as signed
    // because code rather than the parser made them.
    if (n < INT32_MIN || n > INT32_MAX) fail(name, "integer out of range");
    return static_cast<std::int32_t>(n);
}

std::string readString(const Json& j, const char* name) {
    const Json& v = member(j, name);
    if (!v.is_string()) fail(name, "expected a string");
    return v.get<std::string>();
}

// vec3FromJson knows only the coordinate at fault, so the catch adds which vector it belongs to.
glm::vec3 readVec(const Json& j, const char* name) {
    try {
        return vec3FromJson(member(j, name));
    } catch (const std::runtime_error& e) {
        fail(name, e.what());
    }
}

std::vector<std::int32_t> readIntArray(const Json& j, const char* name) {
    const Json& v = member(j, name);
    if (!v.is_array()) fail(name, "expected an array");
    std::vector<std::int32_t> out;
    for (const Json& e : v) {
        if (!e.is_number_integer()) fail(name, "expected integers");
        // The conditional binds looser than ||, so both signed comparisons belong to its last
        // branch. Unsigned values need only the upper limit, and are compared before any
        // conversion to signed.
        if (e.is_number_unsigned() ? e.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)
                                   : e.get<std::int64_t>() < INT32_MIN || e.get<std::int64_t>() > INT32_MAX)
            fail(name, "integer out of range");
        out.push_back(static_cast<std::int32_t>(e.get<std::int64_t>()));
    }
    return out;
}

// An empty array is valid and gives an empty list. The first bad entry ends the read, and its
// zero-based position goes into the message.
std::vector<glm::vec3> readVecArray(const Json& j, const char* name) {
    const Json& v = member(j, name);
    if (!v.is_array()) fail(name, "expected an array");
    std::vector<glm::vec3> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        try {
            out.push_back(vec3FromJson(v[i]));
        } catch (const std::runtime_error& e) {
            fail(name, "entry " + std::to_string(i) + ": " + e.what());
        }
    }
    return out;
}

// Takes the value itself instead of the enclosing record, unlike the readers above, so that
// levelInfoFromJson can look the member up first and skip the call when it is absent.
std::vector<WaypointInfo> readRoutes(const Json& v, const char* name) {
    if (!v.is_array()) fail(name, "expected an array");
    std::vector<WaypointInfo> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        try {
            out.push_back(waypointInfoFromJson(v[i]));
        } catch (const std::runtime_error& e) {
            fail(name, "entry " + std::to_string(i) + ": " + e.what());
        }
    }
    return out;
}

}  // namespace

// glm's types live outside this namespace, so conversions are called by name rather than found by
// argument-dependent lookup.
namespace {

template <class T>
Json array(const std::vector<T>& v) {
    // A fresh Json is null, so starting from an explicit array makes an empty list come out as [],
    // which the array readers accept; they would refuse null.
    Json a = Json::array();
    for (const T& e : v) {
        Json item;
        to_json(item, e);
        a.push_back(std::move(item));
    }
    return a;
}

}  // namespace

// The library takes a list made up of name and value pairs as an object. Floats are widened to
// double, so 0.1f is written as 0.10000000149011612 and narrows back to the same float on reading.
void to_json(Json& j, const glm::vec3& v) { j = Json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }

void to_json(Json& j, const WaypointInfo& w) {
    j = Json::object();
    j["waypointsCount"] = w.waypointsCount;
    j["waypointPOSArr"] = array(w.waypointPOSArr);
    j["waypointROTArr"] = array(w.waypointROTArr);
}

namespace {
// LevelData and LevelInfo share these ten per-object collections (names, order and types); only
// their routes differ, so each writes and reads that member itself.
template <class Record>
void writeObjectArrays(Json& j, const Record& d) {
    // ordered_json keeps members in insertion order, so the order of these statements is the order
    // in the saved text; moving one would change every record of a pack. Integer lists use the
    // library's own conversion, while vectors go through array() to reach the to_json above.
    j["vehiclePrefabIndexArr"] = d.vehiclePrefabIndexArr;
    j["vehiclePOSArr"] = array(d.vehiclePOSArr);
    j["vehicleROTArr"] = array(d.vehicleROTArr);
    j["hurdlePrefabIndexArr"] = d.hurdlePrefabIndexArr;
    j["hurdlePOSArr"] = array(d.hurdlePOSArr);
    j["hurdleROTArr"] = array(d.hurdleROTArr);
    j["hurdleSCLArr"] = array(d.hurdleSCLArr);
    j["characterPrefabIndexArr"] = d.characterPrefabIndexArr;
    j["characterPOSArr"] = array(d.characterPOSArr);
    j["characterROTArr"] = array(d.characterROTArr);
}
}  // namespace

void to_json(Json& j, const LevelData& d) {
    j = Json::object();
    j["dataAlreadyStored"] = d.dataAlreadyStored;
    j["gridSize"] = d.gridSize;
    j["envPatchIndex"] = d.envPatchIndex;
    j["envNum"] = d.envNum;
    j["hasCharactersInIt"] = d.hasCharactersInIt;
    j["isCarOutLevel"] = d.isCarOutLevel;
    j["isAllSidesLevel"] = d.isAllSidesLevel;
    j["isWaterLevel"] = d.isWaterLevel;
    j["isBossLevel"] = d.isBossLevel;
    j["totalMoves"] = d.totalMoves;
    // Indexing inserts a null member and returns a reference that to_json fills in place. The
    // reference must be used at once, because ordered_json keeps its members in a vector and the
    // next insertion may move them.
    to_json(j["CameraPosition"], d.CameraPosition);
    to_json(j["CameraRotation"], d.CameraRotation);
    writeObjectArrays(j, d);
    j["characterWPArr"] = array(d.characterWPArr);
}

void to_json(Json& j, const LevelInfo& d) {
    j = Json::object();
    writeObjectArrays(j, d);
    // An unset optional leaves the member out, while a set but empty list is written as [].
    // levelInfoFromJson keeps the two apart, so a record compares equal after a round trip.
    if (d.characterWPArr) j["characterWPArr"] = array(*d.characterWPArr);
}

// Also used by the template reader in Templates.cpp. All three coordinates are required, and whole
// numbers such as 3 are accepted as well as 3.0.
glm::vec3 vec3FromJson(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("expected an object {\"x\",\"y\",\"z\"}");
    refuseUnknown(j, {"x", "y", "z"}, "a vector");
    glm::vec3 v;
    const char* names[3] = {"x", "y", "z"};
    for (int k = 0; k < 3; ++k) {
        const Json& c = member(j, names[k]);
        if (!c.is_number()) fail(names[k], "expected a number");
        // Converting a double beyond float's range is undefined: refuse it instead.
        const double d = c.get<double>();
        // Written as a negated <= so that NaN, which fails every comparison, is refused too. 1e39
        // is a valid double but lies above float's limit of about 3.4e38, so it stops here.
        if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
            fail(names[k], "number out of range");
        v[k] = static_cast<float>(d);
    }
    return v;
}

WaypointInfo waypointInfoFromJson(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("expected a WaypointInfo object");
    refuseUnknown(j, {"waypointsCount", "waypointPOSArr", "waypointROTArr"}, "WaypointInfo");
    WaypointInfo w;
    w.waypointsCount = readInt(j, "waypointsCount");
    w.waypointPOSArr = readVecArray(j, "waypointPOSArr");
    w.waypointROTArr = readVecArray(j, "waypointROTArr");
    return w;
}

namespace {
template <class Record>
void readObjectArrays(const Json& j, Record& d) {
    // The order of the reads only decides which bad member is reported first. The names must match
    // those in writeObjectArrays and in the known-field lists of both callers.
    d.vehiclePrefabIndexArr = readIntArray(j, "vehiclePrefabIndexArr");
    d.vehiclePOSArr = readVecArray(j, "vehiclePOSArr");
    d.vehicleROTArr = readVecArray(j, "vehicleROTArr");
    d.hurdlePrefabIndexArr = readIntArray(j, "hurdlePrefabIndexArr");
    d.hurdlePOSArr = readVecArray(j, "hurdlePOSArr");
    d.hurdleROTArr = readVecArray(j, "hurdleROTArr");
    d.hurdleSCLArr = readVecArray(j, "hurdleSCLArr");
    d.characterPrefabIndexArr = readIntArray(j, "characterPrefabIndexArr");
    d.characterPOSArr = readVecArray(j, "characterPOSArr");
    d.characterROTArr = readVecArray(j, "characterROTArr");
}
}  // namespace

namespace {
// "colsxrows", each 2 to 30 cells: anything else is not a board this game can lay out. Unset (a
// record made in code) is left alone: nothing lays a board out from this text.
void checkGridSize(const std::string& g) {
    if (g.empty()) return;
    // Splits at the first 'x', so "8x10" gives "8" and "10". A second 'x' ends up in the row part
    // and is refused there as a non-digit or as too long.
    const size_t x = g.find('x');
    auto cells = [](const std::string& part) {
        // The two-character limit keeps std::stoi from overflowing, and the digit test below rules
        // out signs and spaces, which stoi would take. A leading zero is allowed: "08" is 8.
        if (part.empty() || part.size() > 2) return -1;
        for (char ch : part)
            if (ch < '0' || ch > '9') return -1;
        return std::stoi(part);
    };
    // The npos test is needed because npos + 1 wraps to 0: without it, "12" would be read as both
    // parts and accepted as a 12 by 12 board.
    const int cols = x == std::string::npos ? -1 : cells(g.substr(0, x));
    const int rows = x == std::string::npos ? -1 : cells(g.substr(x + 1));
    // The -1 that marks an unreadable part falls below 2, so one test covers bad text and bad
    // size.
    if (cols < 2 || cols > 30 || rows < 2 || rows > 30)
        throw std::runtime_error("\"gridSize\" \"" + g + "\" is not columns x rows of 2 to 30 cells");
}
}  // namespace

LevelData levelDataFromJson(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("expected a LevelData object");
    // Runs before the reads, so a misspelt "totalMove" is reported as not a field instead of as a
    // missing "totalMoves". A new field has to be added to this list, to the reads below and to
    // to_json, or saved packs will not load again.
    refuseUnknown(j,
                  {"dataAlreadyStored", "gridSize", "envPatchIndex", "envNum", "hasCharactersInIt",
                   "isCarOutLevel", "isAllSidesLevel", "isWaterLevel", "isBossLevel", "totalMoves",
                   "CameraPosition", "CameraRotation", "vehiclePrefabIndexArr", "vehiclePOSArr",
                   "vehicleROTArr", "hurdlePrefabIndexArr", "hurdlePOSArr", "hurdleROTArr", "hurdleSCLArr",
                   "characterPrefabIndexArr", "characterPOSArr", "characterROTArr", "characterWPArr"},
                  "LevelData");
    LevelData d;
    d.dataAlreadyStored = readBool(j, "dataAlreadyStored");
    d.gridSize = readString(j, "gridSize");
    checkGridSize(d.gridSize);
    d.envPatchIndex = readInt(j, "envPatchIndex");
    d.envNum = readInt(j, "envNum");
    d.hasCharactersInIt = readBool(j, "hasCharactersInIt");
    d.isCarOutLevel = readBool(j, "isCarOutLevel");
    d.isAllSidesLevel = readBool(j, "isAllSidesLevel");
    d.isWaterLevel = readBool(j, "isWaterLevel");
    d.isBossLevel = readBool(j, "isBossLevel");
    d.totalMoves = readInt(j, "totalMoves");
    d.CameraPosition = readVec(j, "CameraPosition");
    d.CameraRotation = readVec(j, "CameraRotation");
    readObjectArrays(j, d);
    d.characterWPArr = readRoutes(member(j, "characterWPArr"), "characterWPArr");
    return d;
}

LevelInfo levelInfoFromJson(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("expected a LevelInfo object");
    refuseUnknown(j,
                  {"vehiclePrefabIndexArr", "vehiclePOSArr", "vehicleROTArr", "hurdlePrefabIndexArr",
                   "hurdlePOSArr", "hurdleROTArr", "hurdleSCLArr", "characterPrefabIndexArr", "characterPOSArr",
                   "characterROTArr", "characterWPArr"},
                  "LevelInfo");
    LevelInfo d;
    readObjectArrays(j, d);
    // The one member that may be absent. If it is present it must be an array; null is refused and
    // does not count as absent.
    if (auto it = j.find("characterWPArr"); it != j.end()) d.characterWPArr = readRoutes(*it, "characterWPArr");
    return d;
}

std::string levelPackToText(const std::vector<LevelData>& levels) {
    std::string out = "[\n";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Parentheses matter here: with braces the library would build a one-element array around
        // the record.
        const Json record(levels[i]);
        out += "  {\n";
        std::size_t k = 0;
        for (auto it = record.begin(); it != record.end(); ++it, ++k) {
            // dump() without an indent keeps each value on one line, however long its arrays are.
            // The key is dumped as a JSON string to get its quotes and escapes.
            out += "    " + Json(it.key()).dump() + ": " + it.value().dump();
            // JSON allows no comma after the last member, so k counts along with the iterator to
            // find it.
            out += k + 1 < record.size() ? ",\n" : "\n";
        }
        out += i + 1 < levels.size() ? "  },\n" : "  }\n";
    }
    out += "]\n";
    return out;
}

std::vector<LevelData> levelPackFromText(const std::string& text) {
    // The bounds check runs on the raw text before the parser builds anything from it. An empty
    // reason means the text was accepted.
    if (std::string why = checkJsonText(text, JsonBounds{}); !why.empty())
        throw std::runtime_error("not valid JSON: " + why);
    Json j;
    try {
        j = Json::parse(text);
    } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers beyond a double
        // The library's exceptions do not derive from std::runtime_error, so they are converted to
        // keep the promise made in the header and to let loadLevelPack add the path.
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
    if (!j.is_array()) throw std::runtime_error("the level pack must be a JSON array of level records");
    std::vector<LevelData> levels;
    levels.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        // Loading is all or nothing: the first bad record aborts the pack. The number is the array
        // position, so "record 0" is level 1.
        try {
            levels.push_back(levelDataFromJson(j[i]));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error("record " + std::to_string(i) + ": " + e.what());
        }
    }
    return levels;
}

std::vector<LevelData> loadLevelPack(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload reports a missing or unreachable path as false instead of throwing,
    // so those cases and directories share one message.
    if (!std::filesystem::is_regular_file(path, ec))
        throw std::runtime_error(path.string() + ": not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        return levelPackFromText(buf.str());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

void saveLevelPack(const std::filesystem::path& path, const std::vector<LevelData>& levels) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
    out << levelPackToText(levels);
    // Buffered output may fail only when it reaches the disk, and the destructor would swallow
    // that error. The stream's error state is sticky, so this also reports a failure of the write
    // above.
    if (!out.flush()) throw std::runtime_error(path.string() + ": write failed");
}

}  // namespace cs
