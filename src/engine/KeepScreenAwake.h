// Placed in a scene whose play must not be interrupted by the screen saver (a running board).
// While at least one is active and the running settings ask for it (Platform::neverSleep), the
// window backend keeps the screen on; menus let the desktop's own timeout apply.
#pragma once
#include "engine/Object.h"

namespace cs {

class KeepScreenAwake : public Component {
  public:
    void OnEnable() override { ++holders(); }
    void OnDisable() override { --holders(); }
    // Whether the screen should stay on now.
    static bool wanted();
    static int& holders() {
        static int n = 0;
        return n;
    }
};

}  // namespace cs
