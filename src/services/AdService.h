// The ads mediation service as LMMax sees it: consent flags, SDK set-up, and per ad unit load /
// ready / show with the completion events. Everything is delivered on the main thread, between
// frames. The game ships the house-ad service (HouseAdService) behind this interface.
#pragma once
#include <memory>
#include <string>

#include "services/LMHub.h"
#include "services/LMMediation.h"

namespace cs {

struct AdError {
    int code = 0;
    std::string message;
};

enum class BannerPosition { BottomCenter, TopCenter };

class AdService {
  public:
    using UnitEvent = LMEvent<std::string, LMadInfo>;  // (ad unit, ad information)
    using FailEvent = LMEvent<std::string, AdError>;
    using DisplayFailEvent = LMEvent<std::string, AdError, LMadInfo>;

    virtual ~AdService() = default;

    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void InitializeSdk() = 0;
    // (consent dialog applies to this user)
    LMEvent<bool> OnSdkInitializedEvent;

    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) = 0;
    virtual void ShowInterstitial(const std::string& unit) = 0;
    UnitEvent OnInterstitialLoadedEvent;
    FailEvent OnInterstitialLoadFailedEvent;
    UnitEvent OnInterstitialDisplayedEvent;
    DisplayFailEvent OnInterstitialAdFailedToDisplayEvent;
    UnitEvent OnInterstitialHiddenEvent;

    virtual void LoadRewardedAd(const std::string& unit) = 0;
    virtual bool IsRewardedAdReady(const std::string& unit) = 0;
    virtual void ShowRewardedAd(const std::string& unit) = 0;
    UnitEvent OnRewardedAdLoadedEvent;
    FailEvent OnRewardedAdLoadFailedEvent;
    UnitEvent OnRewardedAdDisplayedEvent;
    DisplayFailEvent OnRewardedAdFailedToDisplayEvent;
    UnitEvent OnRewardedAdClickedEvent;
    UnitEvent OnRewardedAdHiddenEvent;
    UnitEvent OnRewardedAdReceivedRewardEvent;

    virtual void CreateBanner(const std::string& unit, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& unit, unsigned rgb) = 0;
    virtual void ShowBanner(const std::string& unit) = 0;
    virtual void HideBanner(const std::string& unit) = 0;
    UnitEvent OnBannerAdLoadedEvent;
    FailEvent OnBannerAdLoadFailedEvent;
    UnitEvent OnBannerAdClickedEvent;
    UnitEvent OnBannerAdExpandedEvent;

    // Impression revenue per format.
    UnitEvent OnInterstitialAdRevenuePaidEvent;
    UnitEvent OnBannerAdRevenuePaidEvent;
    UnitEvent OnRewardedAdRevenuePaidEvent;
    UnitEvent OnCrossPromoAdRevenuePaidEvent;
    UnitEvent OnMRecAdRevenuePaidEvent;
    UnitEvent OnRewardedInterstitialAdRevenuePaidEvent;

    // Called once per frame with real (unscaled) time: loads, countdowns and cards advance.
    virtual void Tick(float /*realDt*/) {}
};

}  // namespace cs

namespace cs {

// What this process has put on screen, for the autoplayer's report.
struct AdStats {
    int interstitialsShown = 0;
    int rewardedShown = 0;
    bool bannerShown = false;
    static AdStats& get() {
        static AdStats s;
        return s;
    }
};

}  // namespace cs
