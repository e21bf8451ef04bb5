/*
 * Supplies the log settings from one process-wide slot and writes coloured log lines. Get fills
 * the slot from the JSON asset when it is empty, Override replaces its content, and Reload empties
 * it so that the next Get reads the asset again. Both destroy the previous object, so a reference
 * obtained from Get must not be held across them.
 */
#include "services/LMDebug.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/json/JsonBounds.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace cs {
namespace {
std::unique_ptr<LMDebugSettings>& cached() {
    static std::unique_ptr<LMDebugSettings> s;
    return s;
}

// Defaults when the asset or an entry is missing: one distinct, readable colour per kind.
const std::map<std::string, Color>& defaults() {
    static const std::map<std::string, Color> d = {
        {"mediation", Color::rgb255(0x4F, 0xC3, 0xF7)},     {"analytics", Color::rgb255(0x81, 0xC7, 0x84)},
        {"trackingAuthorization", Color::rgb255(0xFF, 0xB7, 0x4D)}, {"att", Color::rgb255(0xBA, 0x68, 0xC8)},
        {"gdpr", Color::rgb255(0xF0, 0x62, 0x92)},          {"mmp", Color::rgb255(0x4D, 0xB6, 0xAC)},
        {"remoteConfig", Color::rgb255(0xDC, 0xE7, 0x75)},  {"adNetwork", Color::rgb255(0x64, 0xB5, 0xF6)},
        {"analyticsService", Color::rgb255(0xAE, 0xD5, 0x81)}, {"attributionService", Color::rgb255(0x90, 0xA4, 0xAE)},
    };
    return d;
}

// Takes six hexadecimal digits with or without a leading '#', and leaves out untouched on failure.
// "#4FC3F7" becomes 0x4FC3F7, which the shifts split into 0x4F, 0xC3 and 0xF7.
bool parseHex(const std::string& s, Color& out) {
    std::string h = !s.empty() && s[0] == '#' ? s.substr(1) : s;
    if (h.size() != 6) return false;
    // Checked digit by digit because stoul alone would accept a text such as "0x12AB" or stop
    // quietly at the first bad character.
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    unsigned v = std::stoul(h, nullptr, 16);
    out = Color::rgb255((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

LMDebugSettings loadFromResources() {
    LMDebugSettings s;
    // The defaults go in first, so the asset needs to list only the colours it changes.
    s.colors = defaults();
    const std::string path = Resources::path("Lumaro/Debug/LMDebugSettings.json");
    auto text = readTextFile(path);
    if (!text) return s;
    auto j = parseJsonOrDiscarded<nlohmann::json>(*text);
    if (!j.is_object()) {
        Debug::LogWarning("LMDebugSettings at " + path + " is not valid JSON; using defaults");
        return s;
    }
    // The type is tested first because get throws on a mismatch; a wrongly typed entry just keeps
    // its default.
    if (j.contains("logEnabled") && j["logEnabled"].is_boolean()) s.logEnabled = j["logEnabled"].get<bool>();
    if (j.contains("colors") && j["colors"].is_object())
        for (auto& [kind, v] : j["colors"].items()) {
            Color c;
            if (v.is_string() && parseHex(v.get<std::string>(), c)) s.colors[kind] = c;
        }
    return s;
}
}  // namespace

Color LMDebugSettings::colorFor(const std::string& kind) const {
    auto it = colors.find(kind);
    // A kind that is not in the map is drawn in white.
    return it != colors.end() ? it->second : Color::white();
}

const LMDebugSettings& LMDebugSettings::Get() {
    auto& c = cached();
    if (!c) c = std::make_unique<LMDebugSettings>(loadFromResources());
    return *c;
}

void LMDebugSettings::Override(const LMDebugSettings& s) { cached() = std::make_unique<LMDebugSettings>(s); }
void LMDebugSettings::Reload() { cached().reset(); }

void LMDebug::Log(const std::string& message, const Color& color) {
    Debug::Log("<color=#" + ColorUtils::FromColor(color) + ">" + message + "</color>");
}

}  // namespace cs
