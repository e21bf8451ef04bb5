// The consent and splash scenes: the first two steps of every start.
#include "core/GSF_SplashScreen.h"
#include "core/Settings.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "scenes/SceneBuilders.h"
#include "services/ConsentScript.h"

namespace cs {
namespace {

const Color kSky = Color::rgb255(0x8E, 0xD1, 0xF5);
const Color kAsphalt = Color::rgb255(0x3A, 0x41, 0x4B);
const Color kInk = Color::rgb255(0x23, 0x2B, 0x36);
const Color kAccent = Color::rgb255(0xFF, 0xC1, 0x2E);

GameObject* canvasRoot(const char* name) {
    GameObject* root = GameObject::Create(name);
    root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>()->stretch();
    return root;
}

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
    Image* dialog = panel(root->transform(), "Dialog", {0.08f, 0.32f}, {0.92f, 0.68f}, Color::white(), 48);
    Transform* d = dialog->transform();
    label(d, "Title", "Welcome to Curbside", {0.5f, 0.82f}, {860, 110}, 64, kInk);
    label(d, "Body", "By playing you agree to our Terms and Privacy Policy.", {0.5f, 0.58f}, {860, 160}, 38, kInk);

    GameObject* holder = GameObject::Create("Consent", root->transform());
    auto* consent = holder->AddComponent<ConsentScript>();
    consent->PrivacyPolicyLink = Settings::link("privacyPolicyUrl", "privacyPolicyLink", "PRIVACY.md");
    consent->TermConditionsLink = Settings::link("termsUrl", "termsLink", "TERMS.md");
    consent->dialog = dialog->gameObject();

    auto linkButton = [&](const char* name, const char* text, float x, void (ConsentScript::*action)()) {
        GameObject* b = GameObject::Create(name, d);
        b->AddComponent<RectTransform>()->place({x, 0.24f}, {380, 120});
        auto* img = b->AddComponent<Image>();
        img->color = kAccent;
        img->cornerRadius = 36;
        auto* btn = b->AddComponent<Button>();
        btn->targetGraphic = img;
        Ref<ConsentScript> ref = consent;
        btn->AddListener([ref, action] {
            if (ref) (ref.get()->*action)();
        });
        label(b->transform(), "Label", text, {0.5f, 0.5f}, {360, 100}, 40, kInk);
    };
    linkButton("PrivacyButton", "Privacy", 0.27f, &ConsentScript::openPrivacyPolicy);
    linkButton("TermsButton", "Terms", 0.73f, &ConsentScript::openTermPolicy);
}

void buildSplashScene(Scene&) {
    GameObject* root = canvasRoot("SplashCanvas");
    panel(root->transform(), "Background", {0, 0}, {1, 1}, kSky);
    panel(root->transform(), "Road", {0, 0}, {1, 0.22f}, kAsphalt);
    label(root->transform(), "Title", "Curbside", {0.5f, 0.62f}, {1000, 220}, 150, Color::white());
    label(root->transform(), "Subtitle", "park it, swipe it, clear it", {0.5f, 0.54f}, {1000, 90}, 48, kInk);
    panel(root->transform(), "BarBack", {0.15f, 0.3f}, {0.85f, 0.325f}, Color(1, 1, 1, 0.6f), 24);
    Image* fill = panel(root->transform(), "BarFill", {0.15f, 0.3f}, {0.85f, 0.325f}, kAccent, 24);
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0;

    GameObject* holder = GameObject::Create("Splash", root->transform());
    auto* splash = holder->AddComponent<GSF_SplashScreen>();
    splash->WaitTime = 2.5f;
    splash->fillBar = fill;
}

}  // namespace cs
