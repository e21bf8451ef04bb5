#include "parkingjam/ParkingJamLevel.h"

#include "core/SaveData.h"
#include <algorithm>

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
    if (!countBar || totalVehicles <= 0) return;
    if (auto* fill = countBar->GetComponent<Image>()) {
        const float target = static_cast<float>(vehiclesParked) / static_cast<float>(totalVehicles);
        // Eases towards the count so each parked vehicle slides the bar along.
        fill->fillAmount += (target - fill->fillAmount) * std::min(1.0f, Time::deltaTime * 8.0f);
    }
}

void ParkingJamLevel::CheckCompletionStatus() {
    if (vehiclesParked != totalVehicles) return;
    if (SwipeManager* sm = SwipeManager::instance.get()) {
        if (sm->HUD) sm->HUD->SetActive(false);
    }
    if (GameObject* cam = GameObject::FindWithTag("MainCamera"); cam && cam->transform()->childCount() > 0)
        cam->child(0)->gameObject()->SetActive(true);
    if (flag) return;
    flag = true;
    if (SwipeManager* sm = SwipeManager::instance.get()) sm->LevelComplete();
}

void ParkingJamLevel::CheckFailStatus() {
    if (flag) return;
    flag = true;
    if (SwipeManager* sm = SwipeManager::instance.get()) sm->LevelFail(false);
}

void ParkingJamLevel::PowerUpBtnsActivation() {}

}  // namespace cs
