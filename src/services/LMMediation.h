// The mediation hub: ad modules subscribe to its show/hide events, the ad facade raises them, and
// the ad-network module republishes impression revenue here for analytics and attribution.
#pragma once
#include <functional>
#include <string>

#include "services/LMHub.h"

namespace cs {

// (status, argString, argInt): status is "success", "fail" or "succeeded"; the two arguments come
// back exactly as the request gave them.
using LMAdCallback = std::function<void(const std::string&, const std::string&, int)>;

struct LMadInfo {
    std::string AdUnitIdentifier;
    std::string AdFormat;
    std::string NetworkName;
    std::string NetworkPlacement;
    std::string Placement;
    std::string CreativeIdentifier;
    double Revenue = 0.0;  // in the currency the ads service reports
    std::string RevenuePrecision;

    LMadInfo() = default;
    LMadInfo(std::string adUnitIdentifier, std::string adFormat, std::string networkName,
             std::string networkPlacement, std::string placement, std::string creativeIdentifier,
             double revenue, std::string revenuePrecision)
        : AdUnitIdentifier(std::move(adUnitIdentifier)),
          AdFormat(std::move(adFormat)),
          NetworkName(std::move(networkName)),
          NetworkPlacement(std::move(networkPlacement)),
          Placement(std::move(placement)),
          CreativeIdentifier(std::move(creativeIdentifier)),
          Revenue(revenue),
          RevenuePrecision(std::move(revenuePrecision)) {}
};

class LMMediation {
  public:
    using ShowEvent = LMEvent<LMAdCallback, std::string, std::string, int>;
    using RevenueEvent = LMEvent<std::string, LMadInfo>;  // (format label, ad information)

    static inline LMEvent<> Initialisation;
    static inline ShowEvent ShowInter;
    static inline ShowEvent ShowRV;
    static inline LMEvent<> ShowBan;
    static inline LMEvent<> HideBan;
    // Format labels: "BANNER", "INTER", "REWARDED", "XPROMO", "MREC", "REWARDED_INTER".
    static inline RevenueEvent OnBannerAdRevenuePaidEvent;
    static inline RevenueEvent OnInterAdRevenuePaidEvent;
    static inline RevenueEvent OnRewardedAdRevenuePaidEvent;
    static inline RevenueEvent OnCrosspromoAdRevenuePaidEvent;
    static inline RevenueEvent OnMrecAdRevenuePaidEvent;
    static inline RevenueEvent OnRvInterAdRevenuePaidEvent;

    // InitializeAds holds one handler: subscribing replaces the previous one.
    static void SubscribeInitializeAds(std::function<void()> handler) { initializeAds_ = std::move(handler); }
    static void UnsubscribeInitializeAds() { initializeAds_ = nullptr; }

    // Raises Initialisation, then InitializeAds.
    static void Initialize();
    // With no subscriber nothing happens and the callback is never called.
    static void ShowInterstial(LMAdCallback callback, const std::string& interstitalPlacementName,
                               const std::string& callbackArgsString, int callbackArgsInt);
    static void ShowRewarded(LMAdCallback callback, const std::string& rewardedPlacementName,
                             const std::string& callbackArgsString, int callbackArgsInt);
    static void ShowBanner();
    static void HideBanner();

    // Every subscription dropped (a fresh process, for tests).
    static void resetForTests();

  private:
    static inline std::function<void()> initializeAds_;
};

}  // namespace cs
