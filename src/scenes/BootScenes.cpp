// The consent and splash scenes: the first two steps of every start.
#include <algorithm>

#include "core/GSF_SplashScreen.h"
#include "core/Settings.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "frontend/MenuBackdrop.h"
#include "engine/Widgets.h"
#include "scenes/SceneBuilders.h"
#include "services/ConsentScript.h"

namespace cs {
namespace {

// A palette private to these two scenes' plain widgets; the splash screen below takes its colours
// from the shared ui palette instead, so a change here reaches the consent dialog alone.
const Color kSky = Color::rgb255(0x8E, 0xD1, 0xF5);
const Color kAsphalt = Color::rgb255(0x3A, 0x41, 0x4B);
const Color kInk = Color::rgb255(0x23, 0x2B, 0x36);
const Color kAccent = Color::rgb255(0xFF, 0xC1, 0x2E);
const Color kGo = Color::rgb255(0x3C, 0xC8, 0x64);

GameObject* canvasRoot(const char* name) {
    GameObject* root = GameObject::Create(name);
    root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>()->stretch();
    return root;
}

// Both offsets are zero, so the anchors alone fix the edges as fractions of the parent: the dialog
// from {0.08, 0.27} to {0.92, 0.73} takes 84% of the width and 46% of the height. Touches are
// switched off on the image because these panels are decoration, not controls.
Image* panel(Transform* parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax, Color c,
             float radius = 0) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->offsetMin = rt->offsetMax = {0, 0};
    auto* img = go->AddComponent<Image>();
    img->color = c;
    img->cornerRadius = radius;
    img->raycastTarget = false;
    return img;
}

// Unlike panel, this pins the text to one anchor point with a fixed size, so it keeps its
// dimensions when the parent stretches.
Text* label(Transform* parent, const char* name, const std::string& s, glm::vec2 at, glm::vec2 size, float fontSize,
            Color c) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>()->place(at, size);
    auto* t = go->AddComponent<Text>();
    t->text = s;
    t->fontSize = fontSize;
    t->color = c;
    return t;
}

}  // namespace

void buildConsentScene(Scene&) {
    GameObject* root = canvasRoot("ConsentCanvas");
    panel(root->transform(), "Background", {0, 0}, {1, 1}, kSky);
    Image* dialog = panel(root->transform(), "Dialog", {0.08f, 0.27f}, {0.92f, 0.73f}, Color::white(), 48);
    Transform* d = dialog->transform();
    label(d, "Title", "Welcome to Curbside", {0.5f, 0.86f}, {860, 110}, 64, kInk);
    label(d, "Body", "By playing you agree to our\nTerms and Privacy Policy.", {0.5f, 0.67f}, {860, 160}, 40, kInk);

    // The script sits beside the dialog under the canvas, not inside it, so switching the dialog
    // off leaves the script's own object active.
    GameObject* holder = GameObject::Create("Consent", root->transform());
    auto* consent = holder->AddComponent<ConsentScript>();
    consent->PrivacyPolicyLink = Settings::link("privacyPolicyUrl", "privacyPolicyLink", "PRIVACY.md");
    consent->TermConditionsLink = Settings::link("termsUrl", "termsLink", "TERMS.md");
    consent->dialog = dialog->gameObject();

    // Builds one button whose tap runs a ConsentScript method given as a member pointer. The
    // builder captures by reference, which is fine because it is called only within this function;
    // the listener outlives the function and therefore copies what it needs.
    auto consentButton = [&](const char* name, const char* text, glm::vec2 at, glm::vec2 size, Color face,
                             Color ink, void (ConsentScript::*action)()) {
        GameObject* b = GameObject::Create(name, d);
        b->AddComponent<RectTransform>()->place(at, size);
        auto* img = b->AddComponent<Image>();
        img->color = face;
        img->cornerRadius = 36;
        auto* btn = b->AddComponent<Button>();
        btn->targetGraphic = img;
        // The listener holds a Ref and tests it before the call, so a tap that arrives after the
        // script is gone does nothing.
        Ref<ConsentScript> ref = consent;
        btn->AddListener([ref, action] {
            if (ref) (ref.get()->*action)();
        });
        // The label keeps a margin of 10 units per side and scales its type with the button's
        // height: 380 by 120 gives a 360 by 100 label at size 43.2.
        label(b->transform(), "Label", text, {0.5f, 0.5f}, {size.x - 20, size.y - 20}, size.y * 0.36f, ink);
        return b;
    };
    consentButton("PrivacyButton", "Privacy", {0.27f, 0.45f}, {380, 120}, kAccent, kInk,
                  &ConsentScript::openPrivacyPolicy);
    consentButton("TermsButton", "Terms", {0.73f, 0.45f}, {380, 120}, kAccent, kInk, &ConsentScript::openTermPolicy);
    consent->playButton = consentButton("PlayButton", "PLAY", {0.5f, 0.17f}, {600, 160}, kGo, Color::white(),
                                        &ConsentScript::Yes);
    consent->playButton->SetActive(false);  // first starts only, 0.5 s in
}

namespace {

// Rides a little car along the loading bar's filled edge.
class BarRider : public Component {
  public:
    Ref<Image> bar;
    Ref<RectTransform> car;
    float from = 0.0f, to = 1.0f;  // anchor x of the bar's ends
    // Runs in the late pass so that a fill written during the frame's ordinary update is already
    // in place and the car does not trail the bar by a frame.
    void LateUpdate() override {
        Image* b = bar.get();
        RectTransform* c = car.get();
        if (!b || !c) return;
        // The clamp keeps the car on the bar whatever the fill says. With ends at 0.073 and 0.927,
        // a fill of 0.5 puts the car at 0.5.
        const float x = from + (to - from) * std::clamp(b->fillAmount, 0.0f, 1.0f);
        // Both anchors get the same x, so the car moves without being stretched; its y anchor
        // stays as built.
        c->anchorMin.x = c->anchorMax.x = x;
    }
};

}  // namespace

// The layers are added from back to front: backdrop, veil, shadow, title and then the cards.
void buildSplashScene(Scene&) {
    // The title card: the menu's parking lot behind the name, and the progress as a car on its way.
    GameObject* root = ui::canvasRoot("SplashCanvas");
    Transform* c = root->transform();
    MenuBackdrop::build(c);
    ui::fill(c, "Veil", {0, 0}, {1, 1}, Color(0.06f, 0.1f, 0.16f, 0.18f));
    Text* shadow = ui::label(c, "TitleShadow", "Curbside", {0.5f, 0.53f}, {1000, 220}, 180,
                             ui::palette::skyDeep.withAlpha(0.9f));
    // Placed a second time at the same anchor, now shifted 6 units right and 10 down, so the dark
    // copy shows past the white title's edge.
    shadow->gameObject()->GetComponent<RectTransform>()->place({0.5f, 0.53f}, {1000, 220}, {6, -10});
    Text* title = ui::label(c, "Title", "Curbside", {0.5f, 0.53f}, {1000, 220}, 180, Color::white());
    title->outlineColor = ui::palette::ink.withAlpha(0.35f);
    title->outlineWidth = 4;
    Image* tag = ui::card(c, "Tagline", {0.5f, 0.445f}, {640, 84}, ui::palette::accent, 42, 6);
    ui::label(tag->transform(), "Text", "park it, swipe it, clear it", {0.5f, 0.5f}, {620, 76}, 44, ui::palette::ink);

    Image* plate = ui::card(c, "Loading", {0.5f, 0.2f}, {820, 170}, Color::white().withAlpha(0.95f), 48, 8);
    Transform* pt = plate->transform();
    ui::label(pt, "Caption", "Opening the lot...", {0.5f, 0.74f}, {760, 60}, 38, ui::palette::inkSoft);
    ui::box(pt, "BarBack", {0.5f, 0.32f}, {700, 34}, ui::palette::cardShade, 17);
    Image* fill = ui::box(pt, "BarFill", {0.5f, 0.32f}, {700, 34}, ui::palette::go, 17);
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0;
    // The starting x of 0.073 matches the bar's left end worked out below, so the car does not
    // jump when the rider first places it.
    RectTransform* car = buildCar(pt, "Car", {0.073f, 0.32f}, true, ui::palette::stop, 0.6f);
    auto* rider = plate->gameObject()->AddComponent<BarRider>();
    rider->bar = fill;
    rider->car = car;
    // The bar is 700 wide, centred on a plate 820 wide, so its ends lie 350/820, about 0.427,
    // either side of the middle. A new width for the bar or the plate must be repeated here.
    rider->from = 0.5f - 350.0f / 820.0f;
    rider->to = 0.5f + 350.0f / 820.0f;

    GameObject* holder = GameObject::Create("Splash", c);
    auto* splash = holder->AddComponent<GSF_SplashScreen>();
    splash->WaitTime = 2.5f;
    // The script and the rider share this one image: whatever changes its fill also moves the car,
    // with no link between the two components.
    splash->fillBar = fill;
}

}  // namespace cs
