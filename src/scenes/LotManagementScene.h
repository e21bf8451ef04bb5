// The "LotManagementAStar" scene: the lot controller, the car supply and pools, taps, the
// navigation crowd, the current level's scenery from content/lot/levels.json and the HUD.
#pragma once
#include <vector>

#include "lot/LotContent.h"

namespace cs {

class Scene;

void registerLotManagementScene();
void buildLotManagementScene(Scene& scene);

// Later builds use these levels instead of content/lot/levels.json (tests, benches).
void setLotContent(std::vector<LotLevelRecord> levels);
void resetLotContent();
const std::vector<LotLevelRecord>& lotContent();

}  // namespace cs
