/*
 * Works out where screen controls sit, what state they are in and whom they tell. Rectangles are
 * computed on each request by climbing the parent chain, and the slider uses its own to turn a
 * pixel into a value. Toggles and their group refer to each other, and switching one on makes the
 * group switch the others off. Toggles and sliders store their new state before calling listeners.
 */
#include "engine/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/UISystem.h"

namespace cs {

void Canvas::Awake() {
    UISystem::ensureInstalled();
}

// Checks the control's own flag, then the CanvasGroup on each object from its own up to the root;
// one that is off blocks it, and an inner group cannot override that.
bool Selectable::isInteractable() const {
    if (!interactable) return false;
    for (const Transform* t = transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

Color Selectable::currentTint() const {
    if (!isInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

// The smaller ratio wins, so the whole reference layout fits: ratios of 1.5 and 2 give 1.5.
float Canvas::scaleFactor() {
    return std::min(static_cast<float>(Screen::width) / kReferenceWidth,
                    static_cast<float>(Screen::height) / kReferenceHeight);
}

// Anchors are fractions of the parent's rectangle, offsets are reference units scaled to pixels. A
// canvas, or a parent without a RectTransform, means the full screen. With a parent 400 wide at x
// 0, both anchors 0.5, offsets -50 and 50 and scale 2, the result spans 100 to 300.
Rect RectTransform::screenRect() const {
    Rect parentRect{0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
    Transform* p = transform()->parent();
    if (p && !gameObject()->GetComponent<Canvas>())
        if (auto* prt = p->gameObject()->GetComponent<RectTransform>()) parentRect = prt->screenRect();
    const float s = Canvas::scaleFactor();
    float x0 = parentRect.x + anchorMin.x * parentRect.width + offsetMin.x * s;
    float y0 = parentRect.y + anchorMin.y * parentRect.height + offsetMin.y * s;
    float x1 = parentRect.x + anchorMax.x * parentRect.width + offsetMax.x * s;
    float y1 = parentRect.y + anchorMax.y * parentRect.height + offsetMax.y * s;
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Handles, not pointers: a panel torn down without its callbacks simply drops out.
std::vector<Ref<EscapeAction>>& EscapeAction::openList() {
    static std::vector<Ref<EscapeAction>> list;
    return list;
}
std::vector<EscapeAction*> EscapeAction::open() {
    std::erase_if(openList(), [](const Ref<EscapeAction>& r) { return !r; });
    std::vector<EscapeAction*> out;
    for (const Ref<EscapeAction>& r : openList()) out.push_back(r.get());
    return out;
}
// Entries stay in the order they were enabled, since OnDisable removes them and enabling again
// appends.
void EscapeAction::OnEnable() {
    if (std::find(openList().begin(), openList().end(), this) == openList().end()) openList().emplace_back(this);
}
void EscapeAction::OnDisable() {
    std::erase_if(openList(), [this](const Ref<EscapeAction>& r) { return !r || r == this; });
}
void EscapeAction::OnDestroy() { OnDisable(); }

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    auto listeners = onClick;  // a listener may rebuild the list
    for (auto& fn : listeners) fn();
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (checkmark) checkmark->gameObject()->SetActive(on);
}

void Toggle::setIsOn(bool on) {
    if (group) group->registerToggle(this);  // a group assigned by field still keeps one toggle on
    if (on == isOn_) {
        return;
    }
    if (!on && group && !group->allowSwitchOff) {
        // In a group one toggle stays on; switching it off by hand does nothing.
        bool anotherOn = false;
        for (Toggle* t : group->toggles())
            if (t != this && t->isOn()) anotherOn = true;
        if (!anotherOn) return;
    }
    isOn_ = on;
    if (checkmark) checkmark->gameObject()->SetActive(on);
    // The others report first: turning B on while A is on sends false to A's listeners, then true
    // to B's.
    if (on && group) group->notifyOn(this);
    auto listeners = onValueChanged;
    for (auto& fn : listeners) fn(on);
}

void Toggle::OnDestroy() {
    if (group) group->unregisterToggle(this);
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& t : toggles_)
        if (Toggle* p = t.get()) out.push_back(p);
    return out;
}

void ToggleGroup::registerToggle(Toggle* t) {
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.emplace_back(t);
    t->group = this;
}

void ToggleGroup::unregisterToggle(Toggle* t) {
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r == t; });
}

void ToggleGroup::OnDestroy() {
    for (Toggle* t : toggles()) t->group = nullptr;
    toggles_.clear();
}

void ToggleGroup::notifyOn(Toggle* on) {
    for (Toggle* t : toggles()) {
        if (t == on || !t->isOn()) continue;
        t->setIsOnWithoutNotify(false);
        if (t->checkmark) t->checkmark->gameObject()->SetActive(false);
        auto listeners = t->onValueChanged;
        for (auto& fn : listeners) fn(false);
    }
}

void Slider::setValueWithoutNotify(float v) {
    v = std::clamp(v, minValue, maxValue);
    if (wholeNumbers) v = std::round(v);
    value_ = v;
    // A range of 10 to 20 with value 15 fills 0.5; an empty range fills 0 and avoids dividing by
    // zero.
    if (fill) fill->fillAmount = maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f;
}

float Slider::valueAt(glm::vec2 px) const {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return value_;
    Rect r = rt->screenRect();
    float t = direction == SliderDirection::LeftToRight ? (r.width > 0 ? (px.x - r.x) / r.width : 0.0f)
                                                        : (r.height > 0 ? (px.y - r.y) / r.height : 0.0f);
    // A rectangle at x 100, 200 wide, and a pixel at 150 give 0.25, so a range of 0 to 8 yields 2;
    // pixels beyond the ends give the limits.
    return minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue);
}

void Slider::setValue(float v) {
    float old = value_;
    setValueWithoutNotify(v);
    // Compared after clamping and rounding, so going from 3 to 3.4 with whole numbers calls
    // nobody.
    if (value_ == old) return;
    auto listeners = onValueChanged;
    for (auto& fn : listeners) fn(value_);
}

}  // namespace cs
