// The autoplayer's rewarded paths, taken through the real buttons as a player would: SKIP on the
// HUD, and REVIVE on the revive panel after a crash. The videos are watched to their end and closed
// with the card's own button (dismissAds).
#include "core/SaveData.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "parkingjam/Autoplayer.h"
#include "parkingjam/RewardedButton.h"
#include "parkingjam/SwipeManager.h"
#include "services/HouseAdService.h"

namespace cs {

namespace {
bool cardUp() {
    HouseAdService* ads = HouseAdService::current();
    return ads && ads->cardShowing();
}
// The button can take a press now: shown, not waiting for an earlier video.
bool ready(const Ref<GameObject>& b) {
    if (!b || !b->activeInHierarchy()) return false;
    auto* btn = b->GetComponent<Button>();
    auto* rb = b->GetComponent<RewardedButton>();
    return btn && btn->interactable && !(rb && rb->waiting());
}
}  // namespace

Sequence Autoplayer::skipThroughButton(bool* skipped) {
    *skipped = false;
    Ref<SwipeManager> sm = SwipeManager::instance;
    if (!sm || !SaveData::Instance) co_return;
    const int before = SaveData::Instance->ParkingLevel;
    // The offer appears a second after the board starts, and is taken again if no video was ready.
    for (int attempt = 0; attempt < 5 && sm && !*skipped; ++attempt) {
        const double t0 = Time::unscaledTime;
        co_await WaitUntil(
            [&] { return !sm || ready(sm->inGameSkipLevelButton) || Time::unscaledTime - t0 > 4.0; });
        if (!sm || !ready(sm->inGameSkipLevelButton)) break;
        bool pressed = false;
        co_await tapButton(sm->inGameSkipLevelButton, &pressed);
        if (!pressed) break;
        const double t1 = Time::unscaledTime;
        co_await WaitUntil([&t1] { return cardUp() || Time::unscaledTime - t1 > 1.0; });
        if (cardUp()) co_await dismissAds();
        const double t2 = Time::unscaledTime;
        co_await WaitUntil([&] {
            return (SaveData::Instance && SaveData::Instance->ParkingLevel != before) ||
                   Time::unscaledTime - t2 > 1.0;
        });
        *skipped = SaveData::Instance && SaveData::Instance->ParkingLevel != before;
        if (!*skipped) co_await WaitRealtime(1.0);
    }
    if (!*skipped) Debug::LogWarning("Autoplay: the skip video never paid; the board is played instead");
}

Sequence Autoplayer::reviveThroughButton(bool* revived) {
    *revived = false;
    Ref<SwipeManager> sm = SwipeManager::instance;
    for (int attempt = 0; attempt < 8 && sm && sm->isRevive && !sm->levelFailed; ++attempt) {
        const double t0 = Time::unscaledTime;
        co_await WaitUntil(
            [&] { return !sm || ready(sm->reviveToResetBtn) || Time::unscaledTime - t0 > 3.0; });
        if (!sm || !ready(sm->reviveToResetBtn)) break;
        bool pressed = false;
        co_await tapButton(sm->reviveToResetBtn, &pressed);
        if (!pressed) break;
        const double t1 = Time::unscaledTime;
        co_await WaitUntil([&t1] { return cardUp() || Time::unscaledTime - t1 > 1.0; });
        if (cardUp()) {
            co_await dismissAds();
            const double t2 = Time::unscaledTime;
            co_await WaitUntil([&] { return !sm || !sm->isRevive || Time::unscaledTime - t2 > 2.0; });
        } else {
            co_await WaitRealtime(1.0);  // no video loaded yet: try again shortly
        }
    }
    *revived = sm && !sm->isRevive && !sm->levelFailed;
    if (!*revived) Debug::LogWarning("Autoplay: the revive did not come");
}

}  // namespace cs
