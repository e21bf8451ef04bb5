// Procedural icons shared by the UI and the particles: each is drawn once on the CPU into one cell
// of an RGBA atlas (no image assets). Names: "coin", "cash", "lock", "gear", "star", "home",
// "pause", "play", "close", "sound", "sound_off", "vibration", "hand", "heart", "angry", "sweat",
// "happy", "shock", "check", "arrow", "plus", "trophy", "puff", "square".
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Render.h"

namespace cs {

struct IconUV {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v = 0 is the atlas's top row
    bool valid = false;
};

class Icons {
  public:
    static constexpr int kCell = 128;
    // The atlas with every icon drawn (built on first use).
    static std::shared_ptr<Texture> atlas();
    static IconUV uv(const std::string& name);
    static bool has(const std::string& name);
    static const std::vector<std::string>& names();
};

}  // namespace cs
