/*
 * Checks templates and level records for values that are out of range, not finite or inconsistent
 * with each other, and describes what it finds as text. Checking carries on after a problem, so
 * one pass can report several. Problems gathers the lines under a prefix naming the file and, for
 * levels, the record. checkLevel looks up a record's indices in the Templates it is given, and
 * checkLevelPack runs it over a whole list; an empty result means nothing was found.
 */
#include "parkingjam/data/ContentCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

namespace cs {
namespace {

// A vehicle stands on the ground at y = 0; a little float noise from the authoring tools is fine.
constexpr float kGroundTolerance = 0.05f;
constexpr float kHighestVehicle = 20.0f;

// %g keeps six significant digits and drops trailing zeros, so -0.06f prints as -0.06 and not with
// its float noise.
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Joined by appending: g++ 12 warns falsely (-Wrestrict) on chains of "literal" + std::string.
template <class... Parts>
std::string cat(const Parts&... parts) {
    // Each part has to convert to string_view, so numbers go through num or number first.
    std::string s;
    (s.append(std::string_view(parts)), ...);
    return s;
}
std::string num(std::size_t v) {
    return std::to_string(v);
}
std::string num(int v) {
    return std::to_string(v);
}

// The prefix is put in front as it stands and must bring its own separator: "f: record 3: " with
// field "envNum" starts a line "f: record 3: envNum: ".
struct Problems {
    explicit Problems(std::string p) : prefix(std::move(p)) {}
    std::string prefix;
    std::vector<std::string> list;
    void add(const std::string& field, const std::string& what) {
        list.push_back(cat(prefix, field, ": ", what));
    }
};

std::string indexed(const char* field, std::size_t i) {
    return cat(field, "[", num(i), "]");
}

// Why a level may not use this vehicle template, or empty.
std::string unusableVehicle(const VehicleTemplate& v) {
    // The isfinite test is needed because NaN <= 0 is false and would pass the second comparison;
    // it also refuses infinity.
    if (!std::isfinite(v.speed) || v.speed <= 0.0f)
        return cat("its speed ", number(v.speed), " is not positive");
    return {};
}

}  // namespace

// Returns one line for each bad vehicle speed, character speed or patch wall size, naming the
// entry by its index and, where it has one, its name.
std::vector<std::string> checkTemplates(const Templates& t, const std::string& file) {
    Problems p(cat(file, ": "));
    for (std::size_t i = 0; i < t.vehicles.size(); ++i) {
        const VehicleTemplate& v = t.vehicles[i];
        if (!std::isfinite(v.speed) || v.speed <= 0.0f)
            p.add(cat(indexed("vehicles", i), " (\"", v.name, "\").speed"),
                  cat(number(v.speed), " must be positive"));
    }
    for (std::size_t i = 0; i < t.characters.size(); ++i) {
        const CharacterTemplate& c = t.characters[i];
        if (!std::isfinite(c.speed) || c.speed <= 0.0f)
            p.add(cat(indexed("characters", i), " (\"", c.name, "\").speed"),
                  cat(number(c.speed), " must be positive"));
    }
    for (std::size_t i = 0; i < t.patches.size(); ++i)
        for (std::size_t w = 0; w < t.patches[i].walls.size(); ++w) {
            const glm::vec3& s = t.patches[i].walls[w].size;
            // One bad side is enough to report the wall, and it is reported once however many
            // sides are wrong.
            if (!finite(s) || s.x <= 0 || s.y <= 0 || s.z <= 0)
                p.add(cat(indexed("patches", i), ".", indexed("walls", w), ".size"),
                      "every side must be positive");
        }
    return p.list;
}

// A record keeps its vehicles, hurdles and characters as parallel arrays, with the prefab index
// array setting the count. Arrays of the wrong length are reported but do not end the check, so
// the loops further down test each index against the array they are about to read.
std::vector<std::string> checkLevel(const LevelData& d, int record, const Templates& t,
                                    const std::string& file) {
    Problems p(cat(file, ": record ", num(record), ": "));
    const std::size_t n = d.vehiclePrefabIndexArr.size();
    if (d.vehiclePOSArr.size() != n || d.vehicleROTArr.size() != n)
        p.add("vehiclePOSArr/vehicleROTArr", cat("must have one entry per vehicle (", num(n), ")"));
    const std::size_t nh = d.hurdlePrefabIndexArr.size();
    // The scale array may be shorter than the others; only extra entries are reported.
    if (d.hurdlePOSArr.size() != nh || d.hurdleROTArr.size() != nh || d.hurdleSCLArr.size() > nh)
        p.add("hurdlePOSArr/hurdleROTArr/hurdleSCLArr",
              cat("must have one entry per hurdle (", num(nh), ")"));
    if (d.characterPOSArr.size() != d.characterPrefabIndexArr.size())
        p.add("characterPOSArr", "must have one entry per character");
    if (d.totalMoves < 0) p.add("totalMoves", cat(num(d.totalMoves), " must not be negative"));
    if (d.envNum < 0 || d.envNum >= kPatchVariantCount)
        p.add("envNum", cat(num(d.envNum), " is not a variant (0 to ", num(kPatchVariantCount - 1), ")"));

    // Stays null when the index is bad. The checks that need the board's size are then skipped,
    // while the rest of the record is still examined.
    const PatchTemplate* patch = nullptr;
    if (d.envPatchIndex < 0 || d.envPatchIndex >= static_cast<int>(t.patches.size()))
        p.add("envPatchIndex",
              cat(num(d.envPatchIndex), " names no patch template (there are ", num(t.patches.size()), ")"));
    else
        patch = &t.patches[static_cast<std::size_t>(d.envPatchIndex)];
    const std::string boardSize = patch ? cat(num(patch->cols), " x ", num(patch->rows), " board") : "";

    if (patch) {
        // Every vehicle covers at least two cells.
        const std::size_t capacity =
            static_cast<std::size_t>(patch->cols) * static_cast<std::size_t>(patch->rows) / 2;
        // A 6 x 7 board has 42 cells and room for 21 vehicles, so 22 are reported. An odd cell
        // count rounds down: 5 x 5 allows 12.
        if (n > capacity)
            p.add("vehiclePrefabIndexArr",
                  cat(num(n), " vehicles do not fit on a ", boardSize, " (at most ", num(capacity), ")"));
    }
    // Past one vehicle per cell every further line would repeat the count above.
    const std::size_t listed = patch ? std::min(n, static_cast<std::size_t>(patch->cols * patch->rows)) : n;
    std::vector<int> refusedTemplates;  // each is said once per record
    for (std::size_t i = 0; i < listed; ++i) {
        const int ti = d.vehiclePrefabIndexArr[i];
        // The range test has to come first, because the branch after it uses ti to index the
        // templates.
        if (ti < 0 || ti >= static_cast<int>(t.vehicles.size())) {
            p.add(indexed("vehiclePrefabIndexArr", i),
                  cat(num(ti), " names no vehicle template (there are ", num(t.vehicles.size()), ")"));
        } else if (std::string why = unusableVehicle(t.vehicles[static_cast<std::size_t>(ti)]);
                   !why.empty() && std::find(refusedTemplates.begin(), refusedTemplates.end(), ti) ==
                                       refusedTemplates.end()) {
            // Remembering the index keeps ten vehicles of one bad template from giving ten equal
            // lines; the first vehicle using it is the one named.
            refusedTemplates.push_back(ti);
            p.add(indexed("vehiclePrefabIndexArr", i),
                  cat("vehicle template ", num(ti), " (\"", t.vehicles[static_cast<std::size_t>(ti)].name,
                      "\") cannot drive: ", why));
        }
        // A missing position was already covered by the length check above. Skipping here also
        // skips the rotation check for this vehicle.
        if (i >= d.vehiclePOSArr.size()) continue;
        const glm::vec3& pos = d.vehiclePOSArr[i];
        // Must precede the range tests: comparisons with NaN are false, so such a position would
        // pass them all.
        if (!finite(pos)) {
            p.add(indexed("vehiclePOSArr", i), "is not a finite position");
            continue;
        }
        // The tolerance applies below ground only: y = -0.04 passes and y = -0.06 is reported.
        if (pos.y < -kGroundTolerance)
            p.add(cat(indexed("vehiclePOSArr", i), ".y"), cat(number(pos.y), " is under the ground"));
        else if (pos.y > kHighestVehicle)
            p.add(cat(indexed("vehiclePOSArr", i), ".y"), cat(number(pos.y), " is far above the board"));
        // The board spans cols x rows cells of 2 units centred on the origin.
        if (patch && (std::abs(pos.x) > static_cast<float>(patch->cols) ||
                      std::abs(pos.z) > static_cast<float>(patch->rows)))
            p.add(indexed("vehiclePOSArr", i),
                  cat("(", number(pos.x), ", ", number(pos.z), ") is off the ", boardSize));
        // The rotation array has a length of its own, so it needs its own bound.
        if (i < d.vehicleROTArr.size() && !finite(d.vehicleROTArr[i]))
            p.add(indexed("vehicleROTArr", i), "is not a finite rotation");
    }
    // Runs over the prefab indices; positions or scales beyond that count are not looked at one by
    // one, only through the length check.
    for (std::size_t k = 0; k < nh; ++k) {
        const int ti = d.hurdlePrefabIndexArr[k];
        if (ti < 0 || ti >= static_cast<int>(t.hurdles.size()))
            p.add(indexed("hurdlePrefabIndexArr", k),
                  cat(num(ti), " names no hurdle template (there are ", num(t.hurdles.size()), ")"));
        if (k < d.hurdlePOSArr.size() && !finite(d.hurdlePOSArr[k]))
            p.add(indexed("hurdlePOSArr", k), "is not a finite position");
        // A hurdle without a scale entry is accepted. One that is present must be finite and above
        // zero on all three axes, as a zero would flatten the hurdle.
        if (k < d.hurdleSCLArr.size()) {
            const glm::vec3& s = d.hurdleSCLArr[k];
            if (!finite(s) || s.x <= 0 || s.y <= 0 || s.z <= 0)
                p.add(indexed("hurdleSCLArr", k), "every scale must be positive");
        }
    }
    // Follows the hurdle loop: the template index is checked for each character, the position just
    // where one exists.
    for (std::size_t k = 0; k < d.characterPrefabIndexArr.size(); ++k) {
        const int ti = d.characterPrefabIndexArr[k];
        if (ti < 0 || ti >= static_cast<int>(t.characters.size()))
            p.add(indexed("characterPrefabIndexArr", k),
                  cat(num(ti), " names no character template (there are ", num(t.characters.size()), ")"));
        if (k < d.characterPOSArr.size() && !finite(d.characterPOSArr[k]))
            p.add(indexed("characterPOSArr", k), "is not a finite position");
    }
    return p.list;
}

// Gives one string per record at the record's own index, empty when it has no problems. With three
// records and only the middle one bad, the first and last strings are empty.
std::vector<std::string> checkLevelPack(const std::vector<LevelData>& levels, const Templates& t,
                                        const std::string& file) {
    std::vector<std::string> out(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // The position in the list serves as the record number in the messages, counting from 0.
        for (const std::string& line : checkLevel(levels[i], static_cast<int>(i), t, file)) {
            // The separator goes in only once there is text, so no string starts with it.
            if (!out[i].empty()) out[i].append("; ");
            out[i].append(line);
        }
    }
    return out;
}

}  // namespace cs
