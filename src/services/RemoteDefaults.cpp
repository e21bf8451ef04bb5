/*
 * Loads the shipped default answer from a content file on first use and keeps it for the process.
 * Parsing builds a complete object before handing it over, and a missing or broken file yields an
 * empty one, so lookups fall through to the caller's fallback.
 */
#include "services/RemoteDefaults.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace cs {
namespace {

std::unique_ptr<RemoteDefaults>& cached() {
    static std::unique_ptr<RemoteDefaults> c;
    return c;
}

RemoteDefaults load() {
    RemoteDefaults d;
    const std::string path = Resources::path("Lumaro/RemoteDefaults.json");
    const auto text = readTextFile(path);
    if (!text) {
        Debug::LogWarning("Remote defaults: " + path + " is missing; a new install starts with the built-in values");
        return d;
    }
    std::string why;
    if (!RemoteDefaults::parse(*text, d, &why)) {
        Debug::LogWarning("Remote defaults: " + path + " is " + why + "; a new install starts with the built-in values");
        return RemoteDefaults{};
    }
    return d;
}

}  // namespace

// A missing section is accepted, but one of the wrong type fails the whole file. On failure out is
// left unchanged.
bool RemoteDefaults::parse(const std::string& text, RemoteDefaults& out, std::string* why) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        if (why) *why = j.is_discarded() ? "not valid JSON" : "not a JSON object";
        return false;
    }
    RemoteDefaults d;
    if (auto it = j.find("remoteSettings"); it != j.end()) {
        // Dumping the section and parsing it again applies the same rules as a fetched answer, so
        // 1 and 0 work as switches.
        if (!it->is_object() || !d.settings.parse(it->dump(), why)) {
            if (why) *why = "without a \"remoteSettings\" object";
            return false;
        }
    }
    if (auto it = j.find("cloud"); it != j.end()) {
        if (!it->is_object()) {
            if (why) *why = "without a \"cloud\" object";
            return false;
        }
        for (const auto& [k, v] : it->items())
            if (v.is_boolean()) d.cloud[k] = v.get<bool>();
    }
    d.loaded = true;
    out = std::move(d);
    return true;
}

const RemoteDefaults& RemoteDefaults::shipped() {
    auto& c = cached();
    // An empty result is cached too, so a missing file is not tried again until reload().
    if (!c) c = std::make_unique<RemoteDefaults>(load());
    return *c;
}

// Destroys the previous object, so no reference obtained from shipped() may be kept across this
// call.
void RemoteDefaults::reload() {
    cached() = std::make_unique<RemoteDefaults>(load());
}

bool RemoteDefaults::cloudFlag(const std::string& key, bool fallback) const {
    auto it = cloud.find(key);
    return it == cloud.end() ? fallback : it->second;
}

}  // namespace cs
