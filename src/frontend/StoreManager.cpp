/*
 * Runs the store's video offers, from the button press to the payout. WatchVideoForOffer remembers
 * the offer and asks for a video; the handler registered in Awake then calls RewardFunctionality,
 * which counts the video, pays when the offer is complete and saves. Setup must come first,
 * because it loads the required counts and makes the saved progress list usable.
 */
#include "frontend/StoreManager.h"

#include "core/GSF_SaveLoad.h"
#include "core/GameManager.h"
#include "engine/Platform.h"
#include "engine/Tween.h"
#include "engine/Widgets.h"
#include "frontend/Payouts.h"
#include "services/GSF_AdsManager.h"
#include "services/RemoteConfig.h"

namespace cs {

const std::array<const char*, StoreManager::kOfferCount> StoreManager::kOfferKeys = {
    "CoinOfferOne", "CoinOfferTwo", "CoinOfferThree", "CashOfferOne", "CashOfferTwo", "CashOfferThree"};
// In the order of kOfferKeys, and split where paysCash splits them: offer 1 pays 25000 coins,
// offer 4 pays 900 cash.
const std::array<int, StoreManager::kOfferCount> StoreManager::kPayouts = {15000, 25000, 40000,
                                                                           400,   900,   1500};

void StoreManager::Awake() {
    GSF_AdsManager::SetRewardHandler(kRewardStoreOffer, this, [this] { RewardFunctionality(); });
}

void StoreManager::Start() {
    Setup();
    // The callback ignores the balance it is given, since WriteCounters reads both balances from
    // the save.
    Payouts::listen(this, [this](Currency, int) { WriteCounters(); });
}

void StoreManager::OnEnable() {
    // Until Setup has run, no save is held and the required counts are still 0, so there is no
    // progress to write.
    if (!isInitialized) return;
    WriteProgressLabels();
    WriteCounters();
}

void StoreManager::Setup() {
    EnsureSessionInitialized();
    _saveData = SaveData::Instance;
    WriteCounters();
    for (int i = 0; i < kOfferCount; ++i)
        rewardedProps[static_cast<std::size_t>(i)].videoCount =
            AdsRemoteConfigManager::rewardedInAppOfferOrDefault(kOfferKeys[static_cast<std::size_t>(i)]);
    if (_saveData) {
        if (!_saveData->rewardedInfo) _saveData->rewardedInfo = std::make_shared<RewardedInfo>();
        auto& counts = _saveData->rewardedInfo->rewardVideoCount;
        bool changed = false;
        // Zeros are appended behind what is there, so existing progress keeps its place: a list of
        // 2 grows to 8, of which the offers use the first six.
        if (counts.size() <= 5) {
            counts.insert(counts.end(), kOfferCount, 0);
            changed = true;
        }
        // A negative count can only come from a damaged file; it would need extra videos.
        for (auto& c : counts)
            if (c < 0) {
                c = 0;
                changed = true;
            }
        if (changed) GSF_SaveLoad::SaveProgress();
    }
    isInitialized = true;
    WriteProgressLabels();
}

void StoreManager::WriteProgressLabels() {
    if (!_saveData || !_saveData->rewardedInfo) return;
    const auto& counts = _saveData->rewardedInfo->rewardVideoCount;
    for (int i = 0; i < kOfferCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int required = rewardedProps[k].videoCount;
        // Leaves the label and bar of an offer with no positive count as they are, and keeps the
        // division below away from 0.
        if (required <= 0) continue;
        const int watched = k < counts.size() ? counts[k] : 0;
        if (Text* t = videoCounts[k].get()) {
            std::string text = std::to_string(watched);
            text += '/';
            text += std::to_string(required);
            t->text = text;
        }
        // Capped at a full bar, since a remotely lowered count can leave 4 watched of 3 required.
        if (Image* bar = progressBars[k].get())
            bar->fillAmount = std::min(1.0f, static_cast<float>(watched) / static_cast<float>(required));
    }
}

void StoreManager::WriteCounters() {
    // Falls back to the global record, so the counters can be written before Setup has stored its
    // own pointer.
    const SaveData* save = _saveData ? _saveData.get() : SaveData::Instance.get();
    if (!save) return;
    if (CoinsText) CoinsText->text = std::to_string(save->Coins);
    if (CashText) CashText->text = std::to_string(save->Cash);
}

void StoreManager::WatchVideoForOffer(int offer) {
    if (offer < 0 || offer >= kOfferCount) return;
    // Set before the video is requested, because the reward handler takes no argument and finds
    // the offer only through this field.
    rewardBtnIndex = offer;
    // The facade has no gates for rewarded videos: the caller checks the network.
    if (!Platform::isNetworkReachable()) {
        if (Text* t = toastMsg.get()) ShowToast(t, "NO INTERNET CONNECTION", Color::black(), 2.0f);
        return;
    }
    GSF_AdsManager::ShowRewardedVideo(kRewardStoreOffer);
}

void StoreManager::RewardFunctionality() {
    // A reward may arrive before Start has run; without the required counts, still 0, the first
    // video would complete an offer.
    if (!isInitialized) Setup();
    if (!_saveData || !_saveData->rewardedInfo) return;
    auto& counts = _saveData->rewardedInfo->rewardVideoCount;
    if (rewardBtnIndex < 0 || rewardBtnIndex >= kOfferCount ||
        static_cast<std::size_t>(rewardBtnIndex) >= counts.size())
        return;
    const auto k = static_cast<std::size_t>(rewardBtnIndex);
    // With 3 videos required, a count of 2 becomes 3, pays and returns to 0, while a count of 1
    // becomes 2 and is only saved.
    counts[k] += 1;
    // At or past the count: a count lowered remotely below the progress still pays.
    if (counts[k] >= rewardedProps[k].videoCount) {
        const int payout = kPayouts[k];
        Payouts::pay({paysCash(rewardBtnIndex) ? Currency::Cash : Currency::Coins, payout, "store_offer"});
        counts[k] = 0;
        if (successText) {
            // Appended piece by piece: g++ 12 misreports a chain of string "+" here.
            std::string text = "+";
            text += std::to_string(payout);
            text += paysCash(rewardBtnIndex) ? " CASH" : " COINS";
            successText->text = text;
        }
        if (SuccessPopUp) SuccessPopUp->SetActive(true);
    }
    // Reached by paid and unpaid videos alike, so both a raised count and a reset one are on disk.
    GSF_SaveLoad::SaveProgress();
    WriteProgressLabels();
    WriteCounters();
}

void StoreManager::ShowToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration) {
    ui::playToast(messageUi, msg, textClr, stayDuration);
}

}  // namespace cs
