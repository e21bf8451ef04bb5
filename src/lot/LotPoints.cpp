/*
 * Paints price tags by the player's cash, lights a lamp briefly after a tap, and keeps screen
 * widgets over world anchors. Tags are repainted when their component is enabled and again on a
 * status call, so a change of cash shows only after one of these. Stands and slots share one flash
 * helper, which hands the switching off to a delayed call on the component itself.
 * WorldLabels::add records a hidden holder for an anchor, and LateUpdate then shows, moves or
 * hides the holders each frame.
 */
#include "lot/LotPoints.h"

#include <algorithm>

#include <string>

#include "core/SaveData.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Screen.h"

namespace cs {

namespace {

bool shownInScene(const Ref<GameObject>& g) {
    return g && g->activeInHierarchy();
}

// The hide callback runs through the owner's Invoke, after hideAfter. With no lamp the function
// returns before anything is scheduled.
void flash(Component& owner, const Ref<GameObject>& lamp, Color color, double hideAfter,
           std::function<void()> hide) {
    GameObject* g = lamp.get();
    if (!g) return;
    if (auto* mr = g->GetComponent<MeshRenderer>()) {
        mr->material.color = color;
        mr->material.emissive = Color(color.r, color.g, color.b, 0.8f);
    }
    g->SetActive(true);
    owner.Invoke(std::move(hide), hideAfter);
}

}  // namespace

// Cash equal to the price is enough: at a price of 50, cash of 49 gives red and 50 gives white.
// Without SaveData the number is still written and the colour stays as it was.
void refreshPriceTag(Text* text, int price) {
    if (!text) return;
    text->text = std::to_string(price);
    if (SaveData* s = SaveData::Instance.get())
        text->color = s->Cash < price ? Color(1, 0, 0, 1) : Color(1, 1, 1, 1);
}

// ---- StartPoint ----

void StartPoint::OnEnable() {
    if (PriceText) refreshPriceTag(PriceText.get(), StandPrice);
}

void StartPoint::setPurchaseStatusText() {
    // The stand's listener is the forgiving one: no tag, no text or a hidden tag leave it alone.
    if (!priceObj || !PriceText || !shownInScene(priceObj)) return;
    refreshPriceTag(PriceText.get(), StandPrice);
}

void StartPoint::StartLightDecision(Color color) {
    flash(*this, ColorObj, color, 0.4, [this] { disableColorObj(); });
}

void StartPoint::disableColorObj() {
    if (ColorObj) ColorObj->SetActive(false);
}

// ---- DestinationHandler ----

void DestinationHandler::OnEnable() {
    if (priceText) refreshPriceTag(priceText.get(), ParkPointPrice);
}

void DestinationHandler::checkPurchaseStatus() {
    if (!priceText || !shownInScene(priceObj)) return;
    refreshPriceTag(priceText.get(), ParkPointPrice);
}

void DestinationHandler::DestinationLightDecision(Color color) {
    flash(*this, ColorObj, color, 0.2, [this] { disableColorObj(); });
}

void DestinationHandler::disableColorObj() {
    if (ColorObj) ColorObj->SetActive(false);
}

// ---- NextLevelPurchase ----

void NextLevelPurchase::OnEnable() {
    if (PriceText) refreshPriceTag(PriceText.get(), nextLevelPrice);
}

void NextLevelPurchase::setPurchaseStatusText() {
    if (!PriceText || !shownInScene(priceObj)) return;
    refreshPriceTag(PriceText.get(), nextLevelPrice);
}

void NextLevelPurchase::show(bool shown) {
    if (priceObj) priceObj->SetActive(shown);
    if (purchaseButton) purchaseButton->SetActive(shown);
}

// ---- WorldLabels ----

void WorldLabels::Awake() {
    if (!instance) instance = this;
}

GameObject* WorldLabels::add(GameObject* anchor, glm::vec3 offset, glm::vec2 size, const std::string& name,
                             Layer layer) {
    // The layers are made on the first add, in the order of the Layer enum, because its value
    // indexes layers_ directly.
    if (layers_.empty())
        for (const char* n : {"Tags", "Bars", "Numbers"}) {
            GameObject* l = GameObject::Create(n, transform());
            l->AddComponent<RectTransform>()->stretch();
            layers_.emplace_back(l);
        }
    GameObject* parent = layers_[static_cast<size_t>(layer)].get();
    GameObject* g = GameObject::Create(name, parent ? parent->transform() : transform());
    auto* rt = g->AddComponent<RectTransform>();
    rt->place({0.5f, 0.5f}, size);
    // Hidden until place() has worked out a position, so it never shows at the centre of the
    // screen first.
    g->SetActive(false);
    entries_.push_back({anchor, offset, rt, size});
    return g;
}

bool WorldLabels::screenPoint(const GameObject* anchor, glm::vec2* px) const {
    Camera* cam = Camera::main();
    if (!cam) return false;
    // The holder's own active flag carries the result of the last place(), while the point is
    // projected afresh from the anchor.
    for (const Entry& e : entries_)
        if (e.anchor.get() == anchor && e.holder && e.holder->gameObject()->activeSelf()) {
            const glm::vec3 p = cam->WorldToScreenPoint(e.anchor->transform()->position() + e.offset);
            if (p.z <= 0.0f) return false;
            *px = {p.x, p.y};
            return true;
        }
    return false;
}

void WorldLabels::LateUpdate() {
    place(false);
}

void WorldLabels::place(bool) {
    Camera* cam = Camera::main();
    const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    for (Entry& e : entries_) {
        RectTransform* rt = e.holder.get();
        if (!rt) continue;
        GameObject* a = e.anchor.get();
        bool show = cam && a && a->activeInHierarchy();
        glm::vec3 p(0.0f);
        if (show) {
            p = cam->WorldToScreenPoint(a->transform()->position() + e.offset);
            // The margin keeps a label whose anchor is just off screen: x = -150 still shows it,
            // pulled in to the edge below, and x = -250 hides it.
            show = p.z > 0.0f && p.x > -200 && p.x < w + 200 && p.y > -200 && p.y < h + 200;
        }
        if (rt->gameObject()->activeSelf() != show) rt->gameObject()->SetActive(show);
        if (!show) continue;
        // Whole inside the screen, so a sign at the lot's edge is never cut off.
        const glm::vec2 half = e.size * (Canvas::scaleFactor() * 0.5f);
        // With w = 1000 and half.x = 60, an x of -150 becomes 60. A label wider than the screen is
        // centred instead, since clamp needs its lower bound not above its upper one.
        const float x = half.x * 2 < w ? std::clamp(p.x, half.x, w - half.x) : w / 2;
        const float y = half.y * 2 < h ? std::clamp(p.y, half.y, h - half.y) : h / 2;
        rt->place({x / w, y / h}, e.size);
    }
}

}  // namespace cs
