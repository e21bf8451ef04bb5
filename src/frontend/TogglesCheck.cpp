/*
 * Counts toggle changes up and down, rechecking the button after each; the button starts out not
 * clickable.
 */
#include "frontend/TogglesCheck.h"

namespace cs {

void TogglesCheck::Awake() {
    if (!button) button = GetComponent<Button>();
}

void TogglesCheck::Start() {
    if (button) button->interactable = false;
}

void TogglesCheck::OnSwitch(bool on) {
    _nbToggleOn += on ? 1 : -1;
    if (button) button->interactable = _nbToggleOn > 2;
}

}  // namespace cs
