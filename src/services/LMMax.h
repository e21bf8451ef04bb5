// The ad-network module: drives the ads mediation service, keeps one interstitial and one rewarded
// ad loaded (retrying after 2, 4, 8 ... s), keeps the banner at the bottom, turns the service's
// events into the "success" / "fail" / "succeeded" callbacks the facade understands, and
// republishes impression revenue on the mediation hub.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/AdService.h"
#include "services/LMMediation.h"
#include "services/LMModule.h"

namespace cs {

// Loaded once from the resource "Lumaro/LMMaxSettings"; the SDK key is a secret from the settings
// ("adSdkKey") or the environment (CURBSIDE_AD_SDK_KEY).
struct LMMaxSettings {
    std::string sdkKey;
    std::string androidInterstitialAdUnitId, androidRewardedAdUnitId, androidBannerAdUnitId;
    std::string iosInterstitialAdUnitId, iosRewardedAdUnitId, iosBannerAdUnitId;

    static const LMMaxSettings& Get();
    static void Override(const LMMaxSettings& s);
    static void Reload();
    // 86 characters of letters, digits, '-' and '_'.
    static bool isWellFormedKey(const std::string& key);
    // What may appear in a log line: the length, no character of the key.
    static std::string masked(const std::string& key);
};

class LMMax : public LMModuleChild<LMMax> {
  public:
    std::string interstitialAdUnitId, rewardedAdUnitId, bannerAdUnitId;
    std::string _interstitalPlacementName, _rewardedPlacementName;
    int _interstitialRetryAttempt = 0, _rewardedRetryAttempt = 0;
    std::vector<LMAdCallback> _rewardedCallback;
    std::string _rewardedCallbackArgString;
    int _rewardedCallbackArgInt = 0;
    std::vector<LMAdCallback> _interstitialCallback;
    std::string _interstitialCallbackArgString;
    int _interstitialCallbackArgInt = 0;
    bool _showBannerAsked = false;
    bool _isBannerShowing = false;
    bool _isInterLoaded = false, _isRewardedLoaded = false, _isBannerLoaded = false;
    static inline float _timeSinceLastAd = -1.0f;

    // Ad analytics events (action, type, sdk name, placement), for the analytics modules.
    static inline LMEvent<std::string, std::string, std::string, std::string> OnAdEvent;
    // Makes the ads service at initialisation; tests hand in a scripted one.
    static inline std::function<std::unique_ptr<AdService>()> serviceFactory;

    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override;
    Color LogColor() const override { return LMDebugSettings::Get().colorFor("adNetwork"); }
    void InitializeCallbacks() override;
    void Initialize() override;
    void InitializeAds();

    void ShowInterstitial(LMAdCallback callback, const std::string& interstitalPlacementName,
                          const std::string& callbackArgsString, int callbackArgsInt);
    void ShowRewarded(LMAdCallback callback, const std::string& rewardedPlacementName,
                      const std::string& callbackArgsString, int callbackArgsInt);
    void ShowBannerAd();
    void HideBannerAd();
    void LoadAds();
    bool IsBannerAdReady() const { return _isBannerLoaded; }
    bool IsRewardedAdReady() const;
    bool IsInterstitialReady() const;
    static float timeSinceLastAd() { return _timeSinceLastAd; }

    AdService* service() const { return service_.get(); }
    // Seconds until the next scheduled load after a failure; -1 when none is scheduled.
    float interstitialRetryIn() const { return interRetry_; }
    float rewardedRetryIn() const { return rewardedRetry_; }

    void Update() override;
    void OnDestroy() override;

  private:
    void LoadInterstitial();
    void LoadRewardedAd();
    void adEvent(const std::string& action, const std::string& type, const std::string& sdk,
                 const std::string& placement);
    std::string serviceName() const;
    void subscribeService();
    void fullScreenAdOpened();
    static void callAll(std::vector<LMAdCallback>& list, const std::string& status, const std::string& s,
                        int i);

    std::unique_ptr<AdService> service_;
    float interRetry_ = -1.0f, rewardedRetry_ = -1.0f;
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace cs
