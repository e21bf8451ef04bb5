// Reading templates.json. Members beyond the ones read here are allowed: the scene builders may
// carry their own look-and-feel settings in the same file.
#include "parkingjam/data/Templates.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/json/JsonBounds.h"
#include "parkingjam/data/LevelData.h"

namespace cs {
namespace {

using Json = nlohmann::ordered_json;

// Carries the place in the file, such as "vehicles[2]", so that each read reports it:
// "vehicles[2]: member 'speed' must be a number". Its readers accept unknown members, unlike those
// for the level records.
struct Reader {
    std::string where;

    [[noreturn]] void fail(const std::string& what) const { throw std::runtime_error(where + ": " + what); }

    // Looking up a name in a value that is not an object finds nothing, so a wall given as a
    // number is reported as missing its 'side'. The reference points into j.
    const Json& at(const Json& j, const char* name) const {
        auto it = j.find(name);
        if (it == j.end()) fail(std::string("member '") + name + "' missing");
        return *it;
    }
    std::int32_t integer(const Json& j, const char* name) const {
        const Json& v = at(j, name);
        if (!v.is_number_integer()) fail(std::string("member '") + name + "' must be an integer");
        // Unsigned values are compared before the signed conversion, which would turn the largest
        // ones negative and let them through.
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)
                                   : v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX)
            fail(std::string("member '") + name + "' is out of range");
        return static_cast<std::int32_t>(v.get<std::int64_t>());
    }
    float number(const Json& j, const char* name) const {
        const Json& v = at(j, name);
        if (!v.is_number()) fail(std::string("member '") + name + "' must be a number");
        // Converting a double beyond float's range is undefined: refuse it instead.
        const double d = v.get<double>();
        // The negated comparison refuses NaN as well as values too large for a float.
        if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
            fail(std::string("member '") + name + "' is out of range");
        return static_cast<float>(d);
    }
    bool boolean(const Json& j, const char* name) const {
        const Json& v = at(j, name);
        if (!v.is_boolean()) fail(std::string("member '") + name + "' must be true or false");
        return v.get<bool>();
    }
    std::string string(const Json& j, const char* name) const {
        const Json& v = at(j, name);
        if (!v.is_string()) fail(std::string("member '") + name + "' must be a string");
        return v.get<std::string>();
    }
    glm::vec3 vec(const Json& j, const char* name) const {
        try {
            // vec3FromJson is strict about its members, so an extra one inside a vector is an
            // error even though the surrounding record may have extras.
            return vec3FromJson(at(j, name));
        } catch (const std::runtime_error& e) {
            fail(std::string("member '") + name + "': " + e.what());
        }
    }
    const Json& list(const Json& j, const char* name) const {
        const Json& v = at(j, name);
        if (!v.is_array()) fail(std::string("member '") + name + "' must be an array");
        return v;
    }
};

// T must be named by the caller, since it cannot be deduced, and needs an index member. readOne
// turns one entry into a T and reports through the Reader it is given. The list must be present
// but may be empty.
template <class T, class F>
std::vector<T> readList(const Json& root, const char* name, F&& readOne) {
    Reader top{"templates"};
    const Json& arr = top.list(root, name);
    std::vector<T> out;
    for (std::size_t i = 0; i < arr.size(); ++i) {
        Reader r{std::string(name) + "[" + std::to_string(i) + "]"};
        // Tested before readOne so that the message speaks of the entry itself and not of its
        // first missing member.
        if (!arr[i].is_object()) r.fail("must be an object");
        T t = readOne(r, arr[i]);
        // Keeps position and index the same, so an index stored in a level record can address the
        // vector directly. An entry with index 5 in second place fails as "vehicles[1]".
        if (t.index != static_cast<std::int32_t>(i)) r.fail("'index' must equal the entry's position");
        out.push_back(std::move(t));
    }
    return out;
}

// Braced initialisers are evaluated left to right, so a bad position is reported before a bad
// rotation.
Pose readPose(const Reader& r, const Json& j) { return Pose{r.vec(j, "position"), r.vec(j, "rotation")}; }

}  // namespace

Templates templatesFromJson(const Json& root) {
    if (!root.is_object()) throw std::runtime_error("templates: the file must hold one JSON object");
    Templates t;
    // The four lists are read in a fixed order and the first error ends the load, so later lists
    // go unchecked until the earlier ones are right.
    t.vehicles = readList<VehicleTemplate>(root, "vehicles", [](const Reader& r, const Json& j) {
        VehicleTemplate v;
        v.index = r.integer(j, "index");
        v.name = r.string(j, "name");
        v.kind = r.string(j, "kind");
        v.cells = r.integer(j, "cells");
        // Only these two lengths are accepted; the struct's default of 2 never stands in for a
        // missing member, because integer() fails first.
        if (v.cells != 2 && v.cells != 3) r.fail("'cells' must be 2 or 3");
        v.isCarOutVehicle = r.boolean(j, "isCarOutVehicle");
        v.speed = r.number(j, "speed");
        v.FirstPackMaterialIndex = r.integer(j, "FirstPackMaterialIndex");
        return v;
    });
    t.hurdles = readList<HurdleTemplate>(root, "hurdles", [](const Reader& r, const Json& j) {
        HurdleTemplate h;
        h.index = r.integer(j, "index");
        h.name = r.string(j, "name");
        h.tag = r.string(j, "tag");
        // The comparison is case-sensitive: "Hurdle" has a capital, while "stream" and "train" do
        // not.
        if (h.tag != "Hurdle" && h.tag != "stream" && h.tag != "train")
            r.fail("'tag' must be \"Hurdle\", \"stream\" or \"train\"");
        return h;
    });
    t.characters = readList<CharacterTemplate>(root, "characters", [](const Reader& r, const Json& j) {
        CharacterTemplate c;
        c.index = r.integer(j, "index");
        c.name = r.string(j, "name");
        c.walker = r.string(j, "walker");
        if (c.walker != "Waypoints" && c.walker != "Waypoints1") r.fail("'walker' must be Waypoints or Waypoints1");
        c.speed = r.number(j, "speed");
        c.introducedAtLevel = r.integer(j, "introducedAtLevel");
        return c;
    });
    t.patches = readList<PatchTemplate>(root, "patches", [](const Reader& r, const Json& j) {
        PatchTemplate p;
        p.index = r.integer(j, "index");
        p.name = r.string(j, "name");
        p.cols = r.integer(j, "cols");
        p.rows = r.integer(j, "rows");
        // Tighter than the grid size text of a level record, which may go up to 30 cells a side.
        if (p.cols < 2 || p.rows < 2 || p.cols > 14 || p.rows > 14) r.fail("'cols' and 'rows' must be 2 to 14");
        const Json& cam = r.at(j, "camera");
        p.camera = readPose(r, cam);
        // Taken from the camera object, not from the patch, although it is stored beside the pose
        // and not inside it.
        p.fieldOfView = r.number(cam, "fieldOfView");
        // Entries keep the file's order, which the struct describes as the order of the walls.
        // Errors name the patch but not which wall, because r stands for the whole patch.
        for (const Json& w : r.list(j, "walls"))
            p.walls.push_back(WallTemplate{r.string(w, "side"), r.vec(w, "position"), r.vec(w, "size")});
        // Counted after reading, so a faulty entry is reported before a wrong number of entries.
        if (p.walls.size() != 4) r.fail("'walls' must have 4 entries (+Z, -Z, -X, +X)");
        for (const Json& w : r.list(j, "exitRoad")) p.exitRoad.push_back(readPose(r, w));
        if (p.exitRoad.size() != 4) r.fail("'exitRoad' must have 4 waypoints");
        for (const Json& b : r.list(j, "crusherBlocks")) {
            try {
                // These entries are bare vectors without a member name, so r.vec cannot be used;
                // the catch adds the patch and the list to the message. The list may be empty.
                p.crusherBlocks.push_back(vec3FromJson(b));
            } catch (const std::runtime_error& e) {
                r.fail(std::string("'crusherBlocks': ") + e.what());
            }
        }
        for (const Json& v : r.list(j, "variants")) {
            PatchVariant pv;
            pv.index = r.integer(v, "index");
            pv.theme = r.string(v, "theme");
            pv.ground = r.string(v, "ground");
            pv.road = r.string(v, "road");
            pv.accent = r.string(v, "accent");
            pv.bossDecoration = r.string(v, "bossDecoration");
            pv.carOutDecoration = r.string(v, "carOutDecoration");
            // Compared with the size before the push, so the first variant must be 0, the next 1
            // and so on. Together with the count below, this leaves exactly the indices 0 to 9.
            if (pv.index != static_cast<std::int32_t>(p.variants.size())) r.fail("variant 'index' out of order");
            p.variants.push_back(std::move(pv));
        }
        if (p.variants.size() != kPatchVariantCount) r.fail("'variants' must have 10 entries");
        return p;
    });
    return t;
}

Templates loadTemplates(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw std::runtime_error(path.string() + ": not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    std::stringstream buf;
    buf << in.rdbuf();
    // Checked before parsing, as for level packs; a non-empty reason stops the load.
    if (std::string why = checkJsonText(buf.str(), JsonBounds{}); !why.empty())
        throw std::runtime_error(path.string() + ": not valid JSON: " + why);
    try {
        // The parsed document is a temporary that ends with this statement. That is fine because
        // Templates holds its own strings and numbers, with no references into it.
        return templatesFromJson(Json::parse(buf.str()));
    } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers beyond a double
        throw std::runtime_error(path.string() + ": not valid JSON: " + e.what());
    } catch (const std::runtime_error& e) {
        // Errors from templatesFromJson already name list and entry, so only the path is added.
        // The two handlers catch unrelated types, and both leave as std::runtime_error.
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

}  // namespace cs
