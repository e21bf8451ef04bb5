// Screen size in pixels and the safe area (the part not covered by notches or bars).
#pragma once
#include <glm/glm.hpp>

namespace cs {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

class Screen {
public:
    static inline int width = 540;
    static inline int height = 960;
    // Full screen unless a platform or test says otherwise.
    static Rect safeArea() { return hasSafeArea ? safeArea_ : Rect{0, 0, float(width), float(height)}; }
    static void setSafeArea(Rect r) { safeArea_ = r; hasSafeArea = true; }
    static void clearSafeArea() { hasSafeArea = false; }

private:
    static inline Rect safeArea_{};
    static inline bool hasSafeArea = false;
};

}  // namespace cs
