/*
 * Keeps the score of one board and decides when it is over. Update slides the progress bar towards
 * the share of vehicles parked, while the two Check methods report the end to SwipeManager and
 * share one flag, so the first result reported is the one that counts. PowerUpBtnsActivation picks
 * the power-up buttons from the board's contents, the level number and the tutorials already seen.
 */
#include "parkingjam/ParkingJamLevel.h"

#include <algorithm>
#include "core/GameManager.h"
#include "core/SaveData.h"

#include "engine/Render.h"
#include "engine/Time.h"
#include "parkingjam/SwipeManager.h"

namespace cs {

void ParkingJamLevel::Awake() {
    // A level state of an unloaded scene reads as empty, so the new scene's one takes over.
    if (!instance) instance = this;
}

void ParkingJamLevel::Start() {
    _swipeManager = SwipeManager::instance;
    _saveData = SaveData::Instance;
}

void ParkingJamLevel::Update() {
    // A zero total would make the division below meaningless.
    if (!countBar || totalVehicles <= 0) return;
    if (auto* fill = countBar->GetComponent<Image>()) {
        // With 3 of 12 parked the target is 0.25; from an empty bar a 0.016 s frame adds 0.032.
        // The cap at 1 makes a frame of 0.125 s or longer land on the target instead of
        // overshooting.
        const float target = static_cast<float>(vehiclesParked) / static_cast<float>(totalVehicles);
        // Eases towards the count so each parked vehicle slides the bar along.
        fill->fillAmount += (target - fill->fillAmount) * std::min(1.0f, Time::deltaTime * 8.0f);
    }
}

void ParkingJamLevel::CheckCompletionStatus() {
    // Two zero counts match as well, so totalVehicles must be set before the first call.
    if (vehiclesParked != totalVehicles) return;
    if (SwipeManager* sm = SwipeManager::instance.get()) {
        if (sm->HUD) sm->HUD->SetActive(false);
    }
    if (GameObject* cam = GameObject::FindWithTag("MainCamera"); cam && cam->transform()->childCount() > 0)
        cam->child(0)->gameObject()->SetActive(true);
    // The HUD and camera steps above repeat on later calls; LevelComplete does not.
    if (flag) return;
    flag = true;
    if (SwipeManager* sm = SwipeManager::instance.get()) sm->LevelComplete();
}

void ParkingJamLevel::CheckFailStatus() {
    if (flag) return;
    flag = true;
    if (SwipeManager* sm = SwipeManager::instance.get()) sm->LevelFail(false);
}

void ParkingJamLevel::PowerUpBtnsActivation() {
    // Falls back to the shared instances when called before Start has filled the members.
    SwipeManager* sm = _swipeManager.get() ? _swipeManager.get() : SwipeManager::instance.get();
    std::shared_ptr<SaveData> save = _saveData ? _saveData : SaveData::Instance;
    if (!sm || !save) return;
    auto set = [](const Ref<Button>& b, bool on) {
        if (b) b->gameObject()->SetActive(on);
    };
    if (GameManager::Instance().isChallangeLevel) {
        for (const Ref<Button>* b : {&sm->disableBarriersPowerUpBtn, &sm->disableGranniesPowerUpBtn,
                                     &sm->hammerPowerUpBtn, &sm->crusherPowerUpBtn})
            set(*b, false);
        return;
    }
    const int L = save->ParkingLevel;
    // The barrier needs something to switch off: a container of water tiles only has nothing.
    bool hurdles = false;
    if (hurldesParentObj)
        for (Transform* h : hurldesParentObj->transform()->children()) hurdles = hurdles || h->gameObject()->CompareTag("Hurdle");
    // FREEZE holds the train as it holds people.
    bool train = false;
    if (hurldesParentObj)
        for (Transform* h : hurldesParentObj->transform()->children()) train = train || h->gameObject()->CompareTag("train");
    const bool peds = static_cast<bool>(characters) || train;
    const bool vehicles = static_cast<bool>(vehiclesContainer);
    const bool cubes = static_cast<bool>(crusherCubesContainer);
    const bool tb = save->BarrierPowerUpTutorial, tc = save->CharacterPowerUpTutorial;
    // Early levels ask for a button's own tutorial, later ones for those of the power-ups before
    // it. At level 21 the hammer needs HammerPowerUpTutorial; from 22 it needs the barrier and
    // character ones instead.
    const bool th = save->HammerPowerUpTutorial, tk = save->CrusherPowerUpTutorial;
    set(sm->disableBarriersPowerUpBtn, hurdles && (L > 10 || tb));
    set(sm->disableGranniesPowerUpBtn, L < 16 ? (tc && peds) : (peds && tb));
    set(sm->hammerPowerUpBtn, L < 22 ? (th && vehicles) : (vehicles && tb && tc));
    set(sm->crusherPowerUpBtn, L <= 50 ? (tk && cubes) : (cubes && tb && tc && th));
    // The row closes up around the buttons the board does not use.
    int shown = 0;
    for (const Ref<Button>* b :
         {&sm->disableBarriersPowerUpBtn, &sm->disableGranniesPowerUpBtn, &sm->hammerPowerUpBtn, &sm->crusherPowerUpBtn}) {
        RectTransform* rt = *b ? (*b)->gameObject()->GetComponent<RectTransform>() : nullptr;
        if (!rt || !(*b)->gameObject()->activeSelf()) continue;
        // Slots lie at 0.14, 0.38, 0.62 and 0.86; shown grows just for active buttons, so a lone
        // hammer button takes 0.14.
        const float x = 0.14f + 0.24f * static_cast<float>(shown++);
        rt->anchorMin.x = rt->anchorMax.x = x;
    }
}

}  // namespace cs
