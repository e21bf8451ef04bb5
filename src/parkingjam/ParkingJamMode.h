// The parking-jam board's entry in the mode registry, and the rewarded videos its controllers own.
#pragma once
#include "core/ModeRegistry.h"

namespace cs {

inline constexpr int kRewardSkipLevel = 0;
inline constexpr int kRewardDoubleCoins = 1;
inline constexpr int kRewardExtraMoves = 2;
inline constexpr int kRewardPowerUps = 3;
inline constexpr int kRewardRevive = 6;

ModeEntry parkingJamMode();

}  // namespace cs
