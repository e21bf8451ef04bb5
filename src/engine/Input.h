// One pointer abstraction for mouse and touch. Positions are screen pixels with the origin at the
// bottom-left and y up. Backends and tests feed raw pointer events; each frame they become touches
// with phases. The UI marks a touch that began on an interactable widget, and board code skips it.
#pragma once
#include <glm/glm.hpp>
#include <vector>

namespace cs {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
    bool overUI = false;
};

enum class Key { Escape, F1, Space, Enter, Left, Right, Up, Down, PageUp, PageDown, P, Count };

class Input {
public:
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // The first touch, seen as a mouse.
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButton(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static glm::vec2 mousePosition();

    static bool GetKeyDown(Key k);
    // Takes a key press out of this frame, so nothing after the caller acts on it too.
    static void consumeKey(Key k);

    // Feeding (backends, tests). Events queue up and take effect at the next frame's input step.
    static void pointerDown(int id, glm::vec2 px);
    static void pointerMove(int id, glm::vec2 px);
    static void pointerUp(int id, glm::vec2 px);
    static void pointerCancel(int id);
    static void keyDown(Key k);

    // The engine's input step: turns queued events into this frame's touches.
    static void beginFrame();
    static void markOverUI(int fingerId);
    static void reset();
};

}  // namespace cs
