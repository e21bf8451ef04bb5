/*
 * Turns each frame's touches and Escape presses into widget actions, and supplies the geometry
 * that decides what is hit. Graphics are gathered in draw order, walked backwards and tested
 * against their scaled rectangles, so the one drawn last wins. A touch is resolved to a target
 * once, when it begins; held_ then ties its finger id to that target until the finger is gone from
 * the input. Escape is routed before the touches of the same frame are handled.
 */
#include "engine/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Scene.h"

namespace cs {
namespace {

// Parents are added before their children, so children draw on top. An inactive or dying object
// cuts off its whole subtree, while a disabled graphic drops out alone.
void collect(GameObject* go, std::vector<Graphic*>& out) {
    if (!go->activeSelf() || go->destroyPending()) return;
    for (auto& c : go->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back(g);
    for (Transform* ch : go->transform()->children()) collect(ch->gameObject(), out);
}

// One enabled group with blocksRaycasts off, on the object or anywhere above it, is enough; a
// group further down cannot switch hits back on.
bool raycastsBlocked(const Graphic* g) {
    for (const Transform* t = g->transform(); t; t = t->parent())
        if (auto* cg = t->gameObject()->GetComponent<CanvasGroup>();
            cg && cg->enabled() && !cg->blocksRaycasts)
            return true;
    return false;
}

// The widget's own rectangle comes first, then that of its target graphic; with neither the result
// is a default Rect.
Rect rectOf(const Selectable* s) {
    if (auto* rt = s->GetComponent<RectTransform>()) return UISystem::drawnRect(rt);
    if (s->targetGraphic)
        if (auto* rt = s->targetGraphic->GetComponent<RectTransform>()) return UISystem::drawnRect(rt);
    return {};
}

// The widget under px, or the blocking graphic's null with blocked = true.
Selectable* pick(glm::vec2 px, bool* blocked) {
    *blocked = false;
    // Rebuilt on each call, so a panel opened or closed by an earlier click in the same frame
    // already counts.
    auto order = UISystem::graphicsInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget || raycastsBlocked(g)) continue;
        auto* rt = g->GetComponent<RectTransform>();
        if (!rt || !UISystem::drawnRect(rt).contains(px)) continue;
        auto* sel = g->gameObject()->GetComponentInParent<Selectable>();
        // A graphic without a usable widget does not end the search: unless it has blockTouches,
        // the loop goes on to whatever is drawn beneath it.
        if (sel && sel->isActiveAndEnabled() && sel->isInteractable()) return sel;
        if (g->blockTouches) {
            *blocked = true;
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

// The function-local static lives until the program ends, so the pointer given to
// Engine::addSystem stays valid.
UISystem& UISystem::instance() {
    static UISystem system;
    return system;
}

void UISystem::ensureInstalled() {
    Engine::addSystem(&instance());
}

std::vector<Graphic*> UISystem::graphicsInDrawOrder() {
    std::vector<Canvas*> canvases;
    for (Canvas* c : FindObjectsOfType<Canvas>()) {
        if (!c->enabled()) continue;
        // A canvas inside another draws with its parent.
        Transform* p = c->transform()->parent();
        if (p && p->gameObject()->GetComponentInParent<Canvas>()) continue;
        canvases.push_back(c);
    }
    // Stable, so canvases with equal sortingOrder keep the order in which they were found.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<Graphic*> out;
    for (Canvas* c : canvases) collect(c->gameObject(), out);
    return out;
}

// Scales are applied from the object outwards, each about the layout centre of the object that
// carries it. A span of 100 to 200 scaled by 0.5 becomes 125 to 175; a parent spanning 0 to 400,
// also at 0.5, then makes it 162.5 to 187.5, and the combined scale is 0.25.
Rect UISystem::drawnRect(const RectTransform* rt, float* sizeScale) {
    Rect r = rt->screenRect();
    glm::vec2 mn(r.x, r.y), mx(r.x + r.width, r.y + r.height);
    float k = 1.0f;
    for (const Transform* t = rt->transform(); t; t = t->parent()) {
        auto* a = t->gameObject()->GetComponent<RectTransform>();
        if (!a) break;
        const glm::vec2 s(t->localScale().x, t->localScale().y);
        if (s != glm::vec2(1.0f)) {
            Rect ar = a->screenRect();
            const glm::vec2 c(ar.x + ar.width * 0.5f, ar.y + ar.height * 0.5f);
            mn = c + (mn - c) * s;
            mx = c + (mx - c) * s;
            // The geometric mean turns an uneven scale into one number: (4, 1) gives 2.
            k *= std::sqrt(std::abs(s.x * s.y));
        }
        // Tested after the scaling above, so the canvas's own scale still counts.
        if (t->gameObject()->GetComponent<Canvas>()) break;
    }
    if (sizeScale) *sizeScale = k;
    // A negative scale swaps the corners; sorting them keeps width and height from going negative.
    const glm::vec2 lo = glm::min(mn, mx), hi = glm::max(mn, mx);
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

float UISystem::effectiveAlpha(const Graphic* g) {
    float a = g->color.a;
    for (const Transform* t = g->transform(); t; t = t->parent())
        if (auto* cg = t->gameObject()->GetComponent<CanvasGroup>(); cg && cg->enabled()) a *= cg->alpha;
    return a;
}

Selectable* UISystem::hitTest(glm::vec2 px) {
    bool blocked = false;
    return pick(px, &blocked);
}

// Differs from hitTest on a modal backdrop: no widget is returned there, but the touch still
// belongs to the UI.
bool UISystem::isOverUI(glm::vec2 px) {
    bool blocked = false;
    return pick(px, &blocked) || blocked;
}

bool UISystem::panelOpen() {
    for (EscapeAction* e : EscapeAction::open())
        if (e->isActiveAndEnabled()) return true;
    return false;
}

// The topmost panel is found by what is drawn last, not by the order of opening, so a panel needs
// at least one visible graphic to receive Escape.
bool UISystem::routeEscape() {
    if (!Input::GetKeyDown(Key::Escape) || !panelOpen()) return false;
    auto order = graphicsInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        EscapeAction* e = (*it)->gameObject()->GetComponentInParent<EscapeAction>();
        if (!e || !e->isActiveAndEnabled()) continue;
        // The key is used up even when the panel has no action or its button cannot be pressed at
        // the moment.
        Input::consumeKey(Key::Escape);
        if (Button* b = e->presses.get()) {
            if (b->isActiveAndEnabled() && b->isInteractable()) b->Click();
        } else if (e->onEscape) {
            // Runs a copy, because the action may replace onEscape or destroy its owner while it
            // is running.
            auto fn = e->onEscape;
            fn();
        }
        return true;
    }
    return false;
}

void UISystem::afterInput() {
    routeEscape();
    const auto& touches = Input::touches();
    std::erase_if(held_, [&](auto& kv) {
        bool present = std::any_of(touches.begin(), touches.end(),
                                   [&](const Touch& t) { return t.fingerId == kv.first; });
        if (!present && kv.second.target) kv.second.target->setPressedState(false);
        return !present;
    });
    for (const Touch& t : touches) {
        if (t.phase == TouchPhase::Began) {
            bool blocked = false;
            Selectable* target = pick(t.position, &blocked);
            if (!target && !blocked) {
                // Clears any older entry, so later phases of a reused finger id cannot drive the
                // previous widget.
                held_.erase(t.fingerId);
                continue;
            }
            Input::markOverUI(t.fingerId);
            // A touch on a backdrop is held with a null target: it is marked as UI, and its later
            // phases do nothing.
            held_[t.fingerId] = Held{Ref<Selectable>(target)};
            if (!target) continue;
            target->setPressedState(true);
            if (auto* slider = dynamic_cast<Slider*>(target)) slider->setValue(slider->valueAt(t.position));
            continue;
        }
        auto it = held_.find(t.fingerId);
        if (it == held_.end()) continue;
        Selectable* target = it->second.target.get();
        if (!target) continue;
        auto* slider = dynamic_cast<Slider*>(target);
        const bool inside = rectOf(target).contains(t.position);
        // Worked out anew each frame, so a widget disabled in the middle of a press neither clicks
        // nor stays tinted as pressed.
        const bool usable = target->isActiveAndEnabled() && target->isInteractable();
        switch (t.phase) {
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (slider) {
                    // A slider does not look at inside, so a drag keeps moving it after the finger
                    // leaves its rectangle.
                    if (usable && t.phase == TouchPhase::Moved) slider->setValue(slider->valueAt(t.position));
                } else {
                    target->setPressedState(inside && usable);
                }
                break;
            case TouchPhase::Ended:
                // Released before the listeners run, so they see the widget unpressed.
                target->setPressedState(false);
                if (usable && slider) {
                    slider->setValue(slider->valueAt(t.position));
                } else if (usable && inside) {
                    if (auto* button = dynamic_cast<Button*>(target)) button->Click();
                    if (auto* toggle = dynamic_cast<Toggle*>(target)) toggle->setIsOn(!toggle->isOn());
                }
                break;
            case TouchPhase::Canceled:
                target->setPressedState(false);
                break;
            case TouchPhase::Began:
                break;
        }
    }
}

}  // namespace cs
