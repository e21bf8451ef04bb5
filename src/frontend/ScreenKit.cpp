/*
 * Builds ready-made pieces of a mode's screen and 3D stage, and handles the keys that pause it.
 * The pause panel is a modal with a card on it, and its RESUME button is handed to the modal's
 * EscapeAction. pauseKeys therefore deals only with P on an open pause panel and leaves Escape
 * there to the panel itself.
 */
#include "frontend/ScreenKit.h"

#include "engine/Input.h"
#include "engine/Particles.h"
#include "engine/UISystem.h"

namespace cs::kit {

namespace pal = ui::palette;

ui::ButtonStyle style(Color face, Color shade, Color text, float font) {
    ui::ButtonStyle s;
    s.face = face;
    s.shade = shade;
    s.textColor = text;
    s.fontSize = font;
    return s;
}

GameObject* modal(Transform* canvas, const std::string& name, Color backdrop) {
    // Anchors from (0,0) to (1,1) stretch the backdrop over the whole canvas, leaving no edge
    // where a touch could reach the controls below.
    Image* dim = ui::fill(canvas, name, {0, 0}, {1, 1}, backdrop);
    dim->blockTouches = true;
    dim->raycastTarget = true;
    dim->gameObject()->AddComponent<EscapeAction>();
    dim->gameObject()->SetActive(false);
    return dim->gameObject();
}

void escapePresses(GameObject* panel, Button* b) {
    // A panel without an EscapeAction, such as one not made by modal(), is left as it is.
    if (auto* e = panel->GetComponent<EscapeAction>()) e->presses = b;
}

Text* coinChip(Transform* parent, const std::string& name, glm::vec2 at) {
    Image* chip = ui::card(parent, name, at, {330, 96}, Color::rgb255(0xFF, 0xF4, 0xD6), 48, 6);
    ui::icon(chip->transform(), "Coin", "coin", {0.18f, 0.5f}, {74, 74}, Color::white());
    // The label is returned rather than the chip, so the caller can write the amount or hand it to
    // a payout as its counter.
    return ui::label(chip->transform(), "Amount", "0", {0.6f, 0.5f}, {220, 80}, 50, pal::ink);
}

GameObject* pausePanel(Transform* canvas, const PauseActions& a) {
    GameObject* pause = modal(canvas, "PausePanel");
    Image* c = ui::card(pause->transform(), "Card", {0.5f, 0.52f}, {820, 820});
    Transform* ct = c->transform();
    ui::label(ct, "Title", "PAUSED", {0.5f, 0.85f}, {760, 120}, 86, pal::ink);
    escapePresses(pause, ui::button(ct, "ResumeButton", "RESUME", {0.5f, 0.6f}, {600, 150},
                                    style(pal::go, pal::goDark), a.resume));
    if (a.restart)
        ui::button(ct, "RestartButton", "RESTART", {0.5f, 0.38f}, {600, 130},
                   style(pal::accent, pal::accentDark, pal::ink, 46.0f), a.restart);
    // Without RESTART the button moves up from 0.16 to 0.3, closing part of the gap left under
    // RESUME at 0.6.
    ui::button(ct, "HomeButton", "HOME", {0.5f, a.restart ? 0.16f : 0.3f}, {600, 130},
               style(Color::rgb255(0xEE, 0xF2, 0xF6), pal::cardShade, pal::ink, 46.0f), a.home);
    return pause;
}

void pauseKeys(const Ref<GameObject>& pausePanel, bool canPause, const std::function<void()>& pause,
               const std::function<void()>& resume) {
    const bool esc = Input::GetKeyDown(Key::Escape), p = Input::GetKeyDown(Key::P);
    if (!esc && !p) return;
    // Tested before panelOpen() below, which would otherwise turn P away while the pause panel is
    // up.
    if (p && pausePanel && pausePanel->activeInHierarchy()) {
        resume();
        return;
    }
    if (!canPause || UISystem::panelOpen()) return;
    pause();
}

GameObject* sun(glm::vec3 euler, float shadowStrength) {
    GameObject* go = GameObject::Create("Directional Light");
    go->transform()->setEulerAngles(euler);
    auto* light = go->AddComponent<Light>();
    // A strength of 0 is a real setting and is applied; only a negative one leaves the light's
    // default alone.
    if (shadowStrength >= 0.0f) light->shadowStrength = shadowStrength;
    return go;
}

Camera* mainCamera(const std::string& name, glm::vec3 position, glm::vec3 euler, float fieldOfView, Color sky) {
    GameObject* go = GameObject::Create(name);
    go->tag = "MainCamera";
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = fieldOfView;
    cam->backgroundColor = sky;
    go->transform()->setPosition(position);
    go->transform()->setEulerAngles(euler);
    return cam;
}

GameObject* confetti(Camera* camera, glm::vec3 local) {
    GameObject* go = GameObject::Create("Celebration", camera->transform());
    // Local to the camera, so the confetti stays in the same place in view wherever the camera
    // goes.
    go->transform()->localPosition = local;
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->configure(ParticlePreset::Confetti);
    // Together with the inactive start below, this makes activating the object enough to set the
    // confetti off.
    ps->playOnAwake = true;
    go->SetActive(false);
    return go;
}

GameObject* ground(glm::vec2 size, Color color, float y) {
    GameObject* go = GameObject::Create("Ground");
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = Mesh::plane(size);
    mr->material.color = color;
    mr->castShadows = false;
    go->transform()->localPosition = {0.0f, y, 0.0f};
    return go;
}

}  // namespace cs::kit
