// The one door gameplay uses for ads: interstitials, rewarded videos by reward index, the banner.
// Reward indices belong to the modes (their registry entries claim them) and to the store; scene
// controllers register the handler of their reward index while they live; a video watched to
// the end comes back through EarnExtraCoins, which calls the handler only if its owner still exists.
#pragma once
#include <functional>
#include <string>

namespace cs {

class Trackable;

class GSF_AdsManager {
  public:
    // The owner is watched, not kept: once it is destroyed (its scene unloaded) the reward counts as
    // having no live controller and nothing happens. A later registration for the same index wins.
    static void SetRewardHandler(int rewardIndex, const Trackable* owner, std::function<void()> handler);
    static void ClearRewardHandlers();
    // Hears every status of a rewarded request of that index ("succeeded" when the clip shows,
    // "success" when it paid, "fail" when none was ready, it failed to show or was closed early),
    // before the reward handler runs, so a button that waits for its video can come back.
    static void SetRewardOutcomeHandler(int rewardIndex, const Trackable* owner,
                                        std::function<void(const std::string& status)> handler);
    // The rewarded-video callback: only "success" grants; an index without a handler does nothing.
    static void EarnExtraCoins(const std::string& status, const std::string& strArgs, int earnedReward);

    // Gated by network, the remote Gameplay switch and HideAllAds; counted whether or not an ad was
    // ready. Neither argument changes anything.
    static void ShowInterstitial(int sequenceID, const std::string& SceneName);
    // The interstitial callback: gameplay never waits for the interstitial.
    static void GoToNextLevel(const std::string& status, const std::string& argString, int argInt);
    // No gates of its own: callers test the network first.
    static void ShowRewardedVideo(int rewardIndex);
    // Gated by network, the remote BannerShow switch and HideAllAds.
    static void ShowBanner();
    static void HideBanner();
    // The banner was last asked for (and not hidden since).
    static bool bannerVisible();
};

}  // namespace cs
