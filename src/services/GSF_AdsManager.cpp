/*
 * Passes gameplay's ad requests on to LMMediation and brings rewarded results back to the scene
 * that asked. Handlers sit in two maps keyed by reward index, and EarnExtraCoins looks them up
 * when a status arrives. Interstitials and banners are checked against the network and the remote
 * configuration first, and interstitial and video requests are counted for milestone events.
 */
#include "services/GSF_AdsManager.h"

#include <map>
#include <memory>

#include "core/GameManager.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Saturating.h"
#include "services/LMAnalytics.h"
#include "services/LMMediation.h"
#include "services/RemoteConfig.h"

namespace cs {
namespace {
// Records the request, not what is on screen: ShowBanner sets it once its gates pass, and
// HideBanner clears it.
bool banner = false;

struct RewardHandler {
    // A weak reference to the owner's life token: it does not keep the owner alive, and once it
    // has expired the function is not called, so captured pointers to the owner are not used.
    std::weak_ptr<char> owner;
    std::function<void()> fn;
};
std::map<int, RewardHandler> handlers;
struct OutcomeHandler {
    std::weak_ptr<char> owner;
    std::function<void(const std::string&)> fn;
};
std::map<int, OutcomeHandler> outcomeHandlers;
}  // namespace

void GSF_AdsManager::SetRewardHandler(int rewardIndex, const Trackable* owner,
                                      std::function<void()> handler) {
    if (rewardIndex < 0 || !owner) return;
    handlers[rewardIndex] = {owner->lifeToken(), std::move(handler)};
}

void GSF_AdsManager::ClearRewardHandlers() {
    handlers.clear();
    outcomeHandlers.clear();
}

void GSF_AdsManager::SetRewardOutcomeHandler(int rewardIndex, const Trackable* owner,
                                             std::function<void(const std::string&)> handler) {
    if (rewardIndex < 0 || !owner) return;
    outcomeHandlers[rewardIndex] = {owner->lifeToken(), std::move(handler)};
}

void GSF_AdsManager::EarnExtraCoins(const std::string& status, const std::string&, int earnedReward) {
    // Copies first: a handler may register a new one (a reloaded scene) while it runs.
    if (auto o = outcomeHandlers.find(earnedReward); o != outcomeHandlers.end() && !o->second.owner.expired() && o->second.fn) {
        std::function<void(const std::string&)> fn = o->second.fn;
        fn(status);
    }
    if (status != "success") return;
    // Looked up only after the outcome handler has run, so a reward handler registered during that
    // call is the one used.
    auto h = handlers.find(earnedReward);
    if (h == handlers.end() || h->second.owner.expired() || !h->second.fn) return;
    std::function<void()> fn = h->second.fn;
    fn();
}

void GSF_AdsManager::ShowInterstitial(int, const std::string&) {
    if (!Platform::isNetworkReachable()) return;
    AdsRemoteConfigManager* rc = AdsRemoteConfigManager::Instance.get();
    const bool allowed =
        rc ? rc->CanShowInterstitialAd(PlaceholderName::Gameplay) : AdsRemoteConfigManager::kDefaultGameplay;
    const bool hidden = rc ? rc->HideAllAds : false;
    if (!allowed || hidden) return;
    LMMediation::ShowInterstial(GoToNextLevel, "", "", 0);
    GameManager& gm = GameManager::Instance();
    // Counted at the request. Each milestone needs an exact match, so the fifth request sends
    // interstitial_count_five and the sixth sends nothing.
    gm.InterstitialShowCOunt = addSaturating(gm.InterstitialShowCOunt, 1);
    static const std::pair<int, const char*> milestones[] = {
        {3, "interstitial_count_three"},    {5, "interstitial_count_five"},
        {7, "interstitial_count_seven"},    {10, "interstitial_count_ten"},
        {15, "interstitial_count_fifteen"}, {20, "interstitial_count_twenty"}};
    for (const auto& [n, id] : milestones)
        if (gm.InterstitialShowCOunt == n) LMAnalytics::NewDesignEvent(id, 0);
}

void GSF_AdsManager::GoToNextLevel(const std::string&, const std::string&, int) {}

void GSF_AdsManager::ShowRewardedVideo(int rewardIndex) {
    // The index travels with the request and returns as earnedReward, so a request for index 3
    // reaches the handlers registered under 3. The count below rises before the outcome is known.
    LMMediation::ShowRewarded(EarnExtraCoins, "", "gained", rewardIndex);
    GameManager& gm = GameManager::Instance();
    gm.videoShowCount = addSaturating(gm.videoShowCount, 1);
    if (gm.videoShowCount == 3) LMAnalytics::NewDesignEvent("video_shown_three", 0);
    if (gm.videoShowCount == 5) LMAnalytics::NewDesignEvent("video_shown_five", 0);
}

void GSF_AdsManager::ShowBanner() {
    if (!Platform::isNetworkReachable()) return;
    AdsRemoteConfigManager* rc = AdsRemoteConfigManager::Instance.get();
    const bool allowed = rc ? rc->BannerShow : AdsRemoteConfigManager::kDefaultBannerShow;
    const bool hidden = rc ? rc->HideAllAds : false;
    // A blocked request leaves the banner flag as it was.
    if (!allowed || hidden) return;
    banner = true;
    LMMediation::ShowBanner();
}

// Has no gates, so a banner can be taken down even when the network is gone or ads are switched
// off.
void GSF_AdsManager::HideBanner() {
    banner = false;
    LMMediation::HideBanner();
}

bool GSF_AdsManager::bannerVisible() {
    return banner;
}

}  // namespace cs
