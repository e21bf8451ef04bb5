// Hexa parking's entry in the mode registry, and the rewarded videos its controller owns.
#pragma once
#include "core/ModeRegistry.h"

namespace cs {

inline constexpr int kRewardHexaDouble = 4;
inline constexpr int kRewardHexaSkip = 5;

ModeEntry hexaMode();

}  // namespace cs
