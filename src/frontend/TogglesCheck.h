// A button that becomes clickable only while more than two of the toggles feeding it are on
// (e.g. three consent boxes that must all be ticked).
#pragma once
#include "engine/UI.h"

namespace cs {

class TogglesCheck : public Component {
  public:
    int _nbToggleOn = 0;
    Ref<Button> button;

    void Awake() override;
    void Start() override;
    // Bound to the value change of each feeding toggle.
    void OnSwitch(bool on);
};

}  // namespace cs
