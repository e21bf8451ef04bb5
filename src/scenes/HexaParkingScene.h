// The "HPGamePlay" scene: the hexa-parking mode's level roots, controller, camera and screens.
#pragma once
#include <vector>

#include "hexa/data/HexaLevelData.h"

namespace cs {

class Scene;

void registerHexaParkingScene();
void buildHexaParkingScene(Scene& scene);

// Later builds use these records instead of content/hexa/levels.json (tests).
void setHexaContent(std::vector<hexa::LevelRecord> records);
// Forget the override and anything read, so the next build reads the file again.
void resetHexaContent();

}  // namespace cs
