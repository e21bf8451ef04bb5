// Fits a UI panel to the part of the screen the banner leaves free. All panels share one reserved
// area (`Sim`), set by AdSafeAreaManager; with none reserved they follow the device's safe area.
#pragma once
#include <array>

#include "engine/UI.h"

namespace cs {

enum class SimDevice { None = 0, AdSpace_Bottom = 1, AdSpace_Top = 2 };

class AdSafeArea : public Component {
  public:
    static inline SimDevice Sim = SimDevice::None;

    // Normalised usable areas, [0] landscape and [1] portrait. A zero width means "no horizontal
    // extent": panels that span the screen width turn ConformX off.
    std::array<Rect, 2> NSA_AdSpace_Bottom{Rect{0, 5.0f / 36.0f, 0, 31.0f / 36.0f},
                                           Rect{0, 5.0f / 64.0f, 0, 59.0f / 64.0f}};
    std::array<Rect, 2> NSA_AdSpace_Top{Rect{0, 0, 0, 31.0f / 36.0f}, Rect{0, 0, 0, 59.0f / 64.0f}};

    Ref<RectTransform> Panel;
    Rect LastSafeArea{};
    glm::ivec2 LastScreenSize{0, 0};
    bool ConformX = true;
    bool ConformY = true;
    bool Logging = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;

    void Refresh();
    // The area in pixels the panels should cover on the current screen.
    Rect GetSafeArea() const;
    void ApplySafeArea(Rect r);
};

}  // namespace cs
