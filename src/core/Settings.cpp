/*
 * Keeps one JSON object in memory for the whole process and answers typed lookups from it. Loading
 * merges a file's top-level keys into that object, and the setters change the same object without
 * writing anything to disk. A getter falls back to the caller's default when the key is absent or
 * its value does not fit the type.
 */
#include "core/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/json/JsonBounds.h"
#include "engine/JsonNumbers.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace cs {
namespace {
// Created on first use, so a caller that runs during static initialisation still finds an object.
nlohmann::json& doc() {
    static nlohmann::json d = nlohmann::json::object();
    return d;
}
}  // namespace

// An empty XDG_CONFIG_HOME counts as unset. With HOME=/home/player the result is
// /home/player/.config/curbside/settings.json; without HOME it is relative to the working
// directory.
std::string Settings::defaultPath() {
    namespace fs = std::filesystem;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "curbside" / "settings.json").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home ? home : ".") / ".config/curbside/settings.json").string();
}

bool Settings::load(const std::string& path) {
    std::error_code ec;
    // The link itself is checked, not its target, so a dangling link goes on to the read and its
    // warning instead of passing as a missing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
    std::string why;
    auto text = readTextFile(path, &why);
    auto parsed =
        text ? parseJsonBounded<nlohmann::json>(*text, JsonBounds{4u << 20, 64}, &why) : std::nullopt;
    if (parsed && !parsed->is_object()) why = "not a JSON object";
    if (!parsed || !parsed->is_object()) {
        Debug::LogWarning("Settings file " + path + " cannot be used (" + why + "); using defaults");
        return false;
    }
    // Keys from an earlier load or setter stay unless this file names them too; a nested object is
    // replaced whole, not merged.
    for (auto& [k, v] : parsed->items()) doc()[k] = v;
    return true;
}

void Settings::clear() { doc() = nlohmann::json::object(); }

std::string Settings::getString(const std::string& key, const std::string& def) {
    auto it = doc().find(key);
    return it != doc().end() && it->is_string() ? it->get<std::string>() : def;
}

int Settings::getInt(const std::string& key, int def) {
    auto it = doc().find(key);
    return it != doc().end() ? jsonInt(*it).value_or(def) : def;
}

float Settings::getFloat(const std::string& key, float def) {
    auto it = doc().find(key);
    return it != doc().end() ? jsonFloat(*it).value_or(def) : def;
}

// Needs a JSON true or false: a stored 1 or "true" gives the default.
bool Settings::getBool(const std::string& key, bool def) {
    auto it = doc().find(key);
    return it != doc().end() && it->is_boolean() ? it->get<bool>() : def;
}

// A string value comes back with its JSON quotes and escapes.
std::string Settings::getJsonText(const std::string& key) {
    auto it = doc().find(key);
    return it != doc().end() ? it->dump() : std::string();
}

// An environment variable set to empty text counts as unset, so the file's value is used.
std::string Settings::getSecret(const std::string& key, const std::string& envVar) {
    if (const char* v = std::getenv(envVar.c_str()); v && *v) return v;
    return getString(key);
}

void Settings::setString(const std::string& key, const std::string& value) { doc()[key] = value; }
void Settings::setInt(const std::string& key, int value) { doc()[key] = value; }
void Settings::setBool(const std::string& key, bool value) { doc()[key] = value; }
void Settings::setFloat(const std::string& key, float value) { doc()[key] = value; }

// The parameter doc hides the function doc() in here, so settings are read through getString.
std::string Settings::link(const std::string& key, const std::string& olderKey, const std::string& doc) {
    if (std::string v = getString(key); !v.empty()) return v;
    if (std::string v = getString(olderKey); !v.empty()) return v;
    if (doc.empty()) return "";
    namespace fs = std::filesystem;
    std::error_code ec;
    // Resolves the "..", so content root /opt/game/content leads to /opt/game/docs. The path need
    // not exist for this call, hence the file check after it.
    const fs::path p = fs::weakly_canonical(fs::path(Resources::contentRoot()) / ".." / "docs" / doc, ec);
    if (ec || !fs::is_regular_file(p, ec)) return "";
    return "file://" + p.string();
}

}  // namespace cs
