// The house-ad service a player sees: loads after their latency with a seeded fill, the
// interstitial's close button wakes after 3 s, a rewarded clip closed before its 5 s pays nothing,
// and the whole road from the facade to a reward handler on the real cards.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/GSF_SaveLoad.h"
#include "core/ModeRegistry.h"
#include "core/SaveData.h"
#include "core/Settings.h"
#include "engine/Animator.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/UISystem.h"
#include "parkingjam/ParkingJamMode.h"
#include "services/GSF_AdsManager.h"
#include "services/HouseAdService.h"
#include "services/LMMax.h"
#include "services/LMMediation.h"
#include "services/LMTrackingAutorization.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Writes each event it subscribes to into one list of strings in arrival order, so a test can
// compare a whole sequence at once. The handlers capture this recorder's address, so it has to
// stay in place for as long as the service may raise events.
struct Recorder {
    std::vector<std::string> seen;
    void attach(HouseAdService& s) {
        s.OnInterstitialLoadedEvent.Subscribe(
            [this](std::string, LMadInfo) { seen.push_back("inter-loaded"); });
        s.OnInterstitialLoadFailedEvent.Subscribe(
            [this](std::string, AdError) { seen.push_back("inter-failed"); });
        s.OnInterstitialDisplayedEvent.Subscribe(
            [this](std::string, LMadInfo) { seen.push_back("inter-shown"); });
        s.OnInterstitialHiddenEvent.Subscribe(
            [this](std::string, LMadInfo) { seen.push_back("inter-hidden"); });
        s.OnRewardedAdLoadedEvent.Subscribe([this](std::string, LMadInfo) { seen.push_back("rv-loaded"); });
        s.OnRewardedAdDisplayedEvent.Subscribe([this](std::string, LMadInfo) { seen.push_back("rv-shown"); });
        s.OnRewardedAdReceivedRewardEvent.Subscribe(
            [this](std::string, LMadInfo) { seen.push_back("rv-reward"); });
        s.OnRewardedAdHiddenEvent.Subscribe([this](std::string, LMadInfo) { seen.push_back("rv-hidden"); });
        // std::to_string prints six decimals, so a revenue of 0.004 is noted as "inter-revenue
        // 0.004000".
        s.OnInterstitialAdRevenuePaidEvent.Subscribe([this](std::string, LMadInfo i) {
            seen.push_back("inter-revenue " + std::to_string(i.Revenue));
        });
    }
};

class HouseAds : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::Register("S", [](Scene&) {});
        SceneManager::LoadSceneNow("S");
    }
    // Frames of real time through the service, as LMMax drives it.
    void tick(HouseAdService& s, float seconds, float dt = 0.1f) {
        // Repeated adding of 0.1 drifts, so the loop stops 1e-4 early to keep the step count
        // exact. For 0.4 s it runs at t = 0, 0.1, 0.2 and 0.3; without the margin a sum just under
        // 0.4 could add a fifth step and push a load or countdown past its limit.
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            s.Tick(dt);
            frames(1, dt);
        }
    }
};

TEST_F(HouseAds, LoadsAfterTheirLatencyAndFillAsTheSeedSays) {
    HouseAdSettings st;
    st.latencyMs = 500;
    HouseAdService s(st);
    Recorder r;
    r.attach(s);
    s.LoadInterstitial("i");
    // Four ticks make 400 ms of the 500 ms latency, so nothing may have arrived yet. The single
    // tick further down completes the 500 ms.
    tick(s, 0.4f);
    EXPECT_TRUE(r.seen.empty());
    EXPECT_FALSE(s.IsInterstitialReady("i"));
    tick(s, 0.1f);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"inter-loaded"}));
    EXPECT_TRUE(s.IsInterstitialReady("i"));

    // Half fill: the same seed gives the same run of fills and misses.
    auto pattern = [this](uint64_t seed, bool fills) {
        HouseAdSettings h;
        h.latencyMs = 0;
        h.fillRate = 0.5f;
        h.seed = seed;
        h.fills = fills;
        // A fresh service for each call makes two runs with the same seed start from the same
        // state. One shared service would carry on from wherever the previous run had left its
        // random sequence.
        HouseAdService svc(h);
        std::string out;
        svc.OnRewardedAdLoadedEvent.Subscribe([&out](std::string, LMadInfo) { out += 'F'; });
        svc.OnRewardedAdLoadFailedEvent.Subscribe([&out](std::string, AdError) { out += '-'; });
        // With no latency, the one tick after a request is enough for its answer, so the string
        // gains one character per request and ends 16 long.
        for (int i = 0; i < 16; ++i) {
            svc.LoadRewardedAd("r");
            tick(svc, 0.1f);
        }
        return out;
    };
    const std::string a = pattern(7, true);
    EXPECT_EQ(a, pattern(7, true));
    // These two checks depend on seed 7 giving both a fill and a miss within 16 requests. Another
    // seed, a shorter run or a different way of drawing can fail them even when fills are still
    // repeatable.
    EXPECT_NE(a.find('F'), std::string::npos);
    EXPECT_NE(a.find('-'), std::string::npos);
    EXPECT_EQ(pattern(7, false), std::string(16, '-'));  // "adBackend": "none" never fills
}

TEST_F(HouseAds, InterstitialCloseButtonWakesAfterThreeSeconds) {
    HouseAdSettings st;
    st.latencyMs = 0;
    HouseAdService s(st);
    Recorder r;
    r.attach(s);
    s.LoadInterstitial("i");
    tick(s, 0.1f);
    s.ShowInterstitial("i");
    ASSERT_TRUE(s.cardShowing());
    // The whole list is compared, so the order counts too: the card is reported as shown before
    // its revenue is.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"inter-loaded", "inter-shown", "inter-revenue 0.004000"}));
    EXPECT_FALSE(s.IsInterstitialReady("i"));  // shown once, loaded again by its owner
    // 29 ticks leave the countdown 0.1 s short of its 3 s. A press now must change nothing, and
    // the one tick after it wakes the button.
    tick(s, 2.9f);
    ASSERT_NE(s.closeButton(), nullptr);
    EXPECT_FALSE(s.closeButton()->isInteractable());
    s.pressClose();
    EXPECT_TRUE(s.cardShowing());
    tick(s, 0.1f);
    EXPECT_TRUE(s.closeButton()->isInteractable());
    s.pressClose();
    EXPECT_FALSE(s.cardShowing());
    EXPECT_EQ(r.seen.back(), "inter-hidden");
}

TEST_F(HouseAds, EscapeIsTheCloseButton) {
    HouseAdSettings st;
    st.latencyMs = 0;
    HouseAdService s(st);
    s.LoadInterstitial("i");
    tick(s, 0.1f);
    s.ShowInterstitial("i");
    frames(1);
    Input::keyDown(Key::Escape);
    frames(1);
    EXPECT_TRUE(s.cardShowing());  // still counting down
    // The plain frames above do not go through the service's Tick, so this waits out the full 3 s
    // again and does not count on them.
    tick(s, 3.0f);
    Input::keyDown(Key::Escape);
    frames(1);
    EXPECT_FALSE(s.cardShowing());
}

TEST_F(HouseAds, RewardedClipClosedBeforeItsEndPaysNothing) {
    struct Case {
        float watch;
        bool rewarded;
    };
    // Both sides of the 5 s mark, one tick apart: 49 ticks forfeit the reward and 50 earn it. Each
    // case builds its own service and recorder, so no event carries over.
    for (const Case& c : {Case{4.9f, false}, Case{5.0f, true}}) {
        SCOPED_TRACE(c.watch);
        HouseAdSettings st;
        st.latencyMs = 0;
        HouseAdService s(st);
        Recorder r;
        r.attach(s);
        s.LoadRewardedAd("r");
        tick(s, 0.1f);
        s.ShowRewardedAd("r");
        tick(s, c.watch);
        // Checked before the close, which shows that the reward is settled by the clip reaching
        // its end and not by the button.
        EXPECT_EQ(s.rewardPending(), !c.rewarded);
        s.pressClose();  // the close button works at any time on a rewarded clip
        EXPECT_FALSE(s.cardShowing());
        const bool paid = std::find(r.seen.begin(), r.seen.end(), "rv-reward") != r.seen.end();
        EXPECT_EQ(paid, c.rewarded);
        // Hidden comes last in both cases, so when a reward is paid its event precedes the hidden
        // one.
        EXPECT_EQ(r.seen.back(), "rv-hidden");
    }
}

// Samples the drawn rectangles of road and car every 0.1 s for 6 s, which runs past the 5 s clip.
// Each sample checks that the car is inside the road, and the smallest gap on either side is kept
// to show afterwards that the car came near both ends.
TEST_F(HouseAds, RewardedClipsCarStaysOnItsRoadFromEndToEnd) {
    HouseAdSettings st;
    st.latencyMs = 0;
    HouseAdService s(st);
    s.LoadRewardedAd("r");
    tick(s, 0.1f);
    s.ShowRewardedAd("r");
    GameObject* road = GameObject::Find("Road");
    GameObject* car = GameObject::Find("Car");
    ASSERT_TRUE(road && car);
    // Starts far above any real distance, so the first sample replaces it.
    float leftGap = 1e9f, rightGap = 1e9f;
    for (int i = 0; i < 60; ++i) {
        tick(s, 0.1f);
        const Rect r = UISystem::drawnRect(road->GetComponent<RectTransform>());
        const Rect c = UISystem::drawnRect(car->GetComponent<RectTransform>());
        // Half a unit of slack absorbs rounding in the layout.
        EXPECT_GE(c.x, r.x - 0.5f) << "at " << i;
        EXPECT_LE(c.x + c.width, r.x + r.width + 0.5f) << "at " << i;
        leftGap = std::min(leftGap, c.x - r.x);
        rightGap = std::min(rightGap, r.x + r.width - (c.x + c.width));
    }
    // It still drives the whole road, not a stretch in the middle.
    const float width = UISystem::drawnRect(road->GetComponent<RectTransform>()).width;
    // Near means within 5% of the road: on a road 400 wide, the car has to come within 20 of each
    // end.
    EXPECT_LT(leftGap, 0.05f * width);
    EXPECT_LT(rightGap, 0.05f * width);
}

TEST_F(HouseAds, FromTheFacadeToTheHandlerOnTheRealCards) {
    // The hub, the consent state and the reward handlers are static and outlive a test, so they
    // are cleared before use. The hub and the handlers are cleared again at the end, because the
    // handler refers to the local counter.
    LMMediation::resetForTests();
    LMTrackingAutorization::resetForTests();
    GSF_AdsManager::ClearRewardHandlers();
    // Set before LMMax exists, so the component sees 0 whenever it reads the setting. The end of
    // the test puts 800 back for the tests that follow.
    Settings::setInt("adLatencyMs", 0);
    GameObject::Create("LMMax")->AddComponent<LMMax>();
    LMMediation::Initialize();
    frames(2);
    GameObject* controller = GameObject::Create("ReviveController");
    int revived = 0;
    GSF_AdsManager::SetRewardHandler(kRewardRevive, controller, [&revived] { ++revived; });

    GSF_AdsManager::ShowRewardedVideo(kRewardRevive);
    HouseAdService* s = HouseAdService::current();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->cardShowing());
    // Two of the clip's five seconds, so the close below comes too early to earn the reward.
    runSeconds(2.0);
    s->pressClose();  // forfeits
    EXPECT_EQ(revived, 0);
    frames(2);  // reloaded

    GSF_AdsManager::ShowRewardedVideo(kRewardRevive);
    ASSERT_TRUE(s->cardShowing());
    // The wait ends as soon as the reward is settled; the cap of 600 frames makes a clip that
    // never ends fail the next check instead of hanging the run.
    framesUntil([s] { return !s->rewardPending(); }, 600);
    EXPECT_EQ(revived, 1);  // paid as the clip ends, not on close
    s->pressClose();
    // Closing after the payment must not pay a second time, so the count stays at 1.
    EXPECT_EQ(revived, 1);
    Settings::setInt("adLatencyMs", 800);
    LMMediation::resetForTests();
    GSF_AdsManager::ClearRewardHandlers();
}

// A house ad promotes only what the player can reach now and is not playing.
struct PromoCase {
    const char* name;
    // Stored as the save's ParkingLevel and weighed against each mode's unlockAfter.
    int level;
    int showFullMenu;  // the stored menu choice
    // The scene that is loaded for the case; the mode that owns it must be missing from the
    // expected titles.
    const char* playing;
    std::vector<std::string> expected;
};

// Replaces the registered modes with three made-up ones, so the expected titles depend on the
// unlock rules alone and not on the game's real modes. Each table row sets the level, the menu
// choice and the current scene.
class HousePromos : public test::EngineFixture, public ::testing::WithParamInterface<PromoCase> {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The registry is shared by the whole test program, so the real entries are kept here and
        // put back in TearDown.
        saved_ = ModeRegistry::all();
        ModeRegistry::clear();
        auto mode = [](const char* id, const char* scene, int after, bool fullOnly) {
            ModeEntry e;
            e.id = id;
            e.scene = scene;
            e.promoTitle = std::string("Promo ") + id;
            e.drawPromo = [](Transform*) {};
            e.unlockAfter = after;
            e.fullMenuOnly = fullOnly;
            return e;
        };
        // Jam is open from the start, lot needs level 30 behind it, and hexa needs 50 and also the
        // three-mode menu.
        ModeRegistry::add(mode("jam", "Jam", 0, false));
        ModeRegistry::add(mode("lot", "Lot", 30, false));
        ModeRegistry::add(mode("hexa", "Hexa", 50, true));
        for (const char* scene : {"Jam", "Lot", "Hexa"}) SceneManager::Register(scene, [](Scene&) {});
    }
    void TearDown() override {
        // The made-up modes have to go first, or they would stay registered beside the restored
        // ones.
        ModeRegistry::clear();
        for (ModeEntry& e : saved_) ModeRegistry::add(std::move(e));
        SaveData::Instance.reset();
        EngineFixture::TearDown();
    }
    std::vector<ModeEntry> saved_;
};

// For level 31 in the Jam scene, lot is past its 30, hexa is still short of 50 and jam is being
// played, which leaves "Promo lot" and "Challenge Levels". The comparison covers the order of the
// titles as well.
TEST_P(HousePromos, OnlyReachableModesTheGameIsNotPlaying) {
    const PromoCase& c = GetParam();
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->ParkingLevel = c.level;
    PlayerPrefs::SetInt("ShowHexaMode", c.showFullMenu);
    SceneManager::LoadSceneNow(c.playing);
    EXPECT_EQ(HouseAdService::promoTitles(), c.expected);
}

// Each row becomes a test of its own, named by the lambda at the end. GoogleTest needs those names
// to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, HousePromos,
    ::testing::Values(
        PromoCase{"NothingOpenYetShowsTheStore", 5, 1, "Jam", {"The Store"}},
        PromoCase{"TheLotOnceItOpens", 31, 1, "Jam", {"Promo lot", "Challenge Levels"}},
        PromoCase{"HexaNotInATwoModeMenu", 60, 0, "Jam", {"Promo lot", "Challenge Levels"}},
        PromoCase{"HexaInTheThreeModeMenu", 60, 1, "Jam", {"Promo lot", "Promo hexa", "Challenge Levels"}},
        PromoCase{"NeverTheModeBeingPlayed", 60, 1, "Hexa", {"Promo jam", "Promo lot", "Challenge Levels"}}),
    [](const auto& info) { return std::string(info.param.name); });


// On a phone a full-screen ad takes the app out of the foreground: nothing of the game moves under
// the card, in any mode, and the progress is on disk before the player can walk away from it.
TEST_F(HouseAds, AFullScreenAdHoldsTheGameClockAndSavesAsItOpens) {
    LMMediation::resetForTests();
    LMTrackingAutorization::resetForTests();
    GSF_AdsManager::ClearRewardHandlers();
    Settings::setInt("adLatencyMs", 0);
    SaveData::Instance = std::make_shared<SaveData>();
    GameObject::Create("LMMax")->AddComponent<LMMax>();
    LMMediation::Initialize();
    frames(2);
    struct Case {
        const char* what;
        void (*show)();
    };
    const Case cases[] = {{"interstitial", [] { GSF_AdsManager::ShowInterstitial(0, "Test"); }},
                          {"rewarded", [] { GSF_AdsManager::ShowRewardedVideo(kRewardRevive); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of an earlier round would satisfy the check below, so it is removed first; a
        // file found after the show was written by this ad opening.
        std::filesystem::remove(GSF_SaveLoad::GetSavePath());
        SaveData::Instance->Cash = 777;
        bool waited = false;
        GameObject* owner = GameObject::Create("Waiter");
        auto* timer = owner->AddComponent<Animator>();
        // Due after half a second of game time. It must stay silent through six real seconds under
        // the card and then fire once the card has closed.
        timer->Invoke([&waited] { waited = true; }, 0.5);
        c.show();
        HouseAdService* s = HouseAdService::current();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->cardShowing());
        EXPECT_TRUE(std::filesystem::exists(GSF_SaveLoad::GetSavePath()));
        const double game = Time::time, real = Time::unscaledTime;
        runSeconds(6.0);  // past both cards' countdowns
        // Compared exactly, because the game clock must not advance by even one frame. The real
        // clock has to move on by about 6 s, with 0.1 s allowed for frame rounding.
        EXPECT_EQ(Time::time, game);
        EXPECT_GT(Time::unscaledTime, real + 5.9);
        EXPECT_FALSE(waited);
        s->pressClose();
        ASSERT_FALSE(s->cardShowing());
        // Slightly more than the timer's 0.5 s, so the timer goes off only if the game clock is
        // running again.
        runSeconds(0.6);
        EXPECT_TRUE(waited);
        EXPECT_GT(Time::time, game + 0.5);
        owner->Destroy();
        frames(2);  // reloaded
    }
    Settings::setInt("adLatencyMs", 800);
    LMMediation::resetForTests();
    GSF_AdsManager::ClearRewardHandlers();
    SaveData::Instance.reset();
}

}  // namespace
}  // namespace cs
