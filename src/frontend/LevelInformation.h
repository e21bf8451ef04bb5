// One entry of the test builds' level-select grid: plays parking-jam level `levelNum`.
#pragma once
#include "engine/Object.h"

namespace cs {

class LevelInformation : public Component {
  public:
    int levelNum = 1;  // 1-based, set by the menu at start

    void Start() override;
    void SetLevelToPlay();
};

}  // namespace cs
