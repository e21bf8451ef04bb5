/*
 * Holds the preferences as one JSON document in memory, loaded from disk by whichever call needs
 * it first. The accessors go through loaded(), which reads the file, keeps the entries that fit
 * their section and has a damaged file kept aside. Setters change memory and mark it dirty; the
 * disk is written only by Save(). Reload() just clears the loaded flag, so the next access starts
 * again from the file.
 */
#include "engine/Prefs.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Files.h"
#include "engine/json/JsonBounds.h"
#include "engine/JsonNumbers.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace cs {
namespace {
using json = nlohmann::ordered_json;

struct PrefsState {
    bool loaded = false;
    bool dirty = false;
    bool damaged = false;  // until TakeDamageReport() is asked
    std::string path;
    json data;
};
PrefsState& st() {
    static PrefsState s;
    return s;
}

constexpr const char* kSections[] = {"ints", "floats", "strings"};

// The three sections exist from the start, so lookups and erasures can index them without
// checking.
json emptyDoc() { return json{{"ints", json::object()}, {"floats", json::object()}, {"strings", json::object()}}; }

// Whether a stored value can be read back as its section's type.
bool fitsSection(const std::string& section, const json& v) {
    if (section == "ints") return jsonInt(v).has_value();
    if (section == "floats") return jsonFloat(v).has_value();
    return v.is_string();
}

// Text for the log. Invalid UTF-8 is replaced, because dump() would otherwise throw on it, and
// anything over 40 bytes is cut.
std::string describe(const json& v) {
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// Copies what can be read from a parsed file: every entry whose value fits its section. Returns the
// names of what could not be read; `repairs` names values the scan already had to replace.
std::vector<std::string> readSections(const json& parsed, json& into,
                                      const std::vector<JsonRepair>& repairs) {
    std::vector<std::string> lost;
    auto repairedWhy = [&](const std::string& path) -> std::string {
        for (const JsonRepair& r : repairs)
            if (r.path == path) return r.why;
        return "";
    };
    for (const char* section : kSections) {
        auto it = parsed.find(section);
        if (it == parsed.end()) continue;
        if (!it->is_object()) {
            lost.push_back(std::string(section) + " (not an object: " + describe(*it) + ")");
            continue;
        }
        for (auto& [key, value] : it->items()) {
            // Normalised to the type it is read as: 6.0 in "ints" is the integer 6.
            if (fitsSection(section, value)) {
                // The dereference relies on fitsSection() having just accepted the value; floats
                // and strings are stored as they were parsed.
                into[section][key] = std::string(section) == "ints" ? json(*jsonInt(value)) : value;
                continue;
            }
            const std::string path = std::string(section) + "." + key;
            const std::string why = repairedWhy(path);
            lost.push_back(
                path + " (" +
                (why.empty() ? "not readable as " + std::string(section) + ": " + describe(value) : why) +
                ")");
        }
    }
    return lost;
}

void keepAside(PrefsState& s, bool move, const std::string& why) {
    // Set before the copy is tried, so the damage is reported even if keeping the file aside
    // fails.
    s.damaged = true;
    std::string error;
    if (auto kept = keepFileAside(s.path, move, &error))
        Debug::LogWarning(s.path + " " + why + "; kept aside as " + *kept);
    else
        Debug::LogError(s.path + " " + why + "; could not keep a copy: " + error);
}

PrefsState& loaded() {
    auto& s = st();
    if (s.loaded) return s;
    // Set before reading, so a damaged file is handled once and not again on each access.
    s.loaded = true;
    s.dirty = false;
    s.path = (std::filesystem::path(Platform::dataPath()) / "prefs.json").string();
    s.data = emptyDoc();
    std::error_code ec;
    // Looks at the link itself, not its target: a dangling symlink counts as present and goes on
    // to the read below, while a missing file simply means empty preferences.
    if (!std::filesystem::exists(std::filesystem::symlink_status(s.path, ec))) return s;

    std::string why;
    std::vector<JsonRepair> repairs;
    std::optional<json> parsed;
    if (auto text = readTextFile(s.path, &why)) {
        parsed = parseJsonBounded<json>(*text, JsonBounds{}, &why, &repairs);
        if (parsed && !parsed->is_object()) {
            why = "holds no JSON object";
            parsed.reset();
        }
    }
    if (!parsed) {
        keepAside(s, true, "cannot be read (" + why + "); starting with empty preferences");
        s.dirty = true;  // the next Save() writes a good file in its place
        return s;
    }
    const std::vector<std::string> lost = readSections(*parsed, s.data, repairs);
    if (!lost.empty()) {
        std::string names;
        for (const std::string& l : lost) names += (names.empty() ? "" : ", ") + l;
        keepAside(s, false, "had entries that cannot be read, dropped: " + names);
        // The next Save() then writes the file without the dropped entries.
        s.dirty = true;
    }
    return s;
}

// A key lives in exactly one section, as on the platforms where one store holds all types.
void eraseEverywhere(json& d, const std::string& key) {
    for (const char* section : kSections) d[section].erase(key);
}
}  // namespace

// Looks in its own section only: a key last set as a string or float gives the default here.
int PlayerPrefs::GetInt(const std::string& key, int def) {
    auto& d = loaded().data["ints"];
    auto it = d.find(key);
    return it != d.end() ? jsonInt(*it).value_or(def) : def;
}

float PlayerPrefs::GetFloat(const std::string& key, float def) {
    auto& d = loaded().data["floats"];
    auto it = d.find(key);
    return it != d.end() ? jsonFloat(*it).value_or(def) : def;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    auto& d = loaded().data["strings"];
    auto it = d.find(key);
    return it != d.end() && it->is_string() ? it->get<std::string>() : def;
}

// Erasing first keeps the key in one section: after SetString("a", "x"), SetInt("a", 1) leaves "a"
// in "ints" alone, and GetString("a") returns its default.
void PlayerPrefs::SetInt(const std::string& key, int value) {
    auto& s = loaded();
    eraseEverywhere(s.data, key);
    s.data["ints"][key] = value;
    s.dirty = true;
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    auto& s = loaded();
    eraseEverywhere(s.data, key);
    s.data["floats"][key] = value;
    s.dirty = true;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    auto& s = loaded();
    eraseEverywhere(s.data, key);
    s.data["strings"][key] = value;
    s.dirty = true;
}

bool PlayerPrefs::HasKey(const std::string& key) {
    auto& d = loaded().data;
    for (const char* section : kSections)
        if (d[section].contains(key)) return true;
    return false;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    auto& s = loaded();
    eraseEverywhere(s.data, key);
    s.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    auto& s = loaded();
    s.data = emptyDoc();
    s.dirty = true;
}

// The dirty flag is cleared only after a successful write, so a failed save is tried again by the
// next call.
void PlayerPrefs::Save() {
    auto& s = loaded();
    if (!s.dirty) return;
    std::string err;
    if (writeFileAtomic(s.path, s.data.dump(2) + "\n", &err))
        s.dirty = false;
    else
        Debug::LogError("Could not write " + s.path + ": " + err);
}

// Unsaved changes are lost: the next access replaces the data, clears dirty and works out the path
// anew.
void PlayerPrefs::Reload() { st().loaded = false; }

// Goes through loaded() so that asking first still triggers the load; the exchange clears the flag
// as it is read.
bool PlayerPrefs::TakeDamageReport() {
    auto& s = loaded();
    return std::exchange(s.damaged, false);
}

}  // namespace cs
