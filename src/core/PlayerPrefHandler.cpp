// Stored-preference properties of the hexa-parking mode.
#include "core/PlayerPrefHandler.h"

#include "engine/Prefs.h"

namespace cs {
namespace {
constexpr const char* kCurrentLevelIndex = "CurrentLevelIndex";
constexpr const char* kUnlockedLevels = "UnlockedLevels";
constexpr int kDefault = 1;

// Written only at level ends, so saving each time costs nothing and a killed process does not
// lose the player's place.
void store(const char* key, int value) {
    PlayerPrefs::SetInt(key, value);
    PlayerPrefs::Save();
}
}  // namespace

int PlayerPrefHandler::CurrentLevelIndex() {
    return PlayerPrefs::GetInt(kCurrentLevelIndex, kDefault);
}
void PlayerPrefHandler::CurrentLevelIndex(int value) {
    store(kCurrentLevelIndex, value);
}

int PlayerPrefHandler::UnlockedLevels() {
    return PlayerPrefs::GetInt(kUnlockedLevels, kDefault);
}
void PlayerPrefHandler::UnlockedLevels(int value) {
    store(kUnlockedLevels, value);
}

}  // namespace cs
