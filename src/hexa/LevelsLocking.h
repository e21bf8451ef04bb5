// The hexa level-select grid: HPLevelInformation on each entry (its button plays that level) and
// LevelsLocking on the panel (entries beyond "UnlockedLevels" cannot be pressed).
#pragma once
#include "engine/Object.h"

namespace cs {

class HPLevelInformation : public Component {
  public:
    int levelNum = 1;
    void Start() override;
    void SetLevelToPlay();
    bool bound() const { return bound_; }

  private:
    bool bound_ = false;
};

class LevelsLocking : public Component {
  public:
    Ref<GameObject> contentContainer;
    // Runs each time the panel is shown.
    void OnEnable() override;
    void Refresh();
};

// Best stars won on a hexa level, kept in the preferences ("HexaStars" + level), 0 when never won.
int hexaStars(int level);
// Keeps the better of the stored and the new count.
void recordHexaStars(int level, int stars);
// 3 at the optimal tap count, 2 up to half as many again, 1 otherwise.
int starsForTaps(int taps, int optimal);

}  // namespace cs
