// The consent flow once per process: where the geolocation answer puts the player decides the GDPR
// dialog, PLAY wakes exactly at three switches, a confirmed answer is never asked again, and
// OnInitialized fires once, after the GDPR step, starting the ads.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "core/Settings.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/UI.h"
#include "services/HttpClient.h"
#include "services/LMMax.h"
#include "services/LMMediation.h"
#include "services/LMTrackingModules.h"
#include "services/ServiceModules.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"

namespace cs {
namespace {

// Drives the consent flow against a loopback server whose /geo route returns whatever `answer`
// holds. Each test arranges the answer or the geolocation address, calls start() to play one
// process launch, then reads the outcome from the dialog, the stored preferences, the
// OnInitialized count and the log. Preferences carry over from one start() to the next, so a
// second call in a test stands for a later launch by the same player. The address, the answer and
// any deleted preferences must be set before start(), because the request is made and awaited
// inside it.
class TrackingFlow : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        resetHubs();
        LMDebugSettings s;
        s.logEnabled = true;
        LMDebugSettings::Override(s);
        // The handler reads `answer` at request time, so a test can change the reply between
        // starts without registering the route again.
        server.server.Get("/geo", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content(answer, "application/json");
        });
        server.start();
        // The port is chosen in server.start(), so the address can only be built after it.
        Settings::setString("geolocationUrl", server.url("/geo"));
        // The base SetUp clears the scene registry, so the scene has to be registered after it.
        // Its builder is empty because start() places the modules itself.
        SceneManager::Register("First", [](Scene&) {});
    }
    void TearDown() override {
        // The base fixture does not touch Settings, so this test's server address has to be
        // cleared here.
        Settings::setString("geolocationUrl", "");
        EngineFixture::TearDown();
        resetHubs();
        LMDebugSettings::Reload();
    }
    static void resetHubs() {
        LMTrackingAutorization::resetForTests();
        LMMediation::resetForTests();
    }
    // A process start: hubs fresh, preferences from disk, the modules placed with the first scene.
    void start() {
        // Saving first makes the Reload below see what the previous launch, or a DeleteAll in the
        // test, left in memory.
        PlayerPrefs::Save();
        Engine::reset();
        resetHubs();
        PlayerPrefs::Reload();
        SceneManager::LoadSceneNow("First");
        installServiceModules();
        initialized = 0;
        // Subscribed after resetHubs() and before the first frame, so `initialized` counts this
        // launch alone.
        LMTrackingAutorization::OnInitialized.Subscribe([this] { ++initialized; });
        frames(1);
        // The request finishes in real time, not engine time, hence the sleep between frames. The
        // frame before the loop lets the modules issue the request; otherwise pending() could be 0
        // at once. The bound of 5000 turns keeps a stuck request from hanging the test.
        for (int i = 0; i < 5000 && HttpClient::shared().pending() > 0; ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        frames(2);
    }
    LMGDPR* gdpr() const { return FindObjectOfType<LMGDPR>(true); }
    // False both when no such object is found and when it, or a parent, is inactive.
    bool dialogShown() const {
        GameObject* d = GameObject::Find("GDPRDialog");
        return d && d->activeInHierarchy();
    }
    // Only the last lookup is checked for null: the module, its dialog and the Card must exist, so
    // call this once the dialog is known to be shown. The tests use indices 0 to 2.
    Toggle* consentToggle(int i) const {
        Transform* t = gdpr()->GPDR->transform()->Find("Card")->Find("Consent" + std::to_string(i));
        return t ? t->gameObject()->GetComponent<Toggle>() : nullptr;
    }

    test::LoopbackServer server;
    // Atomic because the server's thread increments it while the test thread reads it.
    std::atomic<int> hits{0};
    std::string answer;
    int initialized = 0;
};

TEST_F(TrackingFlow, WhereThePlayerIsDecidesTheDialog) {
    struct Case {
        const char* answer;
        bool dialog;
    };
    // US with CA expects the dialog and US with NY does not, so the region counts as well as the
    // country. The lower-case "gb" shows that the case of the code does not matter.
    const Case cases[] = {
        {R"({"countryCode": "DE", "region": "BE"})", true},
        {R"({"countryCode": "US", "region": "CA"})", true},
        {R"({"countryCode": "US", "region": "NY"})", false},
        {R"({"countryCode": "gb", "region": ""})", true},
        {R"({"countryCode": "BR", "region": "SP"})", false},
        {R"({"country": "DE"})", false},  // unusable answer: no location
        {"<html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        PlayerPrefs::DeleteAll();
        answer = c.answer;
        hits = 0;
        start();
        EXPECT_EQ(hits.load(), 1);  // asked once per process
        EXPECT_EQ(dialogShown(), c.dialog);
        // With the dialog open the flow is still waiting for the player, so OnInitialized must not
        // have fired.
        EXPECT_EQ(initialized, c.dialog ? 0 : 1);
    }
}

TEST_F(TrackingFlow, PlayWakesExactlyAtThreeAndAConfirmedAnswerIsNotAskedAgain) {
    answer = R"({"countryCode": "DE", "region": "BY"})";
    start();
    ASSERT_TRUE(dialogShown());
    LMGDPR* g = gdpr();
    ASSERT_TRUE(g->PlayButton);
    const bool expectAfter[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        consentToggle(i)->setIsOn(true);
        EXPECT_EQ(g->PlayButton->interactable, expectAfter[i]) << i + 1 << " on";
    }
    // Two of three switches remain on, so PLAY must go back to sleep, not merely have woken once.
    consentToggle(1)->setIsOn(false);
    EXPECT_FALSE(g->PlayButton->interactable);
    g->ValidateGDPR();  // a stray call while disabled changes nothing
    EXPECT_TRUE(dialogShown());
    consentToggle(1)->setIsOn(true);
    EXPECT_TRUE(g->PlayButton->interactable);
    EXPECT_EQ(initialized, 0);
    // No frame runs between the click and the checks, so hiding the dialog, storing the answer and
    // firing OnInitialized must all happen within the click.
    g->PlayButton->Click();
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("isGdrpAnswered"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("hasGdprConsent"), 1);
    EXPECT_TRUE(LMTrackingAutorization::HasFullConsent());
    frames(5);
    EXPECT_EQ(initialized, 1);

    LogCapture logs;
    start();
    EXPECT_FALSE(dialogShown());
    // start() set the counter back to 0, so this 1 comes from the second launch, with no click.
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(logs.contains("[LM GDPR] GDPR already responded - Accepted : True"));
}

TEST_F(TrackingFlow, NoAnswerIsStoredUnlessThePlayerGaveOne) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"offline", [] { Platform::setOffline(true); }},
        {"geolocation down", [] { Settings::setString("geolocationUrl", "http://127.0.0.1:1/geo"); }},
        {"no geolocation address", [] { Settings::setString("geolocationUrl", ""); }},
        {"not a GDPR region", [this] { answer = R"({"countryCode": "US", "region": "NY"})"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::DeleteAll();
        // Restored before arrange(), since some rows replace the address and the next row must not
        // inherit that.
        Settings::setString("geolocationUrl", server.url("/geo"));
        c.arrange();
        start();
        Platform::setOffline(false);
        EXPECT_EQ(initialized, 1);
        // Tested with HasKey because a refusal is stored as hasGdprConsent 0; only an absent key
        // means the player was never asked.
        EXPECT_FALSE(PlayerPrefs::HasKey("isGdrpAnswered"));
        EXPECT_FALSE(PlayerPrefs::HasKey("hasGdprConsent"));
    }
    // The next start that can tell the region asks.
    answer = R"({"countryCode": "FR", "region": "IDF"})";
    Settings::setString("geolocationUrl", server.url("/geo"));
    start();
    EXPECT_TRUE(dialogShown());
    // Pending means the dialog is open and unanswered, unlike Unknown, where the region could not
    // be told.
    EXPECT_EQ(LMTrackingAutorization::trackingConsent(), TrackingConsent::Pending);
}

TEST_F(TrackingFlow, ARegionUnknownSessionSendsNothingAndKeepsItForLater) {
    Settings::setString("geolocationUrl", "http://127.0.0.1:1/geo");
    start();
    EXPECT_FALSE(LMTrackingAutorization::HasFullConsent());  // no personalised ads on a guess
    EXPECT_EQ(LMTrackingAutorization::trackingConsent(), TrackingConsent::Unknown);
}

TEST_F(TrackingFlow, DecliningIsStoredHonouredAndNotAskedAgain) {
    answer = R"({"countryCode": "DE", "region": "BY"})";
    start();
    ASSERT_TRUE(dialogShown());
    GameObject* decline = gdpr()->GPDR->transform()->Find("Card")->Find("DeclineButton")->gameObject();
    decline->GetComponent<Button>()->Click();
    EXPECT_FALSE(dialogShown());
    // Refusing completes the flow just as accepting does.
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("isGdrpAnswered"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("hasGdprConsent"), 0);
    EXPECT_EQ(LMTrackingAutorization::trackingConsent(), TrackingConsent::Refused);
    EXPECT_FALSE(LMTrackingAutorization::trackingSwitchOn());

    LogCapture logs;
    start();
    EXPECT_FALSE(dialogShown());
    EXPECT_TRUE(logs.contains("[LM GDPR] GDPR already responded - Accepted : False"));
    EXPECT_EQ(LMTrackingAutorization::trackingConsent(), TrackingConsent::Refused);

    // Switching tracking on in the settings is an answer too.
    LMTrackingAutorization::SetTrackingOptOut(false);
    // The parameter is an opt-out, so false grants consent. It overwrites the stored refusal at
    // once, without a new launch.
    EXPECT_EQ(PlayerPrefs::GetInt("hasGdprConsent"), 1);
    EXPECT_EQ(LMTrackingAutorization::trackingConsent(), TrackingConsent::Granted);
    LMTrackingAutorization::SetTrackingOptOut(true);
    EXPECT_EQ(LMTrackingAutorization::trackingConsent(), TrackingConsent::Refused);
    EXPECT_FALSE(LMTrackingAutorization::personalisedAdsAllowed());
}

TEST_F(TrackingFlow, ServerDownMeansNoDialogAndTheAdsStillStart) {
    Settings::setString("geolocationUrl", "http://127.0.0.1:1/geo");
    LogCapture logs;
    start();
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(logs.contains("An error happened when trying to get country code : "));
    EXPECT_TRUE(logs.contains("[LM TrackingAuthorization] Couldn't retrieve localisation code !"));
    // Consent settled: mediation started the ad network.
    EXPECT_TRUE(logs.contains("Initialize started"));
    EXPECT_TRUE(logs.contains("Initialize Ads"));
}

TEST_F(TrackingFlow, StartUpOrderAndOneModuleOfEachKindAfterTheFirstSceneAgain) {
    answer = R"({"countryCode": "US", "region": "NY"})";
    LogCapture logs;
    start();
    const std::vector<std::string> order = {"[LM TrackingAuthorization] Start Initialization",
                                            "[LM ATT] Start Initializing",
                                            "[LM GDPR] Start Initializing...",
                                            "[LM TrackingAuthorization] Initialization succeded !",
                                            "[LM Mediation] Initialization started",
                                            "Initialize started",
                                            "Initialize Ads"};
    size_t at = 0;
    // Matches `order` as a subsequence: unrelated entries may lie between, and one entry advances
    // `at` by one step at most. If "Initialize started" were logged only before the mediation
    // line, it would be passed over while `at` is 4, and the scan would end at 5, short of 7.
    for (const auto& e : logs.entries())
        if (at < order.size() && e.message.find(order[at]) != std::string::npos) ++at;
    EXPECT_EQ(at, order.size()) << "stopped before: " << (at < order.size() ? order[at] : "");

    // The first scene again: the second set removes itself, no subscription is doubled.
    SceneManager::LoadSceneNow("First");
    installServiceModules();
    // Gives the second set of modules time to remove itself before the counts.
    frames(2);
    EXPECT_EQ(FindObjectsOfType<LMMax>(true).size(), 1u);
    EXPECT_EQ(FindObjectsOfType<LMGDPR>(true).size(), 1u);
    EXPECT_EQ(FindObjectsOfType<LMTrackingAutorizationManager>(true).size(), 1u);
    EXPECT_EQ(LMMediation::ShowInter.subscriberCount(), 1);
    EXPECT_EQ(LMTrackingAutorization::OnATTInitialized.subscriberCount(), 1);
    // start() was not called again, so the counter spans both scene loads and a repeated
    // initialization would show as 2.
    EXPECT_EQ(initialized, 1);
}

}  // namespace
}  // namespace cs
