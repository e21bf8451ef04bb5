// The little parking lot behind the menu: sky with drifting clouds, a lot with two stall rows and
// a two-way lane of traffic, and a car in each row easing in and out of its stall. Everything is
// drawn from rounded rectangles and driven by game time, so a headless run is reproducible.
#pragma once
#include <functional>
#include <vector>

#include "engine/UI.h"

namespace cs {

class MenuBackdrop : public Component {
  public:
    // Offsets in reference pixels as a function of seconds since the scene started.
    struct Mover {
        Ref<RectTransform> rt;
        glm::vec2 baseMin{0.0f};
        glm::vec2 baseMax{0.0f};
        std::function<glm::vec2(double)> offset;
    };
    std::vector<Mover> movers;

    void Update() override;
    void pose(double t);

    // Builds the whole picture under `parent` (full-screen) and returns its animator.
    static MenuBackdrop* build(Transform* parent);

  private:
    double t_ = 0.0;
};

// A top-down car: body, roof, windows and wheels. Vertical cars face up; horizontal ones face right.
RectTransform* buildCar(Transform* parent, const std::string& name, glm::vec2 at, bool horizontal, Color body,
                        float scale = 1.0f);

}  // namespace cs
