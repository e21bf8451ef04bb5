// Registers every scene of the game with the scene manager, by the names the scene chain uses.
#pragma once
#include <string>

namespace cs {

// The first scene of a normal start: the consent step.
inline constexpr const char* kFirstScene = "Consent";

void registerGameScenes();

}  // namespace cs
