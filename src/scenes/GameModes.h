// The table of the game's modes: every mode registers here, once, in menu order.
#pragma once

namespace cs {

// Fills the mode registry anew. Without scenes, only the entries: the menu's tests and tools that
// want the cards and rules without building a mode's scene (the stand-ins take their place).
void registerModes(bool withScenes = true);

}  // namespace cs
