#include "scenes/GameScenes.h"

#include "engine/Scene.h"
#include "scenes/SceneBuilders.h"

namespace cs {

void registerGameScenes() {
    SceneManager::Register("Consent", buildConsentScene);
    SceneManager::Register("SplashScreen", buildSplashScene);
    SceneManager::Register("MainMenu", buildMainMenuScene);
}

}  // namespace cs
