/*
 * Holds the one GameManager in a function-local static, built at the first request, and ties the
 * session's start to the save loader. Initialized is set last, once the record is loaded, and is
 * what keeps EnsureSessionInitialized from loading twice.
 */
#include "core/GameManager.h"

#include <memory>
#include <utility>

#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "engine/Prefs.h"

namespace cs {
namespace {
std::unique_ptr<GameManager>& holder() {
    static std::unique_ptr<GameManager> instance;
    return instance;
}
}  // namespace

GameManager& GameManager::Instance() {
    auto& h = holder();
    if (!h) h.reset(new GameManager());
    return *h;
}

void GameManager::resetForTests() { holder().reset(); }

const char* sceneName(Scenes s) {
    switch (s) {
        case Scenes::SplashScreen: return "SplashScreen";
        case Scenes::MainMenu: return "MainMenu";
        case Scenes::LevelSelection: return "LevelSelection";
        case Scenes::PlayerSelection: return "PlayerSelection";
        case Scenes::GamePlay: return "GamePlay";
        case Scenes::EndLess: return "EndLess";
        case Scenes::GamePlay_Multiplayer: return "GamePlay_Multiplayer";
    }
    return "MainMenu";
}

void InitializeSession() {
    // Must come before the load: LoadProgress leaves a field as it is when the file lacks that
    // member, so an older record would keep its values there.
    SaveData::Instance = std::make_shared<SaveData>();
    GSF_SaveLoad::LoadProgress();
    GameManager::Instance().Initialized = true;
}

void EnsureSessionInitialized() {
    if (!GameManager::Instance().Initialized) InitializeSession();
}

bool TakeDamagedFileNotice() {
    const bool save = std::exchange(GameManager::Instance().progressFileDamaged, false);
    // Fetched before the || below, which would otherwise skip this call when the save was damaged
    // and leave the report for a later ask.
    const bool prefs = PlayerPrefs::TakeDamageReport();
    return save || prefs;
}

}  // namespace cs
