// Logging settings and colour markup shared by the publisher SDK's modules.
#pragma once
#include <map>
#include <string>

#include "engine/Color.h"

namespace cs {

// Loaded once from the resource "Lumaro/Debug/LMDebugSettings" (a JSON file under content/).
struct LMDebugSettings {
    bool logEnabled = true;
    // Module kind ("mediation", "analytics", "trackingAuthorization", "att", "gdpr", "mmp",
    // "remoteConfig", "adNetwork", "analyticsService", "attributionService") -> colour.
    std::map<std::string, Color> colors;

    Color colorFor(const std::string& kind) const;
    static const LMDebugSettings& Get();
    // Tests and tools replace the cached settings.
    static void Override(const LMDebugSettings& s);
    static void Reload();
};

class ColorUtils {
public:
    // "RRGGBB", six hexadecimal digits.
    static std::string FromColor(const Color& c) { return toHexRGB(c); }
};

class LMDebug {
public:
    // "<color=#RRGGBB>" + message + "</color>" to the engine log.
    static void Log(const std::string& message, const Color& color);
};

}  // namespace cs
