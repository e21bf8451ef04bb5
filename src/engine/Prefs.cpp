#include "engine/Prefs.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/JsonNumbers.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace cs {
namespace {
using json = nlohmann::ordered_json;

struct PrefsState {
    bool loaded = false;
    bool dirty = false;
    std::string path;
    json data;
};
PrefsState& st() {
    static PrefsState s;
    return s;
}

json emptyDoc() { return json{{"ints", json::object()}, {"floats", json::object()}, {"strings", json::object()}}; }

PrefsState& loaded() {
    auto& s = st();
    if (s.loaded) return s;
    s.loaded = true;
    s.dirty = false;
    s.path = (std::filesystem::path(Platform::dataPath()) / "prefs.json").string();
    s.data = emptyDoc();
    if (auto text = readTextFile(s.path)) {
        json parsed = json::parse(*text, nullptr, false);
        if (parsed.is_object()) {
            for (const char* section : {"ints", "floats", "strings"})
                if (parsed.contains(section) && parsed[section].is_object()) s.data[section] = parsed[section];
        } else {
            Debug::LogWarning("prefs.json is not valid JSON; starting with empty preferences");
        }
    }
    return s;
}

// A key lives in exactly one section, as on the platforms where one store holds all types.
void eraseEverywhere(json& d, const std::string& key) {
    for (const char* section : {"ints", "floats", "strings"}) d[section].erase(key);
}
}  // namespace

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
    for (const char* section : {"ints", "floats", "strings"})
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

void PlayerPrefs::Save() {
    auto& s = loaded();
    if (!s.dirty) return;
    std::string err;
    if (writeFileAtomic(s.path, s.data.dump(2) + "\n", &err))
        s.dirty = false;
    else
        Debug::LogError("Could not write " + s.path + ": " + err);
}

void PlayerPrefs::Reload() { st().loaded = false; }

}  // namespace cs
