// The arm a bumped vehicle waves at whoever hit it: a short scale wobble, then it tucks away.
#pragma once
#include "engine/Object.h"

namespace cs {

class ShakingArm : public Component {
  public:
    void OnEnable() override;
};

}  // namespace cs
