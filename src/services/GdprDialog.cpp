// The privacy dialog players in GDPR regions see until they answer: three consent switches and a
// PLAY button that wakes up only when all three are on, or a plain way to play without tracking.
// It sits above every scene until it is answered.
#include "engine/Scene.h"
#include "engine/UI.h"
#include "engine/Widgets.h"
#include "services/LMTrackingModules.h"

namespace cs {

// Builds the whole dialog in code: a dimmed backdrop, a card with the text, one row per consent,
// and the two buttons. The choices are handled elsewhere in the class; the controls here only
// forward to CheckToggle, ValidateGDPR and DeclineGDPR.
void LMGDPR::buildDialog() {
    namespace pal = ui::palette;
    // A second call replaces the earlier dialog instead of stacking another on top.
    if (GPDR) GPDR->Destroy();
    GameObject* root = GameObject::Create("GDPRDialog");
    root->AddComponent<Canvas>()->sortingOrder = 950;
    root->AddComponent<RectTransform>()->stretch();
    SceneManager::DontDestroyOnLoad(root);
    GPDR = root;

    Image* dim = ui::fill(root->transform(), "Dim", {0, 0}, {1, 1}, Color(0.04f, 0.07f, 0.12f, 0.8f));
    // The backdrop fills the screen and takes the touches that miss the card, so the scene below
    // does not react to them.
    dim->raycastTarget = true;
    dim->blockTouches = true;
    Image* card = ui::card(root->transform(), "Card", {0.5f, 0.5f}, {940, 1240});
    Transform* c = card->transform();
    ui::label(c, "Title", "Before you play", {0.5f, 0.9f}, {840, 110}, 76, pal::ink);
    ui::label(c, "Body",
              "With your consent we send game events to\nthe publisher and show personalised ads.\n"
              "You can change this later in Settings.",
              {0.5f, 0.75f}, {840, 200}, 40, pal::inkSoft);

    const char* points[kTogglesNeeded] = {"I accept the Terms of Service", "I accept the Privacy Policy",
                                          "I agree to personalised ads"};
    // The callbacks hold a Ref and test it, so a press after this component is gone does nothing.
    Ref<LMGDPR> self = this;
    for (int i = 0; i < kTogglesNeeded; ++i) {
        // Rows go down the card in steps of 0.14: 0.56, 0.42 and 0.28, which leaves room for PLAY
        // at 0.15.
        const float y = 0.56f - 0.14f * static_cast<float>(i);
        ui::box(c, "Row" + std::to_string(i), {0.5f, y}, {840, 140}, pal::line, 30);
        ui::label(c, "Point" + std::to_string(i), points[i], {0.39f, y}, {600, 100}, 40, pal::ink,
                  TextAnchor::Left);
        Toggle* t = ui::toggle(c, "Consent" + std::to_string(i), {0.82f, y}, {170, 90}, false);
        // The listener passes only the new state, not which switch changed.
        t->AddListener([self](bool on) {
            if (self) self->CheckToggle(on);
        });
    }
    ui::ButtonStyle play;
    play.face = pal::go;
    play.shade = pal::goDark;
    play.textColor = Color::white();
    play.fontSize = 64;
    PlayButton = ui::button(c, "PlayButton", "PLAY", {0.5f, 0.15f}, {520, 150}, play, [self] {
        if (self) self->ValidateGDPR();
    });
    PlayButton->gameObject()->AddComponent<CanvasGroup>();
    ui::ButtonStyle plain;
    // Clear colours leave only the label visible. This button does not depend on the switches.
    plain.face = Color::clear();
    plain.shade = Color::clear();
    plain.textColor = pal::inkSoft;
    plain.fontSize = 38;
    ui::button(c, "DeclineButton", "Play without tracking", {0.5f, 0.05f}, {640, 90}, plain, [self] {
        if (self) self->DeclineGDPR();
    });
}

}  // namespace cs
