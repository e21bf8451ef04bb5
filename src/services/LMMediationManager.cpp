/*
 * Starts mediation when consent has settled and logs interstitial, rewarded and banner revenue.
 * The consent event leads to Initialize and on to the hub, which raises Initialisation back into
 * this manager's log handler. OnDestroy undoes the subscriptions made in InitializeCallbacks.
 */
#include "services/LMMediationManager.h"

#include "services/LMMediation.h"
#include "services/LMTrackingAutorization.h"

namespace cs {

void LMMediationManager::InitializeCallbacks() {
    auto on = [this](auto& event, auto handler) {
        int id = event.Subscribe(std::move(handler));
        // The id is captured by value because Unsubscribe finds the handler by it.
        unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
    };
    on(LMTrackingAutorization::OnInitialized, [this] { Initialize(); });
    on(LMMediation::Initialisation, [this] { Log("Initialization started"); });
    on(LMMediation::OnInterAdRevenuePaidEvent,
       [this](const std::string&, const LMadInfo&) { Log("Interstitial Impression validated"); });
    on(LMMediation::OnRewardedAdRevenuePaidEvent,
       [this](const std::string&, const LMadInfo&) { Log("Rewarded Impression validated"); });
    on(LMMediation::OnBannerAdRevenuePaidEvent,
       [this](const std::string&, const LMadInfo&) { Log("Banner Impression validated"); });
}

void LMMediationManager::Initialize() {
    LMMediation::Initialize();
}

void LMMediationManager::OnDestroy() {
    for (auto& u : unsubscribe_) u();
    unsubscribe_.clear();
}

}  // namespace cs
