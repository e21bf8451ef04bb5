// The store screen of video offers: six offers (three of coins, three of cash), each paying once
// its number of watched videos, set remotely, is reached. Progress per offer lives in the progress
// record, so it survives restarts; a paid offer starts again from 0.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "core/SaveData.h"
#include "engine/UI.h"

namespace cs {

// The store's rewarded videos: a watched video credits the offer the player picked.
inline constexpr int kRewardStoreOffer = 8;
inline constexpr int kRewardOfferwall = 9;

struct StoreRewarded {
    int videoCount = 0;  // videos the offer asks for
    Ref<Button> rewardedBtn;
};

class StoreManager : public Component {
  public:
    static constexpr int kOfferCount = static_cast<int>(kSavedVideoOffers);
    // The remote keys of the offers, in offer order.
    static const std::array<const char*, kOfferCount> kOfferKeys;
    // What each offer pays: coins for offers 0-2, cash for 3-5.
    static const std::array<int, kOfferCount> kPayouts;
    static bool paysCash(int offer) { return offer >= 3; }

    std::array<StoreRewarded, kOfferCount> rewardedProps;
    std::array<Ref<Text>, kOfferCount> videoCounts;
    // A bar per offer that fills with its progress (decoration beside the label).
    std::array<Ref<Image>, kOfferCount> progressBars;
    Ref<Text> CoinsText;
    Ref<Text> CashText;
    Ref<Text> toastMsg;
    Ref<GameObject> SuccessPopUp;
    Ref<Text> successText;
    int rewardBtnIndex = 0;
    bool isInitialized = false;
    std::shared_ptr<SaveData> _saveData;

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    // Bound to an offer's button: remembers the offer and asks for a rewarded video, whose
    // completion comes back through the ads facade as RewardFunctionality().
    void WatchVideoForOffer(int offer);
    void RewardFunctionality();
    void ShowToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration);

    void Setup();
    void WriteProgressLabels();
    void WriteCounters();
};

}  // namespace cs
