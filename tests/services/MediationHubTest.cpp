// The mediation hub: Initialisation before the single InitializeAds handler, show requests that
// reach nobody never call back, and the manager's start on consent and revenue acknowledgements.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "services/LMMediation.h"
#include "services/LMMediationManager.h"
#include "services/LMTrackingAutorization.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// The hub and the consent state are static, so they are reset on both sides of each test. Logging
// is switched on because the last test recognises the manager's work by its log lines.
class MediationHub : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LMMediation::resetForTests();
        LMTrackingAutorization::resetForTests();
        LMDebugSettings s;
        s.logEnabled = true;
        LMDebugSettings::Override(s);
    }
    void TearDown() override {
        // The scene fixture goes first, so whatever its teardown destroys can still reach the hub
        // and its subscriptions before they are reset.
        EngineFixture::TearDown();
        LMMediation::resetForTests();
        LMTrackingAutorization::resetForTests();
        LMDebugSettings::Reload();
    }
};

// Initialisation is an event that takes subscribers, while InitializeAds holds a single handler.
// The result "IA" shows both the order and that the second handler took the place of the first,
// since "a" is absent.
TEST_F(MediationHub, InitialisationThenTheOneInitializeAdsHandler) {
    std::string order;
    LMMediation::Initialisation.Subscribe([&] { order += "I"; });
    LMMediation::SubscribeInitializeAds([&] { order += "a"; });
    LMMediation::SubscribeInitializeAds([&] { order += "A"; });  // replaces the first
    LMMediation::Initialize();
    EXPECT_EQ(order, "IA");
}

// With no ad module loaded, a request is dropped silently: the callback is not even told of a
// failure, so a caller must not wait for it.
TEST_F(MediationHub, RequestsWithoutAnAdModuleNeverCallBack) {
    int calls = 0;
    LMAdCallback cb = [&](const std::string&, const std::string&, int) { ++calls; };
    LMMediation::ShowInterstial(cb, "", "", 0);
    LMMediation::ShowRewarded(cb, "", "gained", 3);
    LMMediation::ShowBanner();
    LMMediation::HideBanner();
    EXPECT_EQ(calls, 0);
}

TEST_F(MediationHub, ManagerStartsMediationOnConsentAndAcknowledgesRevenue) {
    SceneManager::Register("First",
                           [](Scene&) { GameObject::Create("SDK")->AddComponent<LMMediationManager>(); });
    SceneManager::LoadSceneNow("First");
    // Gives the manager a frame to get going before the consent signal arrives.
    frames(1);
    int inits = 0;
    LMMediation::Initialisation.Subscribe([&] { ++inits; });
    LogCapture logs;
    // This signal is what makes the manager start mediation; the test itself does not call
    // Initialize, so the count of 1 comes from the manager.
    LMTrackingAutorization::Initialized();
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(logs.contains("[LM Mediation] Initialization started"));
    const LMadInfo info("unit", "INTER", "house", "np", "", "cr-1", 0.012, "exact");
    LMMediation::OnInterAdRevenuePaidEvent.Raise("INTER", info);
    LMMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", info);
    LMMediation::OnBannerAdRevenuePaidEvent.Raise("BANNER", info);
    LMMediation::OnMrecAdRevenuePaidEvent.Raise("MREC", info);
    EXPECT_TRUE(logs.contains("[LM Mediation] Interstitial Impression validated"));
    EXPECT_TRUE(logs.contains("[LM Mediation] Rewarded Impression validated"));
    EXPECT_TRUE(logs.contains("[LM Mediation] Banner Impression validated"));
}

}  // namespace
}  // namespace cs
