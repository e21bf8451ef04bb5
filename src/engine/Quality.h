// Graphics quality, 0 (low) to 2 (high). The renderer reads it for shadow detail, particle systems
// for how many particles they emit.
#pragma once
#include <algorithm>

namespace cs {

class QualitySettings {
  public:
    static int GetQualityLevel() { return level_; }
    static void SetQualityLevel(int level) { level_ = std::clamp(level, 0, 2); }
    static bool shadowsEnabled() { return level_ >= 1; }
    static int shadowMapSize() { return level_ >= 2 ? 2048 : 1024; }
    // Fraction of the authored particle count that is emitted.
    static float particleMultiplier() { return level_ == 0 ? 0.35f : level_ == 1 ? 0.7f : 1.0f; }
    // Multisampling of the scene picture (0 = none).
    static int msaaSamples() { return level_ >= 2 ? 4 : 0; }
    // Percentage-closer filter taps per side (soft shadow edges).
    static int shadowFilterTaps() { return level_ >= 2 ? 3 : 2; }
    // Share of the window's width and height the 3D pass is drawn at (the UI is always full size);
    // the frame-rate guard lowers it on a machine that cannot fill every pixel in time.
    static float renderScale() { return renderScale_; }
    static void setRenderScale(float s) { renderScale_ = std::clamp(s, kMinRenderScale, 1.0f); }
    static constexpr float kMinRenderScale = 0.5f;

  private:
    static inline int level_ = 2;
    static inline float renderScale_ = 1.0f;
};

}  // namespace cs
