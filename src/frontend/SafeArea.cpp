#include "frontend/SafeArea.h"

namespace cs {

void SafeArea::anchorsFor(const Rect& area, float w, float h, glm::vec2& anchorMin, glm::vec2& anchorMax) {
    anchorMin = {area.x / w, area.y / h};
    anchorMax = {(area.x + area.width) / w, (area.y + area.height) / h};
}

void SafeArea::Awake() {
    auto* rt = GetComponent<RectTransform>();
    // A zero-sized screen (no window yet) has no meaningful fractions; keep the authored anchors.
    if (!rt || Screen::width <= 0 || Screen::height <= 0) return;
    anchorsFor(Screen::safeArea(), float(Screen::width), float(Screen::height), rt->anchorMin, rt->anchorMax);
}

}  // namespace cs
