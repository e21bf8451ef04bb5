#include "parkingjam/ReviveController.h"

#include <string>

#include "core/GameManager.h"
#include "engine/Animator.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "engine/Widgets.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/MovingObstacles.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/ParkingJamMode.h"
#include "parkingjam/RewardedButton.h"
#include "parkingjam/SwipeManager.h"
#include "services/GSF_AdsManager.h"

namespace cs {

namespace {
constexpr double kFailDelay = 3.0;
const char* kNoNetwork = "Internet not available at the moment";
}  // namespace

void ReviveController::Awake() {
    // The ads facade pays the revive through the live controller; its scene's end drops it.
    GSF_AdsManager::SetRewardHandler(kRewardRevive, this, [] {
        if (ReviveController* rc = instance.get()) rc->ReviveReward();
    });
    GSF_AdsManager::SetRewardOutcomeHandler(kRewardRevive, this, [](const std::string& status) {
        RewardedButton::Outcome(kRewardRevive, status);
    });
}

void ReviveController::OnEnable() {
    if (!instance) instance = this;
    _parkingJamLevel = ParkingJamLevel::instance;
    _swipeManager = SwipeManager::instance;
    failing_ = false;
    setInteractable(closeBtn, true);
    if (SwipeManager* sm = _swipeManager.get()) {
        setInteractable(sm->reviveForMovesBtn, true);
        setInteractable(sm->reviveToResetBtn, true);
    }
    if (Platform::isNetworkReachable()) return;
    setInteractable(closeBtn, false);
    if (SwipeManager* sm = _swipeManager.get()) {
        setInteractable(sm->reviveForMovesBtn, false);
        setInteractable(sm->reviveToResetBtn, false);
    }
    noNetwork();
}

void ReviveController::setInteractable(const Ref<GameObject>& o, bool on) {
    if (!o) return;
    if (auto* b = o->GetComponent<Button>()) b->interactable = on;
    // Faded, so the player sees at once that the button cannot be used.
    if (Transform* face = o->transform()->Find("Face"))
        if (auto* img = face->gameObject()->GetComponent<Image>()) img->color.a = on ? 1.0f : 0.45f;
}

void ReviveController::noNetwork() {
    if (failing_) return;
    failing_ = true;
    ShowToast(toastMsg.get(), kNoNetwork, Color::white(), 3.0f);
    Invoke([this] { FailMethod(); }, kFailDelay);
}

void ReviveController::ShowReward() {
    if (failing_) return;
    if (Platform::isNetworkReachable()) {
        // The button stays in place with its spinner until the video answers, and comes back when
        // the video could not be shown or was closed early.
        RewardedButton* w = reviveBtn ? reviveBtn->GetComponent<RewardedButton>() : nullptr;
        if (w && w->waiting()) return;
        if (w)
            w->BeginWaiting();
        else if (reviveBtn)
            reviveBtn->SetActive(false);
        GSF_AdsManager::ShowRewardedVideo(kRewardRevive);
        return;
    }
    if (reviveBtn) reviveBtn->SetActive(false);
    if (closeBtn) closeBtn->SetActive(false);
    noNetwork();
}

void ReviveController::FailRewarded() {
    if (failing_) return;
    failing_ = true;
    if (reviveBtn) reviveBtn->SetActive(false);
    if (closeBtn) closeBtn->SetActive(false);
    // On the moves face its offer must not be taken while the board is ending.
    if (SwipeManager* sm = _swipeManager.get()) setInteractable(sm->reviveForMovesBtn, false);
    Invoke([this] { FailMethod(); }, kFailDelay);
}

void ReviveController::ReviveReward() {
    // A revive paid while the board is already ending (declined a moment before) is not applied.
    if (failing_) return;
    Invoke([this] { RewardMethodOnCompletion(); }, 0.05);
}

void ReviveController::RewardMethodOnCompletion() {
    SwipeManager* sm = _swipeManager ? _swipeManager.get() : SwipeManager::instance.get();
    ParkingJamLevel* level = _parkingJamLevel ? _parkingJamLevel.get() : ParkingJamLevel::instance.get();
    if (!sm || !level || !sm->lastVehicle) return;
    GameObject* crashed = sm->lastVehicle.get();
    MovementScript* ms = crashed->GetComponent<MovementScript>();
    if (level->totalVehicles == level->vehiclesParked + 1) {
        if (ms) ms->ResetPos();
        if (sm->lastWalker) sm->lastWalker->SetActive(false);
        sm->lastVehicle.reset();
    } else {
        level->vehiclesParked += 1;
        level->CheckCompletionStatus();
        // The pedestrian it hit walks on.
        if (ms && ms->granny) MovementScript::holdWalker(ms->granny.get(), false);
        crashed->Destroy();
        sm->lastVehicle.reset();
        if (!GameManager::Instance().isChallangeLevel && level->counterText)
            level->counterText->text =
                std::to_string(level->vehiclesParked) + "/" + std::to_string(level->totalVehicles);
    }
    if (TrainHurdle* train = FindObjectOfType<TrainHurdle>()) train->Play();
    if (reviveBtn) reviveBtn->SetActive(true);
    sm->isRevive = false;
    level->flag = false;
    sm->reviveUsed = false;
    if (level->isBossLevel && level->totalMoves <= 0 && sm->vehiclesOnRoad <= 0) sm->MovesCheckOnHitting();
    Time::timeScale = 1.0f;
    gameObject()->SetActive(false);
    // The last vehicles may have parked while the offer was up; their check found the end flag set.
    if (level->vehiclesParked >= level->totalVehicles) level->CheckCompletionStatus();
}

void ReviveController::FailMethod() {
    if (SwipeManager* sm = _swipeManager ? _swipeManager.get() : SwipeManager::instance.get())
        sm->LevelFail(true);
    gameObject()->SetActive(false);
}

void ReviveController::ShowToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration) {
    ui::playToast(messageUi, msg, textClr, stayDuration);
}

void ReviveController::ShowBanner() {
    GSF_AdsManager::ShowBanner();
}
void ReviveController::HideBanner() {
    GSF_AdsManager::HideBanner();
}

}  // namespace cs
