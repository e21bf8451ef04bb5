// Stand-in scenes for modes still under construction: a friendly "coming soon" card with a home
// button, returning to the menu by itself after a few seconds.
#include "core/ModeRegistry.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "frontend/MenuBackdrop.h"
#include "engine/Widgets.h"
#include "frontend/ScreenFader.h"
#include "scenes/FrontendScenes.h"

namespace cs {
namespace {

using namespace ui;

// Runs the timed return to the menu. returnAfter is in seconds and is read once in Start, so a
// different delay has to be set before then.
class ComingSoonScreen : public Component {
  public:
    float returnAfter = 4.0f;
    void Start() override {
        // The fader may be absent; the card then appears without a fade and the return still
        // works.
        if (ScreenFader* fader = ScreenFader::Instance.get()) fader->FadeOut(0.6f, {}, true);
        Invoke([] { SceneManager::LoadScene("MainMenu"); }, returnAfter);
    }
};

// Created from back to front: backdrop, dim layer, card. The last line adds the component that
// starts the countdown, and HOME takes the same way back sooner.
void buildComingSoon(const std::string& title, Color tile) {
    GameObject* root = canvasRoot("ComingSoonCanvas");
    Transform* c = root->transform();
    MenuBackdrop::build(c);
    fill(c, "Dim", {0, 0}, {1, 1}, Color(0.08f, 0.12f, 0.18f, 0.35f));
    Image* panel = card(c, "Card", {0.5f, 0.5f}, {900, 760}, palette::card, 56, 14);
    Transform* p = panel->transform();
    Image* badge = box(p, "Badge", {0.5f, 0.78f}, {200, 200}, tile, 50);
    buildCar(badge->transform(), "Car", {0.5f, 0.5f}, false, Color::white(), 1.1f);
    label(p, "Title", title, {0.5f, 0.56f}, {820, 100}, 68, palette::ink);
    label(p, "Body", "Coming soon - the crew is still painting the lines.", {0.5f, 0.43f}, {820, 70}, 36,
          palette::inkSoft);
    ButtonStyle style;
    style.face = palette::go;
    style.shade = palette::goDark;
    style.textColor = Color::white();
    button(p, "HomeButton", "HOME", {0.5f, 0.18f}, {420, 130}, style,
           [] { SceneManager::LoadScene("MainMenu"); });
    GameObject::Create("ComingSoon", c)->AddComponent<ComingSoonScreen>();
}

void registerIfMissing(const std::string& name, const std::string& title, Color tile) {
    if (SceneManager::IsRegistered(name)) return;
    SceneManager::Register(name, [title, tile](Scene&) { buildComingSoon(title, tile); });
}

}  // namespace

void registerFrontendScenes() {
    for (const ModeEntry& m : ModeRegistry::all()) registerIfMissing(m.scene, m.title, m.colour);
}

}  // namespace cs
