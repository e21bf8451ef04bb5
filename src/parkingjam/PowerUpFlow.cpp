// The board's four power-ups: their buttons, stocks and time-outs, the hammer and crusher steps of
// the touch handling, the purchase panel and the first-use tutorials.
#include <string>

#include "core/GSF_SaveLoad.h"
#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "frontend/Payouts.h"
#include "parkingjam/EnvironmentPatch.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/MovingObstacles.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/PowerUps.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/Waypoints.h"

namespace cs {

namespace {

// Lets callers pass panels and pointers that a scene may leave unset.
void show(const Ref<GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}

// Every object under `parent`, inactive ones included, the parent itself left out.
template <class Fn>
void forEachBelow(GameObject* parent, Fn&& fn) {
    if (!parent) return;
    // Walks with its own stack instead of recursion. Children are read after fn has run on their
    // parent, so fn may deactivate an object but must not destroy it.
    std::vector<Transform*> stack(parent->transform()->children().begin(),
                                  parent->transform()->children().end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        fn(t->gameObject());
        for (Transform* c : t->children()) stack.push_back(c);
    }
}

// The train (levels above 200 have one): a crash and the character power-up pause it.
TrainHurdle* sceneTrain() {
    // Searches anew on each call and gives null on a board without a train, so callers test the
    // result.
    return FindObjectOfType<TrainHurdle>(true);
}

}  // namespace

// Ids 1 to 4 stand for barrier, character, hammer and crusher here, in powerUpStock and in the
// tally, where id 1 uses slot 0.
int SwipeManager::powerUpPrice(int id) const {
    switch (id) {
        case 1:
            return coinsForPurchasingBarrierPowerUps;
        case 2:
            return coinsForPurchasingCharacterPowerUps;
        case 3:
            return coinsForPurchasingHammerPowerUps;
        case 4:
            return coinsForPurchasingCrusherPowerUps;
        default:
            return 0;
    }
}

// Points straight into the save data, so a change through it is what the next SaveProgress writes.
// Null for an unknown id or before the save data is set.
std::int32_t* SwipeManager::powerUpStock(int id) const {
    if (!_saveData) return nullptr;
    switch (id) {
        case 1:
            return &_saveData->BarrierPowerUps;
        case 2:
            return &_saveData->CharacterPowerUps;
        case 3:
            return &_saveData->HammerPowerUps;
        case 4:
            return &_saveData->CrusherPowerUps;
        default:
            return nullptr;
    }
}

void SwipeManager::ShowPowerUpCounts() {
    if (!_saveData) return;
    if (disableBarriersCount) disableBarriersCount->text = std::to_string(_saveData->BarrierPowerUps);
    if (disableGranniesCount) disableGranniesCount->text = std::to_string(_saveData->CharacterPowerUps);
    if (hammerCount) hammerCount->text = std::to_string(_saveData->HammerPowerUps);
    if (crusherCount) crusherCount->text = std::to_string(_saveData->CrusherPowerUps);
}

void SwipeManager::SetPowerUpButtonsInteractable(bool on) {
    for (Ref<Button>* b :
         {&disableBarriersPowerUpBtn, &disableGranniesPowerUpBtn, &hammerPowerUpBtn, &crusherPowerUpBtn})
        if (*b) (*b)->interactable = on;
}

// ---- the button press shared by all four ----

namespace {

// False when the stock is empty: the purchase panel opens instead of the effect.
bool takeOne(SwipeManager& sm, int id) {
    // Despite the name nothing is deducted here; afterStart lowers the stock once the effect has
    // begun.
    sm.isTutorialActiveFlag = false;
    std::int32_t* stock = sm.powerUpStock(id);
    if (!stock) return false;
    if (*stock <= 0) {
        // Remembers which power-up was asked for; the purchase methods work on this id.
        sm.powerUpID = id;
        if (sm.coinsAmountForPowerUpsPurchase)
            sm.coinsAmountForPowerUpsPurchase->text = std::to_string(sm.powerUpPrice(id)) + " COINS";
        show(sm.rewardedPanelForPowerUps, true);
        return false;
    }
    return true;
}

void afterStart(SwipeManager& sm, int id, const Ref<GameObject>& tutorialPanel,
                const Ref<GameObject>& pointer) {
    // Locks the four buttons while one power-up runs. PowerUpTimeOuts, DestroyHammer or
    // OnCrusherLeft unlocks them, depending on which one was started.
    sm.SetPowerUpButtonsInteractable(false);
    if (std::int32_t* stock = sm.powerUpStock(id)) *stock -= 1;
    ++PowerUpTally::get().used[id - 1];
    // Must follow the deduction, or the saved stock would still hold the power-up just used.
    GSF_SaveLoad::SaveProgress();
    sm.ShowPowerUpCounts();
    show(tutorialPanel, false);
    show(pointer, false);
}

}  // namespace

void SwipeManager::DisableBarriersPowerUp() {
    if (!takeOne(*this, 1)) return;
    // Starts the countdown in PowerUpTimeOuts, which later brings the hurdles back.
    disableBarriersPowerUpUsed = true;
    ParkingJamLevel* level = _parkingJamLevel.get();
    DisableBarriesMethod(level ? level->hurldesParentObj.get() : nullptr, false);
    afterStart(*this, 1, barrierTutorialPanel, barrierPointer);
}

void SwipeManager::DisableGranniesPowerUp() {
    if (!takeOne(*this, 2)) return;
    disableGranniesPowerUpUsed = true;
    // PowerUpTimeOuts restarts the train under the same level test; the two must change together.
    if (levelNum > 200)
        if (TrainHurdle* t = sceneTrain()) t->Pause();
    ParkingJamLevel* level = _parkingJamLevel.get();
    DisableGranniesMethod(level ? level->characters.get() : nullptr, false);
    afterStart(*this, 2, characterTutorialPanel, characterPointer);
}

void SwipeManager::HammerPowerUp() {
    if (!takeOne(*this, 3)) return;
    hammerPowerUpUsed = true;
    // Stays set until HammerStrike picks a vehicle.
    hammerPowerUpInUse = true;
    ParkingJamLevel* level = _parkingJamLevel.get();
    HighlightAllVehicles(level ? level->vehiclesContainer.get() : nullptr, true);
    afterStart(*this, 3, hammerTutorialPanel, hammerPointer);
}

void SwipeManager::CrusherPowerUp() {
    if (!takeOne(*this, 4)) return;
    // LaunchCrusher plays the same camera move the other way, from 22 back to 16.
    if (GameObject* cam = levelCam.get())
        if (auto* cs = cam->GetComponent<CameraSetting>()) cs->StartLerping(16.0f, 22.0f, true);
    crusherPowerUpInUse = true;
    ParkingJamLevel* level = _parkingJamLevel.get();
    TransparentCubesForCrusher(level ? level->crusherCubesContainer.get() : nullptr, true);
    // The train keeps this look until OnCrusherLeft makes it opaque again.
    if (TrainHurdle* t = sceneTrain()) t->ChangeMaterial("transparent");
    afterStart(*this, 4, crusherTutorialPanel, crusherPointer);
}

// ---- effects ----

void SwipeManager::DisableBarriesMethod(GameObject* parent, bool state) {
    // The walk includes inactive objects, which is what lets a later call with state true find the
    // hurdles an earlier one hid.
    forEachBelow(parent, [state](GameObject* g) {
        if (!g->CompareTag("Hurdle")) return;
        if (auto* box = g->GetComponent<BoxCollider>()) box->setEnabled(state);
        g->SetActive(state);
    });
}

void SwipeManager::DisableGranniesMethod(GameObject* parent, bool state) {
    // Switches off the walking components alone: the pedestrians stop where they are but stay
    // active on the board.
    forEachBelow(parent, [state](GameObject* g) {
        if (!g->CompareTag("granny")) return;
        if (auto* w = g->GetComponent<Waypoints>()) w->setEnabled(state);
        if (auto* w1 = g->GetComponent<Waypoints1>()) w1->setEnabled(state);
    });
}

void SwipeManager::HighlightAllVehicles(GameObject* parent, bool state) {
    if (!parent) return;
    for (Transform* t : parent->transform()->children()) {
        GameObject* g = t->gameObject();
        // Switching on is limited to vehicles still tagged Draggable; switching off skips that
        // test, so one that has lost the tag meanwhile does not keep its highlight.
        if (state && !g->CompareTag("Draggable")) continue;
        if (auto* m = g->GetComponent<MovementScript>(); m && m->highlighterSprite)
            m->highlighterSprite->SetActive(state);
    }
}

void SwipeManager::TransparentCubesForCrusher(GameObject* parent, bool state) {
    // Works on the container's first child, which holds the cubes.
    if (!parent || parent->transform()->childCount() == 0) return;
    GameObject* blocks = parent->child(0)->gameObject();
    blocks->SetActive(state);
    // The tag goes with the visibility, so the cubes carry transparentCube just while a crusher
    // position is being chosen.
    for (Transform* t : blocks->transform()->children())
        t->gameObject()->tag = state ? "transparentCube" : "Untagged";
}

void SwipeManager::PowerUpTimeOuts() {
    if (disableBarriersPowerUpUsed) {
        // Counts down in frame time, so this method has to be called once a frame. With a total of
        // 10 s and 4 s left the bar shows 0.4.
        timeLeftForDisablingBarriers -= Time::deltaTime;
        if (barriersFillBar)
            barriersFillBar->fillAmount = timeLeftForDisablingBarriers / totalTimeForDisablingBarriers;
        if (timeLeftForDisablingBarriers <= 0.0f) {
            disableBarriersPowerUpUsed = false;
            // Refills the time now, as starting the power-up does not reset it.
            timeLeftForDisablingBarriers = totalTimeForDisablingBarriers;
            if (barriersFillBar) barriersFillBar->fillAmount = 1.0f;
            SetPowerUpButtonsInteractable(true);
            ParkingJamLevel* level = _parkingJamLevel.get();
            if (level && level->hurldesParentObj) {
                DisableBarriesMethod(level->hurldesParentObj.get(), true);
                // Stays true for one second after the hurdles return, until DisableFlag clears it.
                disableBarriersFlag = true;
                Invoke([this] { DisableFlag(); }, 1.0);
            }
        }
    }
    if (disableGranniesPowerUpUsed) {
        // Same countdown as for the barriers, but the pedestrians walk on at once, with no grace
        // flag.
        timeLeftForDisablingGrannies -= Time::deltaTime;
        if (granniesFillBar)
            granniesFillBar->fillAmount = timeLeftForDisablingGrannies / totalTimeForDisablingGrannies;
        if (timeLeftForDisablingGrannies <= 0.0f) {
            disableGranniesPowerUpUsed = false;
            timeLeftForDisablingGrannies = totalTimeForDisablingGrannies;
            if (granniesFillBar) granniesFillBar->fillAmount = 1.0f;
            SetPowerUpButtonsInteractable(true);
            ParkingJamLevel* level = _parkingJamLevel.get();
            DisableGranniesMethod(level ? level->characters.get() : nullptr, true);
            if (levelNum > 200)
                if (TrainHurdle* t = sceneTrain()) t->Play();
        }
    }
}

void SwipeManager::DisableFlag() {
    disableBarriersFlag = false;
}

// ---- hammer ----

void SwipeManager::HammerStrike(MovementScript* v) {
    if (!v || !hammerObj) return;
    hammer = Instantiate(hammerObj, v->transform()->position(), v->transform()->rotation());
    // Kept in a member because the hit comes 0.15 s later; the delayed call tests it again, in
    // case the vehicle has gone by then.
    VehicleToDisableOnHammerHit = v;
    // Cleared when the strike starts, not when it lands, so the choice of a vehicle is already
    // over during the swing.
    hammerPowerUpInUse = false;
    Invoke(
        [this] {
            if (MovementScript* target = VehicleToDisableOnHammerHit.get()) target->HammerCompletionMethod();
        },
        0.15);
}

void SwipeManager::HammerMethod() {
    ParkingJamLevel* level = _parkingJamLevel.get();
    HighlightAllVehicles(level ? level->vehiclesContainer.get() : nullptr, false);
    // The highlights go at once, while the hammer stays for another second before it is removed
    // and the buttons are unlocked.
    Invoke([this] { DestroyHammer(); }, 1.0);
}

void SwipeManager::MethodOnHammerAnimFinishes() {
    HammerMethod();
}

void SwipeManager::DestroyHammer() {
    // Ends the camera shake together with the hammer, even if the hammer object is already gone.
    if (GameObject* cam = GameObject::FindWithTag("MainCamera"))
        if (auto* shake = cam->GetComponent<CameraShake>()) shake->setEnabled(false);
    if (hammer) hammer->Destroy();
    SetPowerUpButtonsInteractable(true);
}

// ---- crusher ----

void SwipeManager::LaunchCrusher(GameObject* block) {
    if (!block || !crusherVehicle) return;
    if (GameObject* cam = levelCam.get())
        if (auto* cs = cam->GetComponent<CameraSetting>()) cs->StartLerping(22.0f, 16.0f, true);
    if (CrusherSound) CrusherSound->Play();
    // Just x and z are taken from the chosen cube; the crusher starts at height 0 with the cube's
    // rotation.
    const glm::vec3 p = block->transform()->position();
    crusher = Instantiate(crusherVehicle, glm::vec3(p.x, 0.0f, p.z), block->transform()->rotation());
    ParkingJamLevel* level = _parkingJamLevel.get();
    // Hides and untags the cubes so that no second one can be found by its tag, while
    // crusherPowerUpInUse remains set until the crusher has left.
    TransparentCubesForCrusher(level ? level->crusherCubesContainer.get() : nullptr, false);
}

// Undoes what CrusherPowerUp left switched on: the button lock, the in-use flag and the train's
// transparent look.
void SwipeManager::OnCrusherLeft() {
    SetPowerUpButtonsInteractable(true);
    crusherPowerUpInUse = false;
    if (TrainHurdle* t = sceneTrain()) t->ChangeMaterial("opaque");
}

// ---- purchase panel ----

void SwipeManager::PowerUpsAddition() {
    // The null test also guards the tally: an id of 0 would otherwise index slot -1.
    if (std::int32_t* stock = powerUpStock(powerUpID)) {
        *stock += 1;
        ++PowerUpTally::get().bought[powerUpID - 1];
    }
    ShowPowerUpCounts();
}

void SwipeManager::PurchasePowerUpWithCoins() {
    const int price = powerUpPrice(powerUpID);
    // Coins equal to the price are enough. With too few the panel stays open and a toast appears.
    if (_saveData && _saveData->Coins >= price) {
        PowerUpsAddition();
        _saveData->Coins -= price;
        Payouts::announce(Currency::Coins);
        // Saves after both the added stock and the payment, so the two are stored together.
        GSF_SaveLoad::SaveProgress();
        show(rewardedPanelForPowerUps, false);
    } else if (powerupToast) {
        ShowToast(powerupToast.get(), "Not enough coins for this purchase", Color::white(), 2.0f);
    }
}

void SwipeManager::PurchasePowerUpWithVideo() { onRewardForPowerUpsBtn(); }

// ---- first-use tutorials ----

void SwipeManager::TutorialCheckForPowerUp() {
    if (!_saveData) return;
    ParkingJamLevel* level = _parkingJamLevel.get();
    if (!level) return;
    auto visible = [](const Ref<Button>& b) { return b && b->gameObject()->activeInHierarchy(); };
    struct Entry {
        std::int32_t stock;
        bool* flag;
        bool condition;
        Ref<GameObject>* panel;
        Ref<GameObject>* pointer;
    };
    // Listed in id order, which sets the order of the tutorials. The flags point into the save
    // data, and PowerUpBtnsActivation reads the same flags to decide which buttons appear.
    const Entry entries[4] = {
        {_saveData->BarrierPowerUps, &_saveData->BarrierPowerUpTutorial,
         level->hurldesParentObj && visible(disableBarriersPowerUpBtn), &barrierTutorialPanel,
         &barrierPointer},
        {_saveData->CharacterPowerUps, &_saveData->CharacterPowerUpTutorial,
         level->characters && visible(disableGranniesPowerUpBtn), &characterTutorialPanel, &characterPointer},
        {_saveData->HammerPowerUps, &_saveData->HammerPowerUpTutorial,
         level->vehiclesContainer && visible(hammerPowerUpBtn), &hammerTutorialPanel, &hammerPointer},
        {_saveData->CrusherPowerUps, &_saveData->CrusherPowerUpTutorial,
         level->crusherCubesContainer && visible(crusherPowerUpBtn), &crusherTutorialPanel, &crusherPointer},
    };
    for (const Entry& e : entries) {
        // Power-ups without stock or with their tutorial already seen do not hold up the next one.
        if (e.stock <= 0 || *e.flag) continue;
        // Returns instead of moving on: with a barrier in stock, its tutorial unseen and no
        // barrier button visible, the character, hammer and crusher tutorials wait too.
        if (!e.condition) return;
        *e.flag = true;
        // Saved before the panel opens, so the tutorial is not offered again even if the game
        // closes while it is showing.
        GSF_SaveLoad::SaveProgress();
        show(*e.panel, true);
        // Cleared by takeOne at the next press of a power-up button; afterStart then hides the
        // panel and pointer of the power-up used.
        isTutorialActiveFlag = true;
        show(*e.pointer, true);
        return;
    }
}

}  // namespace cs
