/*
 * Carries the offer from dialog to payment. Awake registers the payment as the reward handler,
 * WatchVideo asks for the video, and the handler closes the offer, pays the cash, shows the result
 * panel and only then performs the named operation on the other object. HandleDialogue opens or
 * closes the offer and keeps the button in step with it.
 */
#include "frontend/CoinsRewardOfferwall.h"

#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "engine/Tween.h"
#include "frontend/Payouts.h"
#include "frontend/StoreManager.h"
#include "services/GSF_AdsManager.h"

namespace cs {

void CoinsRewardOfferwall::Awake() {
    GSF_AdsManager::SetRewardHandler(kRewardOfferwall, this, [this] { RewardedVideoCompleted(); });
}

void CoinsRewardOfferwall::setButtonLive(bool on) {
    Button* b = watchAdButton.get();
    if (!b) return;
    b->interactable = on;
    // The button's pulse is its animation: a transform scale, running only while it can be pressed.
    Tweens::Kill(b->gameObject());
    b->transform()->setLocalScale(glm::vec3(1.0f));
    if (on) Tweens::Scale(b->transform(), glm::vec3(1.06f), 0.5f)->SetLoops(-1, LoopType::Yoyo);
}

void CoinsRewardOfferwall::HandleDialogue(bool isTrue) {
    if (OfferWallDialog) OfferWallDialog->SetActive(isTrue);
    setButtonLive(isTrue);
    if (Button* b = watchAdButton.get())
        if (b->transform()->childCount() > 0) b->gameObject()->child(0)->gameObject()->SetActive(!isTrue);
}

void CoinsRewardOfferwall::WatchVideo() {
    GSF_AdsManager::ShowRewardedVideo(kRewardOfferwall);
}

void CoinsRewardOfferwall::RewardedVideoCompleted() {
    if (OfferWallDialog) OfferWallDialog->SetActive(false);
    setButtonLive(false);
    Payouts::pay({Currency::Cash, coinsToGive, "offerwall", cashText.get()});
    // It pays cash, so it says cash.
    if (rewardText)
        rewardText->text = isTwoXreward ? "Congrats! You have got 2X Reward"
                                        : "Congrats! You have got " + std::to_string(coinsToGive) + " Cash.";
    if (rewardedPanel) rewardedPanel->SetActive(true);
    if (GameObject* target = objectToSendMessage.get())
        if (auto* m = target->GetComponent<MessageTarget>()) m->perform(messageMethodName);
}

}  // namespace cs
