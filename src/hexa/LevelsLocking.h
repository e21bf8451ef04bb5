// The hexa level map: HPLevelInformation on each entry (its button plays that level) and
// LevelsLocking on the panel. Entries beyond "UnlockedLevels" cannot be played; a tap on one's lock
// says what opens it. The level being played is marked, and each solved level shows its stars and
// the fewest taps it was won in.
#pragma once
#include <string>

#include "engine/Object.h"
#include "engine/UI.h"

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
    // Where a tap on a locked entry says what opens it (optional).
    Ref<Text> lockMessage;
    // Runs each time the panel is shown.
    void OnEnable() override;
    void Refresh();
    void LockedTapped(int level);

    // What opens locked level `level` while "UnlockedLevels" is `unlocked`.
    static std::string lockHint(int level, int unlocked);
};

}  // namespace cs
