#include "scenes/GameScenes.h"

#include "engine/Scene.h"
#include "scenes/FrontendScenes.h"
#include "scenes/GameModes.h"
#include "scenes/SceneBuilders.h"

namespace cs {

void registerGameScenes() {
    SceneManager::Register("Consent", buildConsentScene);
    SceneManager::Register("SplashScreen", buildSplashScene);
    SceneManager::Register("MainMenu", buildMainMenuScene);
    registerModes();
    // Last: stand-ins only for mode scenes nobody has registered.
    registerFrontendScenes();
}

}  // namespace cs
