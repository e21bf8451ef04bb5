// The one door gameplay uses for ads: interstitials, rewarded videos by reward index, the banner.
// Until the ad service is wired in, requests are logged and no video ever completes, so no reward
// handler runs.
#pragma once
#include <string>

namespace cs {

// Reward indices: which controller call a completed video makes.
enum RewardIndex : int {
    kRewardSkipLevel = 0,
    kRewardDoubleCoins = 1,
    kRewardExtraMoves = 2,
    kRewardPowerUps = 3,
    kRewardHexaDouble = 4,
    kRewardHexaSkip = 5,
    kRewardRevive = 6,
    kRewardLotDoubleCash = 7,
};

class GSF_AdsManager {
public:
    static void ShowInterstitial(int sequenceID, const std::string& SceneName);
    static void ShowRewardedVideo(int rewardIndex);
    static void ShowBanner();
    static void HideBanner();
    static bool bannerVisible();
};

}  // namespace cs
