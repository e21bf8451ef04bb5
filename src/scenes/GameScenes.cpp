#include "scenes/GameScenes.h"

#include "engine/Scene.h"
#include "editor/EditorScreen.h"
#include "scenes/FrontendScenes.h"
#include "scenes/SceneBuilders.h"
#include "scenes/ParkingJamScene.h"
#include "scenes/HexaParkingScene.h"
#include "scenes/LotManagementScene.h"

namespace cs {

void registerGameScenes() {
    SceneManager::Register("Consent", buildConsentScene);
    SceneManager::Register("SplashScreen", buildSplashScene);
    SceneManager::Register("MainMenu", buildMainMenuScene);
    registerParkingJamScene();
    registerHexaParkingScene();
    registerLotManagementScene();
    editor::registerBoardEditorScene();
    // Last: stand-ins only for mode scenes nobody has registered.
    registerFrontendScenes();
}

}  // namespace cs
