#include "services/GSF_AdsManager.h"

#include "engine/Log.h"

namespace cs {
namespace {
bool banner = false;
}

void GSF_AdsManager::ShowInterstitial(int sequenceID, const std::string& SceneName) {
    Debug::Log("[Ads] interstitial requested (" + std::to_string(sequenceID) + ", " + SceneName + ")");
}

void GSF_AdsManager::ShowRewardedVideo(int rewardIndex) {
    Debug::Log("[Ads] rewarded video requested for reward " + std::to_string(rewardIndex) + ": no ad service");
}

void GSF_AdsManager::ShowBanner() { banner = true; }
void GSF_AdsManager::HideBanner() { banner = false; }
bool GSF_AdsManager::bannerVisible() { return banner; }

}  // namespace cs
