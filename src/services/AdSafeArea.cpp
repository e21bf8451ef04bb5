/*
 * Turns a pixel rectangle into anchors for the component's own RectTransform. OnEnable and Start
 * both go through Refresh, which takes the area from GetSafeArea and hands it to ApplySafeArea.
 * Awake has to come first, since without Panel no anchors are set.
 */
#include "services/AdSafeArea.h"

#include <cstdio>

#include "engine/Log.h"

namespace cs {

void AdSafeArea::Awake() {
    Panel = GetComponent<RectTransform>();
}
void AdSafeArea::OnEnable() {
    Refresh();
}
void AdSafeArea::Start() {
    Refresh();
}

void AdSafeArea::Refresh() {
    Rect area = GetSafeArea();
    const bool portrait = Screen::height > Screen::width;
    const glm::ivec2 size{Screen::width, Screen::height};
    if (area == LastSafeArea && size == LastScreenSize && portrait) return;
    LastScreenSize = size;
    ApplySafeArea(area);
}

Rect AdSafeArea::GetSafeArea() const {
    Rect area = Screen::safeArea();
    if (Sim == SimDevice::None) return area;
    const auto& set = Sim == SimDevice::AdSpace_Bottom ? NSA_AdSpace_Bottom : NSA_AdSpace_Top;
    const Rect& n = set[Screen::height > Screen::width ? 1 : 0];
    const float w = float(Screen::width), h = float(Screen::height);
    // Scales the fractions to pixels: with AdSpace_Bottom on a 1080x1920 screen, y is 5/64 * 1920
    // = 150 and the height 59/64 * 1920 = 1770, so 150 pixels stay free.
    return Rect{n.x * w, n.y * h, n.width * w, n.height * h};
}

void AdSafeArea::ApplySafeArea(Rect r) {
    const float w = float(Screen::width), h = float(Screen::height);
    // An axis that does not conform takes the full screen, which gives anchors 0 to 1 there and
    // replaces the zero width of the reserved areas.
    if (!ConformX) {
        r.x = 0;
        r.width = w;
    }
    if (!ConformY) {
        r.y = 0;
        r.height = h;
    }
    if (w > 0 && h > 0 && Panel) {
        const glm::vec2 mn{r.x / w, r.y / h};
        const glm::vec2 mx{(r.x + r.width) / w, (r.y + r.height) / h};
        // Some devices report nonsense on the first call; keep the panel as it is then.
        if (mn.x >= 0 && mn.y >= 0 && mx.x >= 0 && mx.y >= 0) {
            Panel->anchorMin = mn;
            Panel->anchorMax = mx;
        }
    }
    if (Logging) {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "New safe area applied to %s: x=%g, y=%g, w=%g, h=%g on full extents w=%d, h=%d",
                      name().c_str(), r.x, r.y, r.width, r.height, Screen::width, Screen::height);
        Debug::Log(buf);
    }
}

}  // namespace cs
