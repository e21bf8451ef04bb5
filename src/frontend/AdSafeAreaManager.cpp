/*
 * Waking fills the list of simulated areas and publishes entry 1, the bottom strip, through the
 * static AdSafeArea::Sim; an index outside the list leaves the previous value in place.
 */
#include "frontend/AdSafeAreaManager.h"

#include "engine/Scene.h"

namespace cs {

void AdSafeAreaManager::Awake() {
    if (Instance && Instance.get() != this) {
        gameObject()->Destroy();
        return;
    }
    Instance = this;
    SceneManager::DontDestroyOnLoad(gameObject());
    Sims = {SimDevice::None, SimDevice::AdSpace_Bottom, SimDevice::AdSpace_Top};
    SimIdx = 1;
    ToggleSafeArea();
    if (adSpaceUI) adSpaceUI->SetActive(true);
}

void AdSafeAreaManager::ToggleSafeArea() {
    if (SimIdx >= 0 && SimIdx < static_cast<int>(Sims.size())) AdSafeArea::Sim = Sims[SimIdx];
}

}  // namespace cs
