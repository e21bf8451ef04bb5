/*
 * Builds the registry entry that describes the parking-jam board to the shared mode code: its
 * scene, card, rewards, world tags and autoplayer result.
 */
#include "parkingjam/ParkingJamMode.h"

#include "engine/Widgets.h"
#include "frontend/MenuBackdrop.h"
#include "parkingjam/Autoplayer.h"

namespace cs {

ModeEntry parkingJamMode() {
    ModeEntry e;
    e.id = "parkingjam";
    e.scene = "ParkingJam";
    e.cardName = "ParkingJamCard";
    e.title = "PARKING JAM";
    e.blurb = "Swipe every car out";
    e.colour = ui::palette::accent;
    // Runs later than this function, whenever a card is drawn, so it captures nothing and works
    // just on the tile passed in.
    e.drawCard = [](Transform* tile) {
        buildCar(tile, "CarA", {0.36f, 0.5f}, false, ui::palette::stop, 0.95f);
        buildCar(tile, "CarB", {0.7f, 0.3f}, true, Color::rgb255(0x4D, 0x9D, 0xF5), 0.7f);
    };
    e.rewardIndices = {kRewardSkipLevel, kRewardDoubleCoins, kRewardExtraMoves, kRewardPowerUps, kRewardRevive};
    e.worldTags = {"Draggable", "transparentCube", "granny", "train"};
    e.analyticsPrefix = "pj_level_";
    e.autoplayResult = autoplayResultOf<AutoplayRun>();
    return e;
}

}  // namespace cs
