/*
 * Rebuilds the mode registry from empty, adding the six modes in the order they are to be listed.
 * Each mode module supplies its own entry; the scene hook is attached here, or left out when the
 * caller wants entries without scenes.
 */
#include "scenes/GameModes.h"

#include "core/ModeRegistry.h"
#include "daily/DailyMode.h"
#include "editor/EditorMode.h"
#include "editor/EditorScreen.h"
#include "hexa/HexaMode.h"
#include "lot/LotMode.h"
#include "parkingjam/ParkingJamMode.h"
#include "scenes/HexaParkingScene.h"
#include "scenes/LotManagementScene.h"
#include "scenes/ParkingJamScene.h"
#include "tapcar/TapCarMode.h"

namespace cs {
namespace {

// When scenes are off the entry keeps whatever hook it came with; nothing is cleared here.
ModeEntry withScenes(ModeEntry e, bool on, void (*registerScenes)()) {
    if (on) e.registerScenes = registerScenes;
    return e;
}

}  // namespace

void registerModes(bool scenes) {
    // Clearing first lets this run again without doubling the entries.
    ModeRegistry::clear();
    ModeRegistry::add(withScenes(parkingJamMode(), scenes, registerParkingJamScene));
    ModeRegistry::add(withScenes(lotMode(), scenes, registerLotManagementScene));
    ModeRegistry::add(withScenes(hexaMode(), scenes, registerHexaParkingScene));
    ModeRegistry::add(withScenes(editor::editorMode(), scenes, editor::registerBoardEditorScene));
    ModeRegistry::add(withScenes(daily::dailyMode(), scenes, daily::registerDailyScene));
    // The guide's example mode, in its own folder with its own scene.
    ModeEntry tapCar = tapCarMode();
    // This entry brings its own hook, so it has to be removed rather than merely not added.
    if (!scenes) tapCar.registerScenes = nullptr;
    ModeRegistry::add(std::move(tapCar));
}

}  // namespace cs
