// Fits the panel it sits on to the device's safe area (the part free of notches and system bars),
// once, when the panel is created.
#pragma once
#include "engine/UI.h"

namespace cs {

class SafeArea : public Component {
  public:
    void Awake() override;
    // The anchors that make a full-screen panel cover `area` of a screen of the given size.
    static void anchorsFor(const Rect& area, float screenWidth, float screenHeight, glm::vec2& anchorMin,
                           glm::vec2& anchorMax);
};

}  // namespace cs
