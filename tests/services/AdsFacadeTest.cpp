// The ad facade and the ad-network module against a scripted ads service: the facade's gates and
// counters, the callback statuses of one request, accumulating callbacks, load retries, the banner
// asked for before it loads, and impression revenue on the hub.
#include <gtest/gtest.h>

#include <memory>

#include "core/GameManager.h"
#include "core/Settings.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "parkingjam/ParkingJamMode.h"
#include "services/GSF_AdsManager.h"
#include "services/LMAnalytics.h"
#include "services/LMMax.h"
#include "services/LMMediation.h"
#include "services/LMTrackingAutorization.h"
#include "services/RemoteConfig.h"
#include "services/ScriptedAdService.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

using test::ScriptedAdService;

// Drives the ad facade and the ad module beneath it, with a scripted service in place of a real ad
// network. Requests go in through GSF_AdsManager or LMMediation and come out as entries in the
// service's shown and load lists. The tests then play the network's part by raising the service's
// events, and check callbacks, counters and recorded analytics. Much of this state is static, so
// it is cleared both before and after each test. The service factory must be in place before the
// scene that creates the ad module is loaded.
class AdsFacade : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        resetStatics();
        LMDebugSettings s;
        s.logEnabled = true;
        LMDebugSettings::Override(s);
        // The factory keeps a raw pointer in ads for the test and hands ownership of the service
        // to its caller. The pointer is therefore usable only while that owner keeps the service
        // alive.
        LMMax::serviceFactory = [this] {
            auto s = std::make_unique<ScriptedAdService>();
            ads = s.get();
            return std::unique_ptr<AdService>(std::move(s));
        };
        SceneManager::Register("First", [](Scene&) {
            GameObject::Create("LMMax")->AddComponent<LMMax>();
            GameObject::Create("AdsRemoteConfigManager")->AddComponent<AdsRemoteConfigManager>();
        });
        SceneManager::LoadSceneNow("First");
        frames(1);  // remote values loaded from the (empty) preferences: the first-run defaults
        LMMediation::Initialize();
        max = FindObjectOfType<LMMax>();
        ASSERT_NE(max, nullptr);
        ASSERT_NE(ads, nullptr);
        remote = AdsRemoteConfigManager::Instance.get();
        ASSERT_NE(remote, nullptr);
    }
    void TearDown() override {
        // The base fixture is torn down first and the statics are cleared afterwards, so anything
        // written to them during tear-down is wiped too.
        EngineFixture::TearDown();
        resetStatics();
        // The factory captures this fixture by pointer, so it must not outlive the test.
        LMMax::serviceFactory = nullptr;
        LMDebugSettings::Reload();
    }
    static void resetStatics() {
        LMMediation::resetForTests();
        LMTrackingAutorization::resetForTests();
        LMAnalytics::clearRecorded();
        GSF_AdsManager::ClearRewardHandlers();
        // A negative start value differs from the 0 that a watched rewarded ad leaves behind, so
        // the reward test can tell that the clock was really reset.
        LMMax::_timeSinceLastAd = -1.0f;
        LMMax::OnAdEvent.Clear();
        AdStats::get() = {};
    }
    static int designEvents(const std::string& id) {
        int n = 0;
        // Each comparison adds 1 or 0, so n counts the design events whose id matches exactly.
        // resetStatics empties the record, which keeps the counts local to one test.
        for (const auto& e : LMAnalytics::recorded()) n += e.kind == "design" && e.id == id;
        return n;
    }

    ScriptedAdService* ads = nullptr;
    LMMax* max = nullptr;
    AdsRemoteConfigManager* remote = nullptr;
};

TEST_F(AdsFacade, InterstitialGatesEachStopTheRequestAndTheCount) {
    struct Case {
        const char* what;
        bool offline, gameplay, hideAll;
        bool requested;
    };
    // Each refused row closes a single gate and leaves the others open, so a failure points at one
    // condition.
    const Case cases[] = {
        {"all gates open", false, true, false, true},
        {"no network", true, true, false, false},
        {"Gameplay switch off", false, false, false, false},
        {"HideAllAds on", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::setOffline(c.offline);
        remote->Gameplay = c.gameplay;
        remote->HideAllAds = c.hideAll;
        // The counter restarts for each row, so the expected value is simply 1 or 0. A request
        // stopped by a gate must not count.
        GameManager::Instance().InterstitialShowCOunt = 0;
        // With an ad ready, an empty shown list can only mean that a gate stopped the request.
        ads->interReady = true;
        ads->shown.clear();
        GSF_AdsManager::ShowInterstitial(0, "Gamplay");
        EXPECT_EQ(ads->shown.size(), c.requested ? 1u : 0u);
        EXPECT_EQ(GameManager::Instance().InterstitialShowCOunt, c.requested ? 1 : 0);
    }
    Platform::setOffline(false);
}

TEST_F(AdsFacade, InterstitialCountMilestonesAreReportedOnceEach) {
    ads->interReady = false;  // counted whether or not an ad was ready
    const std::pair<int, const char*> milestones[] = {
        {3, "interstitial_count_three"},    {5, "interstitial_count_five"},
        {7, "interstitial_count_seven"},    {10, "interstitial_count_ten"},
        {15, "interstitial_count_fifteen"}, {20, "interstitial_count_twenty"}};
    // The loop runs one past the last milestone to catch repeats. After the sixth request, for
    // example, the events for three and five stand at one each and the other four at zero.
    for (int n = 1; n <= 21; ++n) {
        GSF_AdsManager::ShowInterstitial(0, "LotGamePlay");
        for (const auto& [at, id] : milestones)
            EXPECT_EQ(designEvents(id), n >= at ? 1 : 0) << id << " after " << n;
    }
    EXPECT_EQ(GameManager::Instance().InterstitialShowCOunt, 21);
}

TEST_F(AdsFacade, VideoCountsAtThreeAndFiveAndRewardedIgnoresTheAdSwitches) {
    // Both conditions that stop an interstitial are set here, and the rewarded requests are still
    // counted.
    remote->HideAllAds = true;
    Platform::setOffline(true);  // the callers test the network; the facade does not
    for (int n = 1; n <= 6; ++n) GSF_AdsManager::ShowRewardedVideo(kRewardDoubleCoins);
    Platform::setOffline(false);
    EXPECT_EQ(GameManager::Instance().videoShowCount, 6);
    EXPECT_EQ(designEvents("video_shown_three"), 1);
    EXPECT_EQ(designEvents("video_shown_five"), 1);
    // The id joins a fixed prefix, the name given with the request and the reason. The facade
    // passes "gained" as the name, and each of the six requests finds no ad ready.
    EXPECT_EQ(designEvents("RewardedNoAdgained:NoAdReady"), 6);
}

TEST_F(AdsFacade, RewardWatchedToTheEndPaysOnceAndAClosedOneNever) {
    GameObject* controller = GameObject::Create("SwipeManager");
    int paid = 0;
    // The handler is stored under the reward id, together with the controller object it belongs
    // to. EarnExtraCoins finds it through the id that comes back with the callback.
    GSF_AdsManager::SetRewardHandler(kRewardExtraMoves, controller, [&paid] { ++paid; });
    std::vector<std::string> statuses;
    // Starts from an empty list, so the statuses recorded below belong to this request alone.
    max->_rewardedCallback.clear();
    ads->rewardedReady = true;

    // Watched: "succeeded" at once (ignored), then "success" pays.
    LMMediation::ShowRewarded(
        [&](const std::string& s, const std::string& a, int i) {
            statuses.push_back(s);
            GSF_AdsManager::EarnExtraCoins(s, a, i);
        },
        "", "gained", kRewardExtraMoves);
    EXPECT_EQ(statuses, (std::vector<std::string>{"succeeded"}));
    EXPECT_EQ(paid, 0);
    ads->OnRewardedAdReceivedRewardEvent.Raise("u", ads->info("REWARDED"));
    // Closing the ad after the reward adds no further status, because the reward event has already
    // used up the waiting callback.
    ads->OnRewardedAdHiddenEvent.Raise("u", ads->info("REWARDED"));
    EXPECT_EQ(statuses, (std::vector<std::string>{"succeeded", "success"}));
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(LMMax::timeSinceLastAd(), 0.0f);

    // Closed before the end: "fail", nothing paid.
    statuses.clear();
    GSF_AdsManager::ShowRewardedVideo(kRewardExtraMoves);
    // Here the ad is hidden before any reward arrives, which ends the request. The reward event
    // that follows finds no callback, so paid stays at 1.
    ads->OnRewardedAdHiddenEvent.Raise("u", ads->info("REWARDED"));
    ads->OnRewardedAdReceivedRewardEvent.Raise("u", ads->info("REWARDED"));  // too late: nobody waits
    EXPECT_EQ(paid, 1);
}

TEST_F(AdsFacade, NoAdReadyFailsAtOnceAndDropsAnEarlierWaitingRequest) {
    std::vector<std::string> first, second;
    ads->rewardedReady = true;
    LMMediation::ShowRewarded([&](const std::string& s, const std::string&, int) { first.push_back(s); }, "",
                              "a", 1);
    ads->rewardedReady = false;
    // The second request fails at once for want of an ad and also clears the callback still
    // waiting from the first.
    LMMediation::ShowRewarded([&](const std::string& s, const std::string&, int) { second.push_back(s); }, "",
                              "b", 2);
    EXPECT_EQ(second, (std::vector<std::string>{"fail"}));
    ads->OnRewardedAdReceivedRewardEvent.Raise("u", ads->info("REWARDED"));
    // The dropped request gets no "fail" either, so its caller hears nothing after "succeeded".
    EXPECT_EQ(first, (std::vector<std::string>{"succeeded"}));  // never "success"
    EXPECT_EQ(designEvents("RewardedNoAdb:NoAdReady"), 1);
}

TEST_F(AdsFacade, InterstitialCallbacksAccumulateUntilTheNextCompletion) {
    ads->interReady = true;
    std::vector<std::pair<std::string, int>> got;
    auto cb = [&](const std::string& s, const std::string&, int i) { got.emplace_back(s, i); };
    LMMediation::ShowInterstial(cb, "p1", "", 1);
    LMMediation::ShowInterstial(cb, "p2", "", 2);
    // One completion answers both requests. The arguments are kept once for the whole list and not
    // per callback, so the first request also receives index 2 from the second.
    ads->OnInterstitialDisplayedEvent.Raise("u", ads->info());
    // Both pending callbacks hear the completion, with the arguments stored last.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::pair<std::string, int>{"success", 2}));
    EXPECT_EQ(got[1], (std::pair<std::string, int>{"success", 2}));
    ads->OnInterstitialDisplayedEvent.Raise("u", ads->info());
    EXPECT_EQ(got.size(), 2u);  // cleared
    EXPECT_EQ(AdStats::get().interstitialsShown, 2);

    ads->interReady = false;
    LMMediation::ShowInterstial(cb, "p3", "", 3);
    // With no ad ready the callback runs inside the call itself, with this request's own index.
    EXPECT_EQ(got.back(), (std::pair<std::string, int>{"fail", 3}));
    ads->OnInterstitialHiddenEvent.Raise("u", ads->info());
    EXPECT_EQ(designEvents("Interstitial:Dismissed"), 1);
}

TEST_F(AdsFacade, LoadFailuresRetryAfterTwoFourEightSecondsAndASuccessResetsTheWait) {
    const float dt = 0.25f;  // whole frames per second: the waits fall on exact frames
    // One load has already been requested during initialisation, before any failure.
    ASSERT_EQ(ads->interstitialLoads.size(), 1u);
    std::vector<int> waits;
    for (int failure = 1; failure <= 3; ++failure) {
        const int failedAt = static_cast<int>(Time::frameCount);
        ads->OnInterstitialLoadFailedEvent.Raise("u", AdError{204, "No fill"});
        // The count is taken after the failure is raised, so the wait ends at the next load
        // request that follows it.
        const size_t before = ads->interstitialLoads.size();
        framesUntil([&] { return ads->interstitialLoads.size() > before; }, 400, dt);
        waits.push_back(ads->interstitialLoads.back().frame - failedAt);
    }
    // At a quarter of a second per frame, 2 s is 8 frames, 4 s is 16 and 8 s is 32. The wait
    // doubles with each failure in a row.
    EXPECT_EQ(waits, (std::vector<int>{8, 16, 32}));  // 2 s, 4 s, 8 s
    ads->OnInterstitialLoadedEvent.Raise("u", ads->info());
    EXPECT_EQ(max->_interstitialRetryAttempt, 0);
    const int failedAt = static_cast<int>(Time::frameCount);
    ads->OnInterstitialLoadFailedEvent.Raise("u", AdError{204, "No fill"});
    const size_t before = ads->interstitialLoads.size();
    framesUntil([&] { return ads->interstitialLoads.size() > before; }, 400, dt);
    // After the successful load the attempt count starts again from zero, so the next failure
    // waits 8 frames and not the 64 that a fourth doubling would give.
    EXPECT_EQ(ads->interstitialLoads.back().frame - failedAt, 8);

    // The rewarded unit keeps its own count; a pending rewarded request hears "fail".
    std::vector<std::string> st;
    // The callback is put straight into the list, which makes a request pending without having to
    // show an ad first.
    max->_rewardedCallback.push_back([&](const std::string& s, const std::string&, int) { st.push_back(s); });
    ads->OnRewardedAdLoadFailedEvent.Raise("u", AdError{204, "No fill"});
    EXPECT_EQ(st, (std::vector<std::string>{"fail"}));
    // The first rewarded failure counts as attempt 1 and waits 2 s, whatever the interstitial unit
    // has been through.
    EXPECT_EQ(max->_rewardedRetryAttempt, 1);
    EXPECT_FLOAT_EQ(max->rewardedRetryIn(), 2.0f);
}

TEST_F(AdsFacade, BannerAskedForBeforeItLoadsIsShownWhenItArrivesEvenAfterAHide) {
    GSF_AdsManager::ShowBanner();
    GSF_AdsManager::HideBanner();  // before the banner loaded: changes nothing
    EXPECT_TRUE(ads->shown.empty());
    // The earlier show request is remembered until this event, and the hide made in between does
    // not cancel it.
    ads->OnBannerAdLoadedEvent.Raise("b", ads->info("BANNER"));
    EXPECT_EQ(ads->shown, (std::vector<std::string>{"banner"}));
    EXPECT_TRUE(max->_isBannerShowing);
    GSF_AdsManager::ShowBanner();  // already showing
    GSF_AdsManager::HideBanner();
    // The second show added no entry, since the banner was already up. Only the hide was passed on
    // to the service.
    EXPECT_EQ(ads->shown, (std::vector<std::string>{"banner", "hide-banner"}));

    // Gates: BannerShow off or HideAllAds on keep the banner away.
    for (auto [banner, hide] : {std::pair{false, false}, std::pair{true, true}}) {
        remote->BannerShow = banner;
        remote->HideAllAds = hide;
        GSF_AdsManager::ShowBanner();
        // The list still holds the two entries from before the loop, so neither show request
        // reached the service.
        EXPECT_EQ(ads->shown.size(), 2u);
    }
}

TEST_F(AdsFacade, ImpressionRevenueReachesTheHubWithItsLabelAndAllEightValues) {
    std::vector<std::pair<std::string, LMadInfo>> got;
    // One callable is subscribed to all six hub events, so got lists them in the order they are
    // raised below and can be compared with labels by index.
    auto keep = [&](const std::string& l, const LMadInfo& i) { got.emplace_back(l, i); };
    LMMediation::OnInterAdRevenuePaidEvent.Subscribe(keep);
    LMMediation::OnBannerAdRevenuePaidEvent.Subscribe(keep);
    LMMediation::OnRewardedAdRevenuePaidEvent.Subscribe(keep);
    LMMediation::OnCrosspromoAdRevenuePaidEvent.Subscribe(keep);
    LMMediation::OnMrecAdRevenuePaidEvent.Subscribe(keep);
    LMMediation::OnRvInterAdRevenuePaidEvent.Subscribe(keep);
    ads->OnInterstitialAdRevenuePaidEvent.Raise("u", ads->info());
    ads->OnBannerAdRevenuePaidEvent.Raise("u", ads->info());
    ads->OnRewardedAdRevenuePaidEvent.Raise("u", ads->info());
    ads->OnCrossPromoAdRevenuePaidEvent.Raise("u", ads->info());
    ads->OnMRecAdRevenuePaidEvent.Raise("u", ads->info());
    ads->OnRewardedInterstitialAdRevenuePaidEvent.Raise("u", ads->info());
    ASSERT_EQ(got.size(), 6u);
    const char* labels[] = {"INTER", "BANNER", "REWARDED", "XPROMO", "MREC", "REWARDED_INTER"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(got[i].first, labels[i]);
    // The values come from the service's default ad info and must cross the module unchanged, down
    // to the revenue of 0.0125.
    const LMadInfo& a = got[0].second;
    EXPECT_EQ(a.AdUnitIdentifier, "unit-1");
    EXPECT_EQ(a.NetworkName, "ScriptNet");
    EXPECT_EQ(a.NetworkPlacement, "np-7");
    EXPECT_EQ(a.CreativeIdentifier, "creative-9");
    EXPECT_DOUBLE_EQ(a.Revenue, 0.0125);
    EXPECT_EQ(a.RevenuePrecision, "exact");
}

TEST_F(AdsFacade, SdkInitialisationDecidesGdprComplianceAndAdEventsNameTheirSource) {
    // The value carried by the initialisation event is copied into the compliance flag, and a
    // later event overwrites an earlier one.
    ads->OnSdkInitializedEvent.Raise(true);
    EXPECT_TRUE(LMTrackingAutorization::isGDPRCompliant);
    ads->OnSdkInitializedEvent.Raise(false);
    EXPECT_FALSE(LMTrackingAutorization::isGDPRCompliant);

    std::vector<std::string> events;
    LMMax::OnAdEvent.Subscribe(
        [&](const std::string& a, const std::string& t, const std::string& sdk, const std::string& p) {
            // Action, ad type, network and placement are joined with slashes, so one string
            // comparison covers all four and an empty placement shows as a trailing slash.
            events.push_back(a + "/" + t + "/" + sdk + "/" + p);
        });
    // A failed load carries an error and no ad info, so the event names "house" as its source and
    // leaves the placement empty. The banner events take their network name from the info.
    ads->OnInterstitialLoadFailedEvent.Raise("u", AdError{204, "No fill"});
    ads->OnBannerAdLoadedEvent.Raise("b", ads->info("BANNER"));
    ads->OnBannerAdClickedEvent.Raise("b", ads->info("BANNER"));
    EXPECT_EQ(events,
              (std::vector<std::string>{"FailedShow/Interstitial/house/", "Loaded/Banner/ScriptNet/default",
                                        "Clicked/Banner/ScriptNet/default"}));
}

// A plain TEST is enough, because only static functions are called and no scene or ad service is
// needed.
TEST(LMMaxSettingsKey, ShapeIsCheckedAndLogsNeverCarryTheKey) {
    const std::string key(80, 'a');
    // Eighty letters and six more characters make 86. The ending brings in a hyphen, an
    // underscore, digits and capitals, which the check must accept.
    const std::string good = key + "-_Z9xQ";
    EXPECT_TRUE(LMMaxSettings::isWellFormedKey(good));
    // Dropping one character leaves 85, so this tests the length alone.
    EXPECT_FALSE(LMMaxSettings::isWellFormedKey(good.substr(1)));
    // The length is right again at 86, so only the exclamation marks can cause the refusal.
    EXPECT_FALSE(LMMaxSettings::isWellFormedKey(key + "!!!!!!"));
    const std::string shown = LMMaxSettings::masked(good);
    EXPECT_EQ(shown.find("Z9xQ"), std::string::npos);  // not even the tail
    // The masked form gives the length and no character of the key.
    EXPECT_EQ(shown, "(86 characters)");
}

}  // namespace
}  // namespace cs
