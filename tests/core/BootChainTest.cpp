// Splash timing, session initialisation, the consent step and the one-instance helper.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/GSF_SaveLoad.h"
#include "core/GSF_SplashScreen.h"
#include "core/LMSingleton.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "scenes/SceneBuilders.h"
#include "services/ConsentScript.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Uses the game's own Consent scene but builds the splash and the menu by hand, so that a test can
// hold the bar and the splash component and choose the wait time.
class BootChain : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::Register("Consent", buildConsentScene);
        // The builder reads waitTime when the scene loads, so a test can change it before
        // LoadSceneNow.
        SceneManager::Register("SplashScreen", [this](Scene&) {
            GameObject* root = GameObject::Create("Splash");
            bar = root->AddComponent<Image>();
            splash = root->AddComponent<GSF_SplashScreen>();
            splash->WaitTime = waitTime;
            splash->fillBar = bar;
        });
        SceneManager::Register("MainMenu", [](Scene&) { GameObject::Create("Menu"); });
    }
    float waitTime = 3.0f;
    Ref<Image> bar;
    Ref<GSF_SplashScreen> splash;
};

TEST_F(BootChain, SplashFillsTheBarAndLoadsTheMenuAfterWaitTime) {
    SceneManager::LoadSceneNow("SplashScreen");
    Engine::frame(kDt);  // the splash starts in its first frame
    const double started = Time::time;
    // 0.1 s of start-up, then two waits of 1.5 s; the bar runs on real time over the 3 s.
    int n = framesUntil([] { return SceneManager::switchPending(); }, 400);
    // Without a pending switch the times below would mean nothing, so the test ends here.
    ASSERT_GT(n, 0);
    const double elapsed = Time::time - started;
    // 0.1 + 1.5 + 1.5 gives 3.1 s. Waits end on a frame, so the switch may come up to one frame
    // late but not early; 1e-6 absorbs rounding in the summed time.
    EXPECT_GE(elapsed, 3.1 - 1e-6);
    EXPECT_LT(elapsed, 3.1 + kDt);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
    EXPECT_TRUE(GameManager::Instance().Initialized);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Platform::targetFrameRate, 60);
    int framesToMenu = framesUntil([] { return SceneManager::activeSceneName() == "MainMenu"; }, 20);
    EXPECT_GT(framesToMenu, 1);  // loaded in the background over a few frames
}

TEST_F(BootChain, SplashBarIsHalfFullHalfwayAndNotBefore) {
    SceneManager::LoadSceneNow("SplashScreen");
    Engine::frame(kDt);
    // 1.5 s of the bar's 3 s have passed after the start-up, hence one half. The tolerance of 0.02
    // stands for 0.06 s of bar time.
    runSeconds(0.1 + 1.5);
    EXPECT_NEAR(bar->fillAmount, 0.5f, 0.02f);
    EXPECT_FALSE(SceneManager::switchPending());
}

TEST_F(BootChain, FirstStartWritesTheSaveFile) {
    SceneManager::LoadSceneNow("SplashScreen");
    // Past the 0.1 s start-up but long before the menu is due at 3.1 s, so the file must come from
    // the splash itself.
    runSeconds(0.2);
    EXPECT_TRUE(std::filesystem::exists(GSF_SaveLoad::GetSavePath()));
    ASSERT_TRUE(SaveData::Instance);
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 1);
}

TEST_F(BootChain, EnteringTheSplashAgainKeepsTheRecordInMemory) {
    SceneManager::LoadSceneNow("SplashScreen");
    runSeconds(0.2);
    // Kept to compare identity: the second splash must leave the same object in place, and the
    // unsaved 1234 shows that its contents were not reloaded from the file either.
    auto first = SaveData::Instance;
    first->Coins = 1234;  // not saved
    SceneManager::LoadSceneNow("SplashScreen");
    runSeconds(0.2);
    EXPECT_EQ(SaveData::Instance, first);
    EXPECT_EQ(SaveData::Instance->Coins, 1234);
}

// The first start waits for PLAY (the notice and its links can be read and reached); later
// starts pass after 0.5 s.
TEST_F(BootChain, ConsentWaitsForPlayOnTheFirstRunAndPassesLater) {
    SceneManager::LoadSceneNow("Consent");
    auto* consent = FindObjectOfType<ConsentScript>();
    ASSERT_TRUE(consent && consent->playButton);
    EXPECT_FALSE(consent->playButton->activeSelf());
    // Ten times the 0.5 s after which later starts pass, so a first run that moved on by itself
    // would be caught.
    runSeconds(5.0);
    EXPECT_EQ(SceneManager::activeSceneName(), "Consent");
    EXPECT_TRUE(consent->playButton->activeSelf());
    // The flag is still unset after the wait; pressing PLAY is what sets it.
    EXPECT_EQ(PlayerPrefs::GetInt("IsFirsttime", 0), 0);
    consent->playButton->GetComponent<Button>()->Click();
    frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "SplashScreen");
    EXPECT_EQ(PlayerPrefs::GetInt("IsFirsttime"), 1);

    SceneManager::LoadSceneNow("Consent");
    // Stops two frames of 1/60 s short of the half second, at about 0.467 s. The three frames
    // below reach about 0.517 s, so the change is pinned from both sides.
    runSeconds(0.5 - 2.0 / 60);
    EXPECT_EQ(SceneManager::activeSceneName(), "Consent");
    frames(3);
    EXPECT_EQ(SceneManager::activeSceneName(), "SplashScreen");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("IsFirsttime"), 1);  // stored in prefs.json
}

TEST_F(BootChain, ConsentLinksGoThroughThePlatform) {
    SceneManager::LoadSceneNow("Consent");
    auto* consent = FindObjectOfType<ConsentScript>();
    ASSERT_NE(consent, nullptr);
    consent->openPrivacyPolicy();
    consent->openTermPolicy();
    // An ASSERT, because the lines below index both entries; they also fix the order of the calls.
    ASSERT_EQ(Platform::openedURLs().size(), 2u);
    EXPECT_EQ(Platform::openedURLs()[0], consent->PrivacyPolicyLink);
    EXPECT_EQ(Platform::openedURLs()[1], consent->TermConditionsLink);
}

TEST(ConsentQuality, DefaultQualityFollowsDeviceMemory) {
    struct Case {
        // Both sides of each limit are covered: 4095 gives level 0 and 4096 gives 1, 6143 gives 1
        // and 6144 gives 2.
        int mb, level;
    } cases[] = {{2048, 0}, {4095, 0}, {4096, 1}, {6143, 1}, {6144, 2}, {12000, 2}};
    for (auto c : cases) EXPECT_EQ(ConsentScript::defaultQualityLevel(c.mb), c.level) << c.mb;
}

// Each singleton test has its own type, so an instance held in one does not affect the other.
struct Service : LMSingleton<Service> {};
struct OtherService : LMSingleton<OtherService> {};

TEST_F(BootChain, SingletonCreatesOncePersistentAndNamesIt) {
    SceneManager::LoadSceneNow("MainMenu");
    LogCapture logs;
    Service* s = Service::Instance();
    ASSERT_NE(s, nullptr);
    // The object's name contains the full type name, so renaming Service or moving it to another
    // namespace changes this string.
    EXPECT_EQ(s->gameObject()->name, "~cs::(anonymous namespace)::Service");
    EXPECT_TRUE(s->gameObject()->scene()->persistent());
    EXPECT_EQ(logs.countContaining("was created with DontDestroyOnLoad"), 1);
    EXPECT_EQ(Service::Instance(), s);
    EXPECT_EQ(logs.entries().size(), 1u);  // steps run only while none is held
}

TEST_F(BootChain, SingletonUsesAnExistingOneAndComplainsAboutTwo) {
    SceneManager::LoadSceneNow("MainMenu");
    // Placed before the first Instance() call, which then has to find this component instead of
    // creating one.
    GameObject::Create("placed")->AddComponent<OtherService>();
    {
        // The block ends this capture before the scene change, so the two phases are counted
        // apart.
        LogCapture logs;
        EXPECT_EQ(OtherService::Instance()->gameObject()->name, "placed");
        EXPECT_TRUE(logs.contains("[LMSingleton] Using instance already created: placed"));
    }
    // A scene change drops the held one; two copies in the next scene are an error.
    SceneManager::Register("Twice", [](Scene&) {
        GameObject::Create("one")->AddComponent<OtherService>();
        GameObject::Create("two")->AddComponent<OtherService>();
    });
    SceneManager::LoadSceneNow("Twice");
    // Starts after the scene has loaded, so the one error counted below comes from the Instance()
    // call. That call still returns one of the two copies rather than null.
    LogCapture logs;
    OtherService* held = OtherService::Instance();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(logs.count(LogType::Error), 1);
    EXPECT_TRUE(logs.contains("there should never be more than 1 singleton!"));
}

}  // namespace
}  // namespace cs
