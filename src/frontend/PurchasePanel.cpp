/*
 * Spends the save's cash to open a mode early, and leads on to the player selection scene. A
 * purchase takes the price, tells the balance listeners, runs the mode's own opening step, saves,
 * and then refreshes the menu. A refusal shows a note instead, which a coroutine on this component
 * hides again.
 */
#include "frontend/PurchasePanel.h"

#include "core/GSF_SaveLoad.h"
#include "core/ModeRegistry.h"
#include "core/SaveData.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "frontend/GSF_MainMenu.h"
#include "frontend/Payouts.h"

namespace cs {

void PurchasePanel::UnlockwithCoins() {
    SaveData* save = SaveData::Instance.get();
    const ModeEntry* mode = ModeRegistry::byId(modeId);
    const int price = mode ? mode->earlyUnlockCash : 0;
    // No save, an unknown mode id and a price of 0 are refused just like too little cash. At a
    // price of 5000, a balance of 5000 passes and leaves 0, while 4999 is refused.
    if (save && mode && price > 0 && save->Cash > price - 1) {
        save->Cash -= price;
        Payouts::announce(Currency::Cash);
        if (Button* b = CarEscapeMode.get()) {
            b->interactable = true;
            if (b->transform()->childCount() > 0) b->gameObject()->child(0)->gameObject()->SetActive(false);
        }
        // Comes before SaveProgress, so the spent cash and what the mode changes in the save are
        // written together.
        if (mode->openEarly) mode->openEarly(*save);
        GSF_SaveLoad::SaveProgress();
        if (GSF_MainMenu* menu = GSF_MainMenu::instance.get()) {
            menu->UnlockModes();
            menu->UpdateCoins();
        }
        if (CongratsPanel) CongratsPanel->SetActive(true);
        return;
    }
    // Ends the timer of an earlier refusal, which would otherwise hide the new note before its 2 s
    // are up.
    StopAllCoroutines();
    if (NoVideoAvail) NoVideoAvail->SetActive(false);
    if (NoCoinsAvail) NoCoinsAvail->SetActive(true);
    StartCoroutine(hideNotesLater());
}

Sequence PurchasePanel::hideNotesLater() {
    co_await Wait(2.0);
    if (NoVideoAvail) NoVideoAvail->SetActive(false);
    if (NoCoinsAvail) NoCoinsAvail->SetActive(false);
}

void PurchasePanel::LevelSelection() {
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    if (LoadingScreen) LoadingScreen->SetActive(true);
    StartCoroutine(levelSelection());
}

Sequence PurchasePanel::levelSelection() {
    // The landscape turn a phone would make here has no counterpart in a desktop window.
    co_await Wait(0.05);
    co_await Wait(0.5);
    if (SceneManager::IsRegistered("PlayerSelection"))
        SceneManager::LoadScene("PlayerSelection");
    else
        Debug::LogWarning("PurchasePanel: no scene \"PlayerSelection\" in this build");
}

}  // namespace cs
