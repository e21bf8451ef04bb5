/*
 * Turns static calls from the game into hub events that ad modules answer. Initialize has two
 * steps whose order matters: Initialisation lets the ad module create its service, and the
 * InitializeAds handler then loads ads on it. Outcomes of a show request come back through its
 * callback.
 */
#include "services/LMMediation.h"

namespace cs {

void LMMediation::Initialize() {
    Initialisation.Raise();
    // Read after the event, so a handler set during Initialisation still runs.
    if (initializeAds_) {
        auto handler = initializeAds_;  // the handler may replace itself
        handler();
    }
}

void LMMediation::ShowInterstial(LMAdCallback callback, const std::string& interstitalPlacementName,
                                 const std::string& callbackArgsString, int callbackArgsInt) {
    // Raise keeps the moved callback and gives each subscriber its own copy.
    ShowInter.Raise(std::move(callback), interstitalPlacementName, callbackArgsString, callbackArgsInt);
}

void LMMediation::ShowRewarded(LMAdCallback callback, const std::string& rewardedPlacementName,
                               const std::string& callbackArgsString, int callbackArgsInt) {
    ShowRV.Raise(std::move(callback), rewardedPlacementName, callbackArgsString, callbackArgsInt);
}

void LMMediation::ShowBanner() {
    ShowBan.Raise();
}
void LMMediation::HideBanner() {
    HideBan.Raise();
}

void LMMediation::resetForTests() {
    Initialisation.Clear();
    ShowInter.Clear();
    ShowRV.Clear();
    ShowBan.Clear();
    HideBan.Clear();
    for (RevenueEvent* e :
         {&OnBannerAdRevenuePaidEvent, &OnInterAdRevenuePaidEvent, &OnRewardedAdRevenuePaidEvent,
          &OnCrosspromoAdRevenuePaidEvent, &OnMrecAdRevenuePaidEvent, &OnRvInterAdRevenuePaidEvent})
        e->Clear();
    initializeAds_ = nullptr;
}

}  // namespace cs
