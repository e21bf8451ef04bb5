// The shared screen kit every mode builds its screens with: button looks, modal panels that take
// every touch and stop Escape, guarded controller callbacks, the coin chip, the pause panel and the
// desktop keys that open and close it.
#pragma once
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/Render.h"
#include "engine/Ref.h"
#include "engine/Widgets.h"

namespace cs::kit {

ui::ButtonStyle style(Color face, Color shade, Color text = Color::white(), float font = 56.0f);

// A full-screen modal: a dimmed backdrop that swallows touches, inactive until shown. Escape stops
// here; a panel with a way back names the button Escape presses (escapePresses).
GameObject* modal(Transform* canvas, const std::string& name, Color backdrop = ui::palette::dim);
void escapePresses(GameObject* panel, Button* b);

// A click that calls the controller only while it lives: a button outliving its scene does nothing.
template <class C>
std::function<void()> call(C& controller, void (C::*fn)()) {
    Ref<C> ref = &controller;
    return [ref, fn] {
        if (ref) (ref.get()->*fn)();
    };
}
template <class C, class Fn>
std::function<void()> call(C* controller, Fn fn) {
    Ref<C> ref = controller;
    return [ref, fn] {
        if (ref) fn(*ref.get());
    };
}

// A pale chip with a coin and an amount, for the rewards of a win panel.
Text* coinChip(Transform* parent, const std::string& name, glm::vec2 at);

struct PauseActions {
    std::function<void()> resume, restart, home;  // restart may be empty: no RESTART button
};
// The "PAUSED" card: RESUME (what Escape presses), RESTART and HOME.
GameObject* pausePanel(Transform* canvas, const PauseActions& actions);

// The desktop keys every mode shares, called from the controller's Update: Escape or P pauses when
// `canPause` and no panel is open (an open panel has had its Escape already); P on the pause panel
// resumes.
void pauseKeys(const Ref<GameObject>& pausePanel, bool canPause, const std::function<void()>& pause,
               const std::function<void()>& resume);

// The stage a 3D mode plays on. The sun: a directional light at `euler` (shadowStrength < 0 keeps
// the light's own). The camera tagged "MainCamera". The celebration confetti, a child of the camera
// at `local`, inactive until a win shows it. A ground plane that takes no shadow of its own.
GameObject* sun(glm::vec3 euler, float shadowStrength = -1.0f);
Camera* mainCamera(const std::string& name, glm::vec3 position, glm::vec3 euler, float fieldOfView, Color sky);
GameObject* confetti(Camera* camera, glm::vec3 local);
GameObject* ground(glm::vec2 size, Color color, float y);

}  // namespace cs::kit
