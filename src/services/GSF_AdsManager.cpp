#include "services/GSF_AdsManager.h"

#include <array>
#include <memory>

#include "engine/Log.h"
#include "engine/Ref.h"

namespace cs {
namespace {
bool banner = false;

struct RewardHandler {
    std::weak_ptr<char> owner;
    std::function<void()> fn;
};
std::array<RewardHandler, kRewardIndexCount> handlers;
}  // namespace

void GSF_AdsManager::SetRewardHandler(int rewardIndex, const Trackable* owner,
                                      std::function<void()> handler) {
    if (rewardIndex < 0 || rewardIndex >= static_cast<int>(handlers.size()) || !owner) return;
    handlers[static_cast<size_t>(rewardIndex)] = {owner->lifeToken(), std::move(handler)};
}

void GSF_AdsManager::ClearRewardHandlers() {
    handlers = {};
}

void GSF_AdsManager::EarnExtraCoins(const std::string& status, const std::string&, int earnedReward) {
    if (status != "success") return;
    if (earnedReward < 0 || earnedReward >= static_cast<int>(handlers.size())) return;
    RewardHandler& h = handlers[static_cast<size_t>(earnedReward)];
    if (h.owner.expired() || !h.fn) return;
    // Copy first: a handler may register a new one (a reloaded scene) while it runs.
    std::function<void()> fn = h.fn;
    fn();
}

void GSF_AdsManager::ShowInterstitial(int sequenceID, const std::string& SceneName) {
    Debug::Log("[Ads] interstitial requested (" + std::to_string(sequenceID) + ", " + SceneName + ")");
}

void GSF_AdsManager::ShowRewardedVideo(int rewardIndex) {
    Debug::Log("[Ads] rewarded video requested for reward " + std::to_string(rewardIndex) +
               ": no ad service");
}

void GSF_AdsManager::ShowBanner() {
    banner = true;
}
void GSF_AdsManager::HideBanner() {
    banner = false;
}
bool GSF_AdsManager::bannerVisible() {
    return banner;
}

}  // namespace cs
