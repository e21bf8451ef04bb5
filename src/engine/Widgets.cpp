/*
 * Builds the game's UI widgets in code as small trees of objects with a RectTransform and a
 * graphic. The composite controls are assembled from the simpler builders, whose images let
 * touches through, so a control is hit on the image of its own root object. Components with a
 * LateUpdate then keep derived state in step each frame: knob position, stack height, toast plate,
 * dimming and scaled rectangles. A toast is split between a text that playToast fades and a plate
 * that copies the text's alpha.
 */
#include "engine/Widgets.h"

#include <algorithm>

#include "engine/Tween.h"
#include "engine/UISystem.h"

namespace cs::ui {
namespace {

// Keeps a slider's knob over its value; the slider itself only knows the fill.
class SliderKnob : public Component {
  public:
    Ref<Slider> slider;
    Ref<RectTransform> knob;
    void LateUpdate() override {
        if (!slider || !knob) return;
        const float span = slider->maxValue - slider->minValue;
        // An empty range gives 0 instead of a division by zero. With a range of 0 to 10, value 2.5
        // gives 0.25.
        const float t = span > 0 ? (slider->value() - slider->minValue) / span : 0.0f;
        // Moving both x anchors together slides the knob along its parent without changing its
        // width, at any parent size.
        knob->anchorMin.x = knob->anchorMax.x = std::clamp(t, 0.0f, 1.0f);
        if (slider->fill) slider->fill->fillAmount = t;
    }
};

}  // namespace

RectTransform* node(Transform* parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                    glm::vec2 offsetMin, glm::vec2 offsetMax) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->offsetMin = offsetMin;
    rt->offsetMax = offsetMax;
    return rt;
}

Image* box(Transform* parent, const std::string& name, glm::vec2 at, glm::vec2 size, Color color,
           float radius, glm::vec2 offset) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>()->place(at, size, offset);
    auto* img = go->AddComponent<Image>();
    img->color = color;
    img->cornerRadius = radius;
    // Decoration must not catch touches meant for the control it sits on.
    img->raycastTarget = false;
    return img;
}

Image* fill(Transform* parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax, Color color,
            float radius) {
    RectTransform* rt = node(parent, name, anchorMin, anchorMax);
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->color = color;
    img->cornerRadius = radius;
    img->raycastTarget = false;
    return img;
}

Image* card(Transform* parent, const std::string& name, glm::vec2 at, glm::vec2 size, Color color,
            float radius, float shadeDrop) {
    Image* img = box(parent, name, at, size, color, radius);
    // A drop of 8 gives a shadow 8 units down with softness 16. At zero or below, the image keeps
    // its default shadow settings.
    if (shadeDrop > 0) {
        img->shadowColor = Color(0.05f, 0.12f, 0.22f, 0.28f);
        img->shadowOffset = {0, -shadeDrop};
        img->shadowSoftness = shadeDrop * 2.0f;
    }
    return img;
}

Image* icon(Transform* parent, const std::string& name, const std::string& iconName, glm::vec2 at,
            glm::vec2 size, Color color) {
    Image* img = box(parent, name, at, size, color);
    img->icon = iconName;
    return img;
}

Text* label(Transform* parent, const std::string& name, const std::string& text, glm::vec2 at, glm::vec2 size,
            float fontSize, Color color, TextAnchor align) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>()->place(at, size);
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = align;
    return t;
}

Text* toast(Transform* parent, const std::string& name, glm::vec2 at, glm::vec2 size, float fontSize) {
    // The plate comes first so it draws under the text.
    Image* plate = box(parent, name + "Plate", at, size, Color::white().withAlpha(0.0f), size.y * 0.5f);
    plate->raycastTarget = false;
    plate->shadowColor = Color(0, 0, 0, 0);
    plate->shadowOffset = {0, -6};
    Text* t = label(parent, name, "", at, size, fontSize, palette::ink);
    // The text starts inactive and playToast turns it on. The plate stays active, since its own
    // LateUpdate has to run to show and hide it.
    t->gameObject()->SetActive(false);
    auto* p = plate->gameObject()->AddComponent<ToastPlate>();
    p->text = t;
    p->plate = plate;
    p->at = at;
    p->maxSize = size;
    return t;
}

// Stacks the active children downwards from the top edge, then resizes its own rectangle to wrap
// them. With padding 20, spacing 10 and heights 100 and 50, the children span 20 to 120 and 130 to
// 180, and the total is 200.
void StackLayout::LateUpdate() {
    auto* own = GetComponent<RectTransform>();
    if (!own) return;
    float y = padding;
    bool first = true;
    for (Transform* ch : transform()->children()) {
        GameObject* go = ch->gameObject();
        auto* rt = go->GetComponent<RectTransform>();
        if (!rt || !go->activeSelf()) continue;
        // The height is read from the offsets, which equal it only when both y anchors match. The
        // rewrite below keeps their difference at h, so repeating this each frame gives the same
        // layout.
        const float h = (rt->anchorMax.y - rt->anchorMin.y) > 0.0f ? 0.0f : rt->offsetMax.y - rt->offsetMin.y;
        if (h <= 0.0f) continue;  // stretched children (backgrounds) follow the card by themselves
        // Spacing is added before a child that counts, so skipped children leave no gap and none
        // trails the last one.
        if (!first) y += spacing;
        first = false;
        rt->anchorMin.y = rt->anchorMax.y = 1.0f;
        rt->offsetMax.y = -y;
        rt->offsetMin.y = -(y + h);
        y += h;
    }
    const float height = y + padding;
    // The rectangle grows and shrinks about its middle, so a change in content does not shift its
    // centre.
    const float centre = (own->offsetMin.y + own->offsetMax.y) * 0.5f;
    own->offsetMin.y = centre - height * 0.5f;
    own->offsetMax.y = centre + height * 0.5f;
}

// Fades the text in over 0.3 s, holds it, then fades it out and deactivates it; a stay of 2 takes
// about 2.6 s. The alpha of textClr is ignored, because the tweens drive alpha from 0 to 1 and
// back.
void playToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration) {
    if (!messageUi) return;
    messageUi->text = msg;
    messageUi->gameObject()->SetActive(true);
    messageUi->color = textClr.withAlpha(0.0f);
    // Stops a fade left from an earlier message before starting a new one; otherwise both would
    // write alpha, and the old one could hide the new message.
    Tweens::Kill(messageUi);
    // The callbacks run later, when the text may already be destroyed, so they hold a Ref and test
    // it before use.
    Ref<Text> ref = messageUi;
    auto setAlpha = [ref](float a) {
        if (ref) ref->color.a = a;
    };
    Tweens::Float(messageUi, 0.0f, 1.0f, 0.3f, setAlpha)
        ->SetEase(Ease::Linear)
        ->OnComplete([ref, setAlpha, stayDuration] {
            if (!ref) return;
            Tweens::Float(ref.get(), 1.0f, 0.0f, 0.3f, setAlpha)
                ->SetEase(Ease::Linear)
                ->SetDelay(stayDuration)
                ->OnComplete([ref] {
                    if (ref) ref->gameObject()->SetActive(false);
                });
        });
}

void DimWhilePanelOpen::LateUpdate() {
    // Changes alpha alone, so the shade keeps whatever colour it was built with.
    if (Image* img = shade.get()) img->color.a = UISystem::panelOpen() ? palette::dim.a : 0.0f;
}

void ToastPlate::LateUpdate() {
    Image* img = plate.get();
    Text* t = text.get();
    if (!img) return;
    // The plate hides through alpha when the text is missing, inactive or empty, and otherwise
    // follows the text's fade.
    const bool visible = t && t->gameObject()->activeInHierarchy() && !t->text.empty();
    const float a = visible ? t->color.a : 0.0f;
    img->color.a = 0.94f * a;
    img->shadowColor.a = 0.25f * a;
    if (!visible) return;
    // A bold face runs about 0.6 em per glyph; the text shrinks to fit, so the pill never grows past it.
    const float w = std::min(maxSize.x + 40.0f, static_cast<float>(t->text.size()) * t->fontSize * 0.6f + 70.0f);
    // Ten characters at size 40 ask for 310 wide. The lower bound of twice the height keeps a
    // short message pill-shaped.
    if (auto* rt = img->GetComponent<RectTransform>()) rt->place(at, {std::max(w, maxSize.y * 2.0f), maxSize.y});
}

Button* button(Transform* parent, const std::string& name, const std::string& caption, glm::vec2 at,
               glm::vec2 size, const ButtonStyle& style, std::function<void()> onClick) {
    // The plate is the button's own image so the whole chunky shape takes the touch.
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>()->place(at, size);
    auto* plate = go->AddComponent<Image>();
    plate->color = style.shade;
    plate->cornerRadius = style.radius;
    auto* face = fill(go->transform(), "Face", {0, 0}, {1, 1}, style.face, style.radius);
    // Lifting the face's bottom edge by drop leaves a strip of the darker plate showing below it,
    // which gives the button its thickness.
    face->gameObject()->GetComponent<RectTransform>()->offsetMin = {0, style.drop};
    if (!caption.empty()) {
        Text* t =
            label(face->transform(), "Label", caption, {0.5f, 0.5f}, size, style.fontSize, style.textColor);
        // Replaces the fixed placement, so the caption's rectangle follows the face, not the full
        // button.
        t->gameObject()->GetComponent<RectTransform>()->stretch();
    }
    auto* b = go->AddComponent<Button>();
    b->targetGraphic = plate;
    // An empty function is not registered, since calling one would throw.
    if (onClick) b->AddListener(std::move(onClick));
    return b;
}

Button* iconButton(Transform* parent, const std::string& name, const std::string& iconName, glm::vec2 at,
                   float diameter, Color face, Color iconColor, std::function<void()> onClick) {
    // Proportions follow the diameter: 100 gives a radius of 50, a drop of 8 and an icon 56 wide.
    ButtonStyle style;
    style.face = face;
    style.shade = lerp(face, palette::ink, 0.25f);
    style.radius = diameter * 0.5f;
    style.drop = diameter * 0.08f;
    Button* b = button(parent, name, "", at, {diameter, diameter}, style, std::move(onClick));
    // Relies on the child name set in button(). The icon goes on the face so that it is centred
    // there and not on the whole plate.
    Transform* faceT = b->transform()->Find("Face");
    icon(faceT, "Icon", iconName, {0.5f, 0.5f}, {diameter * 0.56f, diameter * 0.56f}, iconColor);
    return b;
}

Toggle* toggle(Transform* parent, const std::string& name, glm::vec2 at, glm::vec2 size, bool on) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>()->place(at, size);
    auto* track = go->AddComponent<Image>();
    track->color = Color::rgb255(0xC9, 0xD3, 0xDD);
    track->cornerRadius = size.y * 0.5f;
    // Leaves a margin of 8 around the knob. At height 80 the knob is 64 and its centre sits 40
    // from the end, so it spans 8 to 72.
    const float knob = size.y - 16.0f;
    box(go->transform(), "KnobOff", {0, 0.5f}, {knob, knob}, Color::white(), knob * 0.5f, {size.y * 0.5f, 0});
    // Created after KnobOff so that it draws over it. KnobOn is its child, so the green face and
    // the right-hand knob appear and vanish together.
    Image* onFace = fill(go->transform(), "Checkmark", {0, 0}, {1, 1}, palette::go, size.y * 0.5f);
    box(onFace->transform(), "KnobOn", {1, 0.5f}, {knob, knob}, Color::white(), knob * 0.5f,
        {-size.y * 0.5f, 0});
    auto* t = go->AddComponent<Toggle>();
    t->targetGraphic = track;
    t->checkmark = onFace;
    setToggleSilently(t, on);
    return t;
}

Toggle* chip(Transform* parent, const std::string& name, const std::string& caption, glm::vec2 at,
             glm::vec2 size, bool on) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>()->place(at, size);
    auto* back = go->AddComponent<Image>();
    back->color = Color::rgb255(0xEC, 0xF1, 0xF6);
    back->cornerRadius = 30;
    label(go->transform(), "Label", caption, {0.5f, 0.5f}, size, 40, palette::inkSoft);
    // The on state is a second face with its own copy of the caption, laid exactly over the first,
    // so switching needs no recolouring.
    Image* onFace = fill(go->transform(), "Checkmark", {0, 0}, {1, 1}, palette::skyDeep, 30);
    label(onFace->transform(), "Label", caption, {0.5f, 0.5f}, size, 40, Color::white());
    auto* t = go->AddComponent<Toggle>();
    t->targetGraphic = back;
    t->checkmark = onFace;
    setToggleSilently(t, on);
    return t;
}

Slider* slider(Transform* parent, const std::string& name, glm::vec2 at, glm::vec2 size, float value) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>()->place(at, size);
    auto* hit = go->AddComponent<Image>();
    // Invisible but as large as the whole control, so a touch above or below the 22-unit track
    // still reaches the slider.
    hit->color = Color::clear();
    Image* track =
        box(go->transform(), "Track", {0.5f, 0.5f}, {size.x, 22}, Color::rgb255(0xD9, 0xE2, 0xEA), 11);
    // Stretches the track across the control's width while its y offsets keep the height at 22.
    track->gameObject()->GetComponent<RectTransform>()->anchorMin.x = 0;
    track->gameObject()->GetComponent<RectTransform>()->anchorMax.x = 1;
    track->gameObject()->GetComponent<RectTransform>()->offsetMin.x = 0;
    track->gameObject()->GetComponent<RectTransform>()->offsetMax.x = 0;
    Image* fillImg = fill(track->transform(), "Fill", {0, 0}, {1, 1}, palette::skyDeep, 11);
    fillImg->fillMethod = FillMethod::Horizontal;
    const float k = size.y;
    Image* knob = box(go->transform(), "Handle", {0, 0.5f}, {k, k}, Color::white(), k * 0.5f);
    knob->outline = palette::skyDeep;
    knob->outlineWidth = 6;
    auto* s = go->AddComponent<Slider>();
    s->targetGraphic = hit;
    s->fill = fillImg;
    s->handle = knob;
    s->setValueWithoutNotify(value);
    // Reads the value back from the slider instead of using the argument, so the fill matches what
    // the slider actually stored.
    fillImg->fillAmount = s->value();
    auto* sync = go->AddComponent<SliderKnob>();
    sync->slider = s;
    sync->knob = knob->gameObject()->GetComponent<RectTransform>();
    // Run once by hand so the knob is already in place before the first regular LateUpdate.
    sync->LateUpdate();
    return s;
}

void ScaleFollower::Awake() {
    if (auto* rt = GetComponent<RectTransform>()) {
        // The unscaled rectangle is remembered here, and LateUpdate works from it. Offsets that
        // other code sets later are overwritten.
        baseMin_ = rt->offsetMin;
        baseMax_ = rt->offsetMax;
    }
}

void ScaleFollower::LateUpdate() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const glm::vec2 k{transform()->localScale.x, transform()->localScale.y};
    // Scales about the rectangle's centre, from the saved offsets, so the factor does not compound
    // from frame to frame: -50 to 50 at scale 1.2 stays -60 to 60.
    const glm::vec2 centre = (baseMin_ + baseMax_) * 0.5f;
    const glm::vec2 half = (baseMax_ - baseMin_) * 0.5f * k;
    rt->offsetMin = centre - half;
    rt->offsetMax = centre + half;
}

// Sets the state without notifying listeners, for showing a stored value as opposed to a player's
// choice. A null toggle is ignored.
void setToggleSilently(Toggle* t, bool on) {
    if (t) t->setIsOnWithoutNotify(on);
}

// Creates the object without a parent; widgets are then built under its transform. The stretched
// rectangle gives their anchors the full canvas to refer to.
GameObject* canvasRoot(const std::string& name, int sortingOrder) {
    GameObject* root = GameObject::Create(name);
    root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    root->AddComponent<RectTransform>()->stretch();
    return root;
}

}  // namespace cs::ui
