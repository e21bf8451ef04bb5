/*
 * Turns a press on a level entry into a game start: the level number goes into the save, which is
 * written before the menu is asked to play registry place 0.
 */
#include "frontend/LevelInformation.h"

#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "engine/UI.h"
#include "frontend/GSF_MainMenu.h"

namespace cs {

void LevelInformation::Start() {
    // Bound late so the menu has numbered the grid first.
    Invoke(
        [this] {
            if (auto* b = GetComponent<Button>()) b->AddListener([this] { SetLevelToPlay(); });
        },
        0.25);
}

// Without save data the press does nothing.
void LevelInformation::SetLevelToPlay() {
    if (!SaveData::Instance) return;
    SaveData::Instance->ParkingLevel = levelNum;
    GSF_SaveLoad::SaveProgress();
    if (GSF_MainMenu* menu = GSF_MainMenu::instance.get()) menu->onMenuPlayClick(0);
}

}  // namespace cs
