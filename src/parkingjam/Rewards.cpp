// The board's offers paid with a rewarded video: skip the level, double the completion coins, five
// more moves on a boss board and a power-up unit; the skip button's availability and the
// countdown panel. A press asks the ad facade for the video of its reward index; the facade calls
// back here only for a video watched to the end, and the reward follows 0.05 s later.
#include <string>

#include "core/GSF_SaveLoad.h"
#include "core/GameManager.h"
#include "core/SaveData.h"
#include "core/Settings.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "frontend/DelayedCounter.h"
#include "frontend/Payouts.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/ParkingJamMode.h"
#include "parkingjam/RewardedButton.h"
#include "parkingjam/SwipeManager.h"
#include "services/GSF_AdsManager.h"

namespace cs {

namespace {
constexpr double kRewardDelay = 0.05;

void show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
bool showing(const Ref<GameObject>& o) {
    return o && o->activeSelf();
}
}  // namespace

void SwipeManager::RegisterRewardHandlers() {
    const std::pair<int, void (SwipeManager::*)()> routes[] = {
        {kRewardSkipLevel, &SwipeManager::onRewardedVideoComplete},
        {kRewardDoubleCoins, &SwipeManager::onDoubleRewardComplete},
        {kRewardExtraMoves, &SwipeManager::onExtraMovesComplete},
        {kRewardPowerUps, &SwipeManager::onRewardedPowerUpsComplete},
    };
    for (const auto& route : routes) {
        // Named copies: clang 14 (the fuzz build) cannot capture structured bindings.
        const int index = route.first;
        const auto fn = route.second;
        Ref<SwipeManager> self = this;
        GSF_AdsManager::SetRewardHandler(index, this, [self, fn] {
            if (self) (self.get()->*fn)();
        });
        GSF_AdsManager::SetRewardOutcomeHandler(index, this, [self, i = index](const std::string& status) {
            if (i == kRewardDoubleCoins && self && self->bonusVideoPending_) {
                self->onBonusOutcome(status);
                return;
            }
            RewardedButton::Outcome(i, status);
        });
    }
}

bool SwipeManager::requestVideo(int rewardIndex, Ref<GameObject> button) {
    // Offline the press does nothing: there is no video to show.
    if (!Platform::isNetworkReachable()) return false;
    RewardedButton* waiting = button ? button->GetComponent<RewardedButton>() : nullptr;
    if (waiting && waiting->waiting()) return false;
    if (waiting) waiting->BeginWaiting();
    GSF_AdsManager::ShowRewardedVideo(rewardIndex);
    return true;
}

void SwipeManager::onSkipLevelShowClick() {
    // Whichever skip button is showing asks; both wait for the same answer.
    Ref<GameObject> b = showing(failPanel) ? onfailScreenSkipLevelButton : inGameSkipLevelButton;
    requestVideo(kRewardSkipLevel, b);
}

void SwipeManager::onDoubleRewardBtn() {
    Ref<GameObject> b;
    for (const Ref<Button>* c : {&complete2xBtn1, &complete2xBtn2})
        if (*c && (*c)->gameObject()->activeInHierarchy()) b = (*c)->gameObject();
    requestVideo(kRewardDoubleCoins, b);
}

void SwipeManager::onReviveForExtraMovesBtn() {
    if (!Platform::isNetworkReachable()) return;
    requestVideo(kRewardExtraMoves, reviveForMovesBtn);
}

void SwipeManager::onRewardForPowerUpsBtn() {
    Ref<GameObject> b;
    if (rewardedPanelForPowerUps)
        if (Transform* t = rewardedPanelForPowerUps->transform()->Find("Card"))
            if (Transform* v = t->Find("VideoButton")) b = v->gameObject();
    requestVideo(kRewardPowerUps, b);
}

void SwipeManager::onRewardedVideoComplete() {
    Invoke([this] { RewardMethodForSkipLevel(); }, kRewardDelay);
}
void SwipeManager::onDoubleRewardComplete() {
    // The bonus video's coins are paid with the completion panel it leads to.
    if (bonusDoubled_ && !showing(completePanel)) return;
    Invoke([this] { RewardMethodForDoubleCoins(); }, kRewardDelay);
}
void SwipeManager::onExtraMovesComplete() {
    Invoke([this] { RewardMethodForExtraMoves(); }, kRewardDelay);
}
void SwipeManager::onRewardedPowerUpsComplete() {
    Invoke([this] { RewardMethodForPowerUpsViaRewarded(); }, kRewardDelay);
}

void SwipeManager::RewardMethodForSkipLevel() {
    if (!_saveData || !regularLevel()) return;
    if (_saveData->ParkingLevel < totalLevels) _saveData->ParkingLevel += 1;
    GSF_SaveLoad::SaveProgress();
    GSF_AdsManager::HideBanner();
    if (showing(failPanel)) show(FailNativeBanner, false);
    NextLevel();
}

void SwipeManager::RewardMethodForDoubleCoins() {
    if (!_saveData) return;
    const int bonus = 50 * completedVehicles;
    Payouts::pay({Currency::Coins, bonus, "pj_double", totalCoins.get()});
    // The card shows what the win paid in all, doubled.
    if (scoreText) {
        scoreText->text = std::to_string(2 * bonus);
        if (auto* c = scoreText->GetComponent<DelayedCounter>()) c->StartCounting(bonus, 2 * bonus);
    }
    // Once per win: a second video would pay the board a third time. Gone, not greyed, so it
    // never looks like it could be pressed again.
    for (const Ref<Button>* c : {&complete2xBtn1, &complete2xBtn2})
        if (*c) {
            (*c)->interactable = false;
            (*c)->gameObject()->SetActive(false);
        }
}

void SwipeManager::RewardMethodForExtraMoves() {
    ParkingJamLevel* level = _parkingJamLevel ? _parkingJamLevel.get() : ParkingJamLevel::instance.get();
    if (!level) return;
    level->totalMoves += 5;
    if (movesText) movesText->text = std::to_string(level->totalMoves);
    movesRanOut = false;
    show(revivePenal, false);
    show(reviveForMovesBtn, false);
}

void SwipeManager::RewardMethodForPowerUpsViaRewarded() {
    if (!_saveData) return;
    PowerUpsAddition();
    GSF_SaveLoad::SaveProgress();
    show(rewardedPanelForPowerUps, false);
}

void SwipeManager::checkRewaredVideoAvailable() {
    if (!Platform::isNetworkReachable() || !inGameSkipLevelButton) return;
    if (levelNum != 300) inGameSkipLevelButton->SetActive(true);
}

// ---- countdown panel: the win's bonus video ----
// Where the setting "bonusVideoCountdown" asks for it, a won regular board first counts down on
// this panel ("NO THANKS" skips to the completion panel); at the end of the count the double-coins
// video plays, and a watched one shows the success popup, whose "CONTINUE" leads to the completion
// panel with the coins doubled. A video that cannot play leads there at once.

bool SwipeManager::bonusCountdownOffered() const {
    return regularLevel() && CountdownForRewardedInterAd && Platform::isNetworkReachable() &&
           Settings::getBool("bonusVideoCountdown", false);
}

void SwipeManager::StartCountdownPanel() {
    if (!CountdownForRewardedInterAd) return;
    show(CountdownForRewardedInterAd, true);
    countdownRunning_ = true;
    StartCoroutine(countdown());
}

Sequence SwipeManager::countdown() {
    for (const char* n : {"03", "02", "01", "00"}) {
        if (!countdownRunning_) co_return;
        if (CountdownText) CountdownText->text = n;
        co_await WaitRealtime(countDownTimerDelay);
    }
    if (!countdownRunning_) co_return;
    countdownRunning_ = false;
    show(CountdownForRewardedInterAd, false);
    bonusVideoPending_ = true;
    bonusVideoShown_ = false;
    GSF_AdsManager::ShowRewardedVideo(kRewardDoubleCoins);
    // An ads layer that never answers must not hold the win.
    co_await WaitRealtime(4.0);
    if (bonusVideoPending_ && !bonusVideoShown_) onBonusOutcome("fail");
}

void SwipeManager::onBonusOutcome(const std::string& status) {
    if (!bonusVideoPending_) return;
    if (status == "succeeded") {
        bonusVideoShown_ = true;
        return;
    }
    bonusVideoPending_ = false;
    if (status == "success") {
        bonusDoubled_ = true;
        show(rewardedInterSuccessPopUp, true);
    } else {
        OnRewardedInterFailedToShow();
    }
}

void SwipeManager::SkipDoubleReward() {
    countdownRunning_ = false;
    show(CountdownForRewardedInterAd, false);
    completionPanelStep();
}

void SwipeManager::ContinueRegular() {
    countdownRunning_ = false;
    show(CountdownForRewardedInterAd, false);
    show(rewardedInterSuccessPopUp, false);
    Invoke(
        [this] {
            completionPanelStep();
            if (bonusDoubled_) RewardMethodForDoubleCoins();
        },
        0.5);
}

void SwipeManager::OnRewardedInterFailedToShow() {
    countdownRunning_ = false;
    show(CountdownForRewardedInterAd, false);
    completionPanelStep();
}

}  // namespace cs
