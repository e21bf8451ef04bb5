// The "LotManagementAStar" scene: the lot controller, the car supply and pools, taps, the
// navigation crowd, the current level's scenery from content/lot/levels.json and the HUD.
#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "lot/LotContent.h"

namespace cs {

class Scene;

class GameController;
class WorldLabels;
class Transform;

void registerLotManagementScene();
void buildLotManagementScene(Scene& scene);

// The HUD, overlays and tutorial hand on the lot canvas, wired to the controller's fields; rec is
// the level being played (null when none could be loaded), hints the five points the hand shows.
void buildLotManagementUI(GameController& gc, WorldLabels& labels, Transform* canvas,
                          const LotLevelRecord* rec, const std::vector<glm::vec3>& hints);

// Later builds use these levels instead of content/lot/levels.json (tests, benches).
void setLotContent(std::vector<LotLevelRecord> levels);
void resetLotContent();
const std::vector<LotLevelRecord>& lotContent();

}  // namespace cs
