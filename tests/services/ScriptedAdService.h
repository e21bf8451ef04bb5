// An ads service whose every answer the test decides: loads complete or fail when told, shows
// are recorded and their events raised by hand.
#pragma once
#include <string>
#include <vector>

#include "engine/Time.h"
#include "services/AdService.h"

namespace cs::test {

// Takes the place of a real ad SDK by writing down what it is asked and answering from public
// fields. Loads go to one list per format, while shows and banner hides share a single list that
// keeps their relative order. No call here changes the ready flags, so a test sets them itself.
class ScriptedAdService : public AdService {
  public:
    // The frame lets a test measure the gap between requests: loads at frames 10 and 70 are 60
    // frames apart.
    struct Load {
        std::string unit;
        int frame;
    };
    std::vector<Load> interstitialLoads, rewardedLoads;
    std::vector<std::string> shown;  // "inter" / "rewarded" / "banner" / "hide-banner"
    // Each flag answers for its format whatever unit is asked about.
    bool interReady = false, rewardedReady = false;
    // False both before any call and after a refusal.
    bool consent = false;
    std::string sdkKey;

    void SetHasUserConsent(bool c) override { consent = c; }
    void SetIsAgeRestrictedUser(bool) override {}
    void SetDoNotSell(bool) override {}
    void SetSdkKey(const std::string& k) override { sdkKey = k; }
    void SetUserId(const std::string&) override {}
    void InitializeSdk() override {}

    void LoadInterstitial(const std::string& u) override { interstitialLoads.push_back({u, frame()}); }
    bool IsInterstitialReady(const std::string&) override { return interReady; }
    // Recorded even while interReady is false, so a show made without a ready check still turns
    // up.
    void ShowInterstitial(const std::string&) override { shown.push_back("inter"); }
    void LoadRewardedAd(const std::string& u) override { rewardedLoads.push_back({u, frame()}); }
    bool IsRewardedAdReady(const std::string&) override { return rewardedReady; }
    void ShowRewardedAd(const std::string&) override { shown.push_back("rewarded"); }
    void CreateBanner(const std::string&, BannerPosition) override {}
    void SetBannerBackgroundColor(const std::string&, unsigned) override {}
    void ShowBanner(const std::string&) override { shown.push_back("banner"); }
    void HideBanner(const std::string&) override { shown.push_back("hide-banner"); }

    LMadInfo info(const std::string& fmt = "INTER") const {
        return LMadInfo("unit-1", fmt, "ScriptNet", "np-7", "", "creative-9", 0.0125, "exact");
    }

  private:
    int frame() const { return static_cast<int>(Time::frameCount); }
};

}  // namespace cs::test
