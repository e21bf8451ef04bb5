// The "ParkingJam" scene: the board controller, the level object with its builder and level
// state, the camera, the light, sounds and every panel of the mode. With --autoplay the scene also
// carries the autoplayer.
#pragma once

namespace cs {

class Scene;
class SwipeManager;
class ParkingJamLevel;

void registerParkingJamScene();
void buildParkingJamScene(Scene& scene);
// The panels, HUD and popups on the scene's canvas, wired to the controller's fields.
void buildParkingJamUI(SwipeManager& sm, ParkingJamLevel& level);

}  // namespace cs
