// The lot manager's entry in the mode registry, and the rewarded video its controller owns.
#pragma once
#include "core/ModeRegistry.h"

namespace cs {

inline constexpr int kRewardLotDoubleCash = 7;
// Cash that opens the lot manager before its level (the menu's unlock panel).
inline constexpr int kLotUnlockPrice = 5000;

ModeEntry lotMode();

}  // namespace cs
