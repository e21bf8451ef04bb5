// Shows a list of objects one after another (real time) when its scene starts, then removes
// itself: a cheap cascade for menus and result panels.
#pragma once
#include <vector>

#include "engine/Object.h"

namespace cs {

class EnableComponentsInOrder : public Component {
  public:
    float delayValue = 0.02f;
    std::vector<Ref<GameObject>> componentsToEnableWithDelay;

    void Start() override;

  private:
    Sequence reveal();
};

}  // namespace cs
