// The "ParkingJam" scene: the board controller, the level object with its builder and level
// state, the camera, the light, sounds and every panel of the mode. With --autoplay the scene also
// carries the autoplayer.
#pragma once
#include <vector>

#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs {

class Scene;
class SwipeManager;
class ParkingJamLevel;

void registerParkingJamScene();
void buildParkingJamScene(Scene& scene);
// The panels, HUD and popups on the scene's canvas, wired to the controller's fields.
void buildParkingJamUI(SwipeManager& sm, ParkingJamLevel& level);
// The rewarded-video buttons' spinners, the double-coins buttons and the revive panel's controller.
void buildParkingJamRewardsUI(SwipeManager& sm);

// Later builds use these templates and records instead of content/parkingjam (tests, tools).
void setParkingJamContent(Templates templates, std::vector<LevelData> levels);
// Forget the override and anything read, so the next build reads the files again.
void resetParkingJamContent();

}  // namespace cs
