// The UI's input step. Each frame, after input and before any Update: a touch that begins on an
// interactable widget is taken by that widget (and marked over-UI, so board code ignores it);
// releasing inside clicks a button or flips a toggle, dragging moves a slider. Topmost wins: higher
// canvas sortingOrder first, then later in the hierarchy (drawn later) first.
#pragma once
#include <glm/glm.hpp>
#include <map>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/UI.h"

namespace cs {

class UISystem : public EngineSystem {
  public:
    static UISystem& instance();
    // Registers the system with the engine once (every Canvas calls it when it wakes).
    static void ensureInstalled();

    void afterInput() override;

    // Every visible graphic of every active canvas, bottom first (the renderer's draw order).
    static std::vector<Graphic*> graphicsInDrawOrder();
    // The rectangle as drawn and hit: the layout rectangle with every transform scale on the way up
    // to the canvas applied about that object's own centre (pop-ups tweened from 0 to 1, button
    // punches). *sizeScale gets the combined scale for font sizes and corner radii.
    static Rect drawnRect(const RectTransform* rt, float* sizeScale = nullptr);
    // Product of the CanvasGroup alphas above a graphic and its own colour alpha.
    static float effectiveAlpha(const Graphic* g);
    // The widget a touch beginning at px would take, or null.
    static Selectable* hitTest(glm::vec2 px);
    // Whether a touch beginning at px lands on UI (an interactable widget or a touch-blocking graphic).
    static bool isOverUI(glm::vec2 px);
    // An open panel with an EscapeAction is showing.
    static bool panelOpen();
    // Escape this frame goes to the topmost open panel's EscapeAction; true when one took it.
    static bool routeEscape();

  private:
    struct Held {
        Ref<Selectable> target;
    };
    std::map<int, Held> held_;
};

}  // namespace cs
