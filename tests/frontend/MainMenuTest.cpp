// The main menu driven headless: unlocking, challenges, one-time grants, the layout choice,
// settings and scene loads, through taps where a player would tap.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ModeRegistry.h"
#include "core/PlayerPrefHandler.h"
#include "core/Settings.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "frontend/LevelInformation.h"
#include "frontend/MenuFixture.h"
#include "services/GSF_AdsManager.h"
#include "services/LMTrackingAutorization.h"
#include "services/RemoteConfig.h"
#include "support/LoopbackServer.h"

namespace cs {
namespace {

using test::MenuFixture;

// Drives the menu scene from a seeded record and reads the outcome from widgets, the live
// SaveData, stored preferences, opened addresses and recorded events. The usual path is seed,
// openMenu, then a tap or a direct call on the menu. Whatever the menu reads at its start, such as
// settings and preferences, has to be set before openMenu. Calling openMenu again stands for a
// later visit, so the menu pointer is fetched anew before its widgets are used.
class MainMenu : public MenuFixture {};

// One stored level with the lock state expected for the two modes.
struct UnlockCase {
    int level;
    bool lot;
    bool hexa;
};

class MainMenuUnlock : public MenuFixture, public ::testing::WithParamInterface<UnlockCase> {};

// The seed sets the level and leaves both flags alone, so the flags checked below come from the
// menu's own start.
TEST_P(MainMenuUnlock, ModesOpenPastTheirLevel) {
    const UnlockCase c = GetParam();
    seed([&](SaveData& s) { s.ParkingLevel = c.level; });
    GSF_MainMenu* m = openMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(SaveData::Instance->isLotManagementUnlocked, c.lot);
    EXPECT_EQ(SaveData::Instance->isHexaParkingUnlocked, c.hexa);
    // The lot mode has a button for both values of the second argument, and the two must agree
    // with the flag and with their lock picture.
    for (Button* b : {m->modeButton("lot", false), m->modeButton("lot", true)}) {
        EXPECT_EQ(b->interactable, c.lot);
        EXPECT_EQ(lockShown(b), !c.lot);
    }
    EXPECT_EQ(m->modeButton("hexa", true)->interactable, c.hexa);
    EXPECT_EQ(lockShown(m->modeButton("hexa", true)), !c.hexa);
}

// The values sit on both sides of the two limits: 30 keeps lot closed and 31 opens it, 50 keeps
// hexa closed and 51 opens it. A comparison with >= instead of > would fail at 30 and 50.
INSTANTIATE_TEST_SUITE_P(Levels, MainMenuUnlock,
                         ::testing::Values(UnlockCase{30, false, false}, UnlockCase{31, true, false},
                                           UnlockCase{50, true, false}, UnlockCase{51, true, true}));

// Level 2 would open neither mode, so the buttons can be on here only through the saved flags.
// Unlocking goes one way: the menu may set a flag but must not clear it.
TEST_F(MainMenu, UnlockFlagsStayOnBelowTheLevel) {
    seed([](SaveData& s) {
        s.ParkingLevel = 2;
        s.isLotManagementUnlocked = true;
        s.isHexaParkingUnlocked = true;
    });
    GSF_MainMenu* m = openMenu();
    EXPECT_TRUE(m->modeButton("lot", false)->interactable);
    EXPECT_TRUE(m->modeButton("hexa", true)->interactable);
}

TEST_F(MainMenu, HexaButtonPulsesOnceOpen) {
    seed([](SaveData& s) { s.ParkingLevel = 51; });
    GSF_MainMenu* m = openMenu();
    Transform* t = m->modeButton("hexa", true)->transform();
    // The start values are reversed on purpose, so that the first samples replace them. The 60
    // frames have to span a full swing between about 0.73 and 1.0; the 0.02 tolerance allows for
    // frames that fall just beside a turning point.
    float smallest = 1.0f, largest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        smallest = std::min(smallest, t->localScale().x);
        largest = std::max(largest, t->localScale().x);
    }
    EXPECT_NEAR(smallest, 0.73f, 0.02f);
    EXPECT_NEAR(largest, 1.0f, 0.02f);
    EXPECT_FLOAT_EQ(t->localScale().x, t->localScale().y);
}

// Progress on one side, the first challenge still locked on the other.
struct ChallangeCase {
    int level;
    bool completed;
    int firstLocked;  // 0 = all open
};

class MainMenuChallanges : public MenuFixture, public ::testing::WithParamInterface<ChallangeCase> {};

TEST_P(MainMenuChallanges, OpenByProgress) {
    const ChallangeCase c = GetParam();
    seed([&](SaveData& s) {
        s.ParkingLevel = c.level;
        s.ParkingJamModeCompleted = c.completed;
    });
    GSF_MainMenu* m = openMenu();
    ASSERT_EQ(m->challangeLevelsArr.size(), 20u);
    for (int n = 1; n <= 20; ++n) {
        // With firstLocked 2, challenge 1 is open and 2 to 20 are locked; with 1 nothing is open,
        // and 0 opens all twenty.
        const bool open = c.firstLocked == 0 || n < c.firstLocked;
        const auto& b = m->challangeLevelsArr[n - 1];
        EXPECT_EQ(b.button->interactable, open) << "challenge " << n;
        EXPECT_EQ(b.lockOverlay->activeSelf(), !open) << "challenge " << n;
        // The price grows by 200 per challenge: number 1 costs 400 and number 20 costs 4200. The
        // label for the cleared state has to repeat the same price.
        EXPECT_EQ(b.priceLabel->text, std::to_string(200 * n + 200));
        EXPECT_EQ(b.clearedPriceLabel->text, b.priceLabel->text);
    }
}

// Ten levels must be passed per challenge: level 10 opens none, level 11 opens the first, and
// level 201 opens the twentieth. A completed jam mode opens them all, even at level 1.
INSTANTIATE_TEST_SUITE_P(Progress, MainMenuChallanges,
                         ::testing::Values(ChallangeCase{10, false, 1}, ChallangeCase{11, false, 2},
                                           ChallangeCase{201, false, 0}, ChallangeCase{1, true, 0}));

TEST_F(MainMenu, ClearedChallangeShowsItsOverlay) {
    // Written before the menu opens, since the overlays are set from stored preferences. Level 40
    // leaves challenge 3 open, so its overlay is not a side effect of a lock.
    PlayerPrefs::SetInt("ChallangeCleared3", 1);
    seed([](SaveData& s) { s.ParkingLevel = 40; });
    GSF_MainMenu* m = openMenu();
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(m->challangeLevelsArr[n - 1].clearedOverlay->activeSelf(), n == 3);
}

TEST_F(MainMenu, LastChallangeWithExactlyItsPriceStartsAndLeavesNothing) {
    seed([](SaveData& s) { s.ParkingJamModeCompleted = true; });
    GSF_MainMenu* m = openMenu();
    // 4200 is exactly the price of number 20, the edge where a strict comparison would refuse. The
    // coins change after the menu has drawn its counter and no frame runs before the label is
    // checked, so PlayChallangeLevel itself must refresh the text.
    SaveData::Instance->Coins = 4200;
    m->PlayChallangeLevel(20);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_EQ(m->availableCoins->text, "0");
    EXPECT_TRUE(GameManager::Instance().isChallangeLevel);
    EXPECT_EQ(GameManager::Instance().CurrentChallangeLevel, 20);
    // The scene is loaded over the following frames, so the test steps until the name changes,
    // with 120 frames as the limit.
    const int took = framesUntil([] { return SceneManager::activeSceneName() == "ParkingJam"; }, 120);
    EXPECT_GT(took, 0);
    // Starting a challenge does not count as a menu_ended event, unlike a start from a mode
    // button.
    EXPECT_EQ(designEvents("menu_ended"), 0);
}

TEST_F(MainMenu, ChallangeWithoutEnoughCoinsToastsAndStays) {
    seed([](SaveData& s) {
        s.ParkingJamModeCompleted = true;
        // One coin short of 4200. The refusal must take nothing and leave the challenge flag off,
        // or a later normal level would be treated as a challenge.
        s.Coins = 4199;
    });
    GSF_MainMenu* m = openMenu();
    m->PlayChallangeLevel(20);
    EXPECT_EQ(SaveData::Instance->Coins, 4199);
    EXPECT_FALSE(GameManager::Instance().isChallangeLevel);
    Text* toast = m->challangeModeToast.get();
    EXPECT_TRUE(toast->gameObject()->activeSelf());
    EXPECT_EQ(toast->text, "Not enough coins to play this challange");
    EXPECT_EQ(toast->color.r, 0.0f);
    // After 0.4 s the toast is fully opaque; 2.5 s later, at 2.9 s in total, it must have hidden
    // itself while the menu stays the active scene.
    runSeconds(0.4);
    EXPECT_NEAR(toast->color.a, 1.0f, 1e-3);
    runSeconds(2.5);
    EXPECT_FALSE(toast->gameObject()->activeSelf());
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(MainMenu, ChallangeTileTapStartsIt) {
    seed([](SaveData& s) {
        // Level 11 opens just the first challenge, which costs 400, so 1000 coins become 600.
        s.ParkingLevel = 11;
        s.Coins = 1000;
    });
    openMenu();
    // Find passes over inactive objects, so a null result means the panel is hidden. The panel has
    // to be opened by the toolbar first, because the tap lands at a screen position and not on the
    // button directly.
    GameObject* panel = find("ChallangePanel");
    ASSERT_EQ(panel, nullptr);  // hidden until the toolbar opens it
    tapOn(find("Challenges")->transform()->Find("Button")->gameObject()->GetComponent<Button>());
    ASSERT_NE(find("ChallangePanel"), nullptr);
    tapOn(menu()->challangeLevelsArr[0].button.get());
    EXPECT_EQ(SaveData::Instance->Coins, 600);
    EXPECT_EQ(GameManager::Instance().CurrentChallangeLevel, 1);
}

// On the first visit a test build gets the coins and open levels, on top of the power-ups given as
// a gift. The second visit must repeat neither.
TEST_F(MainMenu, GiftsAndTestGrantComeOnlyOnce) {
    Settings::setString("adType", "test");
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    EXPECT_EQ(m->adType, AdType::TestAds);
    EXPECT_TRUE(m->levelsBtn->activeSelf());
    EXPECT_EQ(SaveData::Instance->Coins, 90000);
    EXPECT_EQ(PlayerPrefHandler::UnlockedLevels(), 40);
    EXPECT_EQ(SaveData::Instance->BarrierPowerUps, 2);
    EXPECT_EQ(SaveData::Instance->CharacterPowerUps, 2);
    EXPECT_EQ(SaveData::Instance->HammerPowerUps, 2);
    EXPECT_EQ(SaveData::Instance->CrusherPowerUps, 2);

    // 7 differs from both 0 and 90000, so a repeated grant would show. The tutorial flags are
    // switched on to catch a second gift that resets them, and saving keeps the values if the menu
    // loads the record again.
    SaveData::Instance->Coins = 7;
    SaveData::Instance->BarrierPowerUpTutorial = true;
    SaveData::Instance->CrusherPowerUpTutorial = true;
    GSF_SaveLoad::SaveProgress();
    openMenu();
    EXPECT_EQ(SaveData::Instance->Coins, 7);
    EXPECT_EQ(SaveData::Instance->BarrierPowerUps, 2);
    EXPECT_EQ(SaveData::Instance->CrusherPowerUps, 2);
    EXPECT_TRUE(SaveData::Instance->BarrierPowerUpTutorial);
    EXPECT_TRUE(SaveData::Instance->CrusherPowerUpTutorial);
}

// Without an adType setting the menu falls back to live ads. No LockedBuild key may be written
// then, and the coins stay at the fresh record's 0.
TEST_F(MainMenu, ReleaseBuildHidesLevelSelectAndLeavesTheGrantAlone) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    EXPECT_EQ(m->adType, AdType::LiveAds);
    EXPECT_FALSE(m->levelsBtn->activeSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey("LockedBuild"));
    EXPECT_EQ(SaveData::Instance->Coins, 0);
}

TEST_F(MainMenu, LevelSelectEntryPlaysItsLevel) {
    Settings::setString("adType", "test");
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    GameObject* content = m->contentContainer.get();
    // The 40 entries match the 40 levels that the test build has just opened. Children count from
    // 0, so child 6 carries level 7.
    ASSERT_EQ(content->transform()->childCount(), 40);
    GameObject* seventh = content->child(6)->gameObject();
    EXPECT_EQ(seventh->GetComponent<LevelInformation>()->levelNum, 7);
    // The list is still closed here, so the search has to include inactive children.
    EXPECT_EQ(seventh->GetComponentInChildren<Text>(true)->text, "7");

    // Opening the list is what starts the entries. The 1.5 s spent in openMenu therefore do not
    // count towards their 0.25 s delay, and the tap right after this one has no effect.
    tapOn(m->levelsBtn->GetComponent<Button>());
    tapOn(seventh->GetComponent<Button>());
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 1);  // entries bind their click 0.25 s after they start
    runSeconds(0.3);
    tapOn(seventh->GetComponent<Button>());
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 7);
    EXPECT_TRUE(m->loadingscreen->activeSelf());
    EXPECT_EQ(designEvents("menu_ended"), 1);
}

// The first visit finds no flag, picks the two-mode layout and stores that choice. The later flag
// must not move buttons the player already knows, so the second visit follows the stored 0.
TEST_F(MainMenu, LayoutChosenOnceStaysWhenTheFlagTurnsTrue) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    EXPECT_TRUE(m->DualModeScheme->activeSelf());
    EXPECT_FALSE(m->TripleModeScheme->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("ModePref"), 1);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(PlayerPrefs::GetInt("ShowHexaMode", -1), 0);

    // Made in the persistent scene so that it survives the load of the next menu.
    GameObject* remote = SceneManager::persistentScene()->createObject("CloudRemote");
    CloudRemote::instance = remote->AddComponent<CloudRemote>();
    CloudRemote::instance->variableStatus = true;
    m = openMenu();
    EXPECT_TRUE(m->DualModeScheme->activeSelf());
    EXPECT_FALSE(m->TripleModeScheme->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("ShowHexaMode"), 0);
}

TEST_F(MainMenu, FlagArrivingOnTheFirstRunPicksThreeModes) {
    seed([](SaveData&) {});
    // A configured cloud service that has not answered yet keeps the menu waiting.
    test::SilentServer cloud;
    Settings::setString("cloudRemoteUrl", cloud.url("/flag"));
    GameObject* remote = SceneManager::persistentScene()->createObject("CloudRemote");
    CloudRemote::instance = remote->AddComponent<CloudRemote>();
    LogCapture log;
    // Loaded by hand because openMenu runs 1.5 s and is meant to pass the layout choice. Here the
    // test has to stop while the menu is still waiting.
    SceneManager::LoadSceneNow("MainMenu");
    runSeconds(0.5);
    EXPECT_FALSE(menu()->DualModeScheme->activeSelf());  // still waiting for the flag
    // Once the flag turns true the waiting menu must choose within two frames, without a reload,
    // and store the value as 1.
    CloudRemote::instance->variableStatus = true;
    frames(2);
    EXPECT_TRUE(menu()->TripleModeScheme->activeSelf());
    EXPECT_FALSE(menu()->DualModeScheme->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("ShowHexaMode"), 1);
    EXPECT_EQ(log.countContaining("PREF VALUE (ShowHexaMode) : 1"), 1);
    Settings::setString("cloudRemoteUrl", "");
}

TEST_F(MainMenu, StoredLayoutValueOtherThanZeroOrOneChangesNothing) {
    // ModePref marks the choice as already made, so the menu goes by the stored value. 5 is
    // neither 0 nor 1 and matches no layout, which leaves both hidden.
    PlayerPrefs::SetInt("ModePref", 1);
    PlayerPrefs::SetInt("ShowHexaMode", 5);
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    EXPECT_FALSE(m->DualModeScheme->activeSelf());
    EXPECT_FALSE(m->TripleModeScheme->activeSelf());
}

TEST_F(MainMenu, CancelBeforeAnySaveKeepsTheVolume) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    // The slider changes the volume at once, before any save. The panel was not opened from the
    // toolbar and nothing is stored, so this cancel has no earlier volume to return to and 0.3
    // stays.
    m->sfxSlider->setValue(0.3f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.3f);
    m->cancelSettings();
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.3f);
    EXPECT_FALSE(PlayerPrefs::HasKey("MASTER_VOLUME"));

    // From here 0.3 is the saved volume. The same cancel now undoes 0.8, and the slider has to
    // follow the volume back.
    m->saveSettings();
    m->sfxSlider->setValue(0.8f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.8f);
    m->cancelSettings();
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.3f);
    EXPECT_FLOAT_EQ(m->sfxSlider->value(), 0.3f);
}

// Through the real buttons: the panel opened from the toolbar, three settings changed, CANCEL.
TEST_F(MainMenu, CancelPutsBackEverySettingThePanelChanged) {
    seed([](SaveData& s) { s.usevibration = true; });
    GSF_MainMenu* m = openMenu();
    // Quality 2, volume 0.6 and vibration on form the state to come back to, so they are set
    // before the tap that opens the panel.
    m->selectQualitylevel(2);
    AudioListener::volume = 0.6f;
    // Moves the slider without its change callback, since the volume was already set directly
    // above.
    m->sfxSlider->setValueWithoutNotify(0.6f);
    tapOn(find("Settings")->transform()->Find("Button")->gameObject()->GetComponent<Button>());
    GameObject* panel = find("SettingsPanel");
    ASSERT_NE(panel, nullptr);
    m->qualityButtons[0]->setIsOn(true);
    m->vibration->setIsOn(false);
    m->sfxSlider->setValue(0.1f);
    // Proves that the changes took hold; otherwise the checks after CANCEL would pass even if it
    // did nothing.
    ASSERT_EQ(m->qualityindex, 0);
    ASSERT_FALSE(SaveData::Instance->usevibration);
    tapOn(panel->transform()->Find("Card")->Find("Cancel")->gameObject()->GetComponent<Button>());
    // Null means that CANCEL also closed the panel. The restored quality is checked in the stored
    // preference too, because choosing a chip writes it at once.
    EXPECT_EQ(find("SettingsPanel"), nullptr);
    EXPECT_EQ(m->qualityindex, 2);
    EXPECT_EQ(PlayerPrefs::GetInt("QualityLevel"), 2);
    EXPECT_TRUE(m->qualityButtons[2]->isOn());
    EXPECT_FALSE(m->qualityButtons[0]->isOn());
    EXPECT_TRUE(SaveData::Instance->usevibration);
    EXPECT_TRUE(m->vibration->isOn());
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.6f);
    EXPECT_FLOAT_EQ(m->sfxSlider->value(), 0.6f);
}

TEST_F(MainMenu, SavedVolumeAndQualityComeBackNextStart) {
    // The fixture starts at volume 1 and quality 2, so 0.25 and 0 can only come from these
    // preferences. The slider and the chips must show the same values as the engine holds.
    PlayerPrefs::SetFloat("MASTER_VOLUME", 0.25f);
    PlayerPrefs::SetInt("QualityLevel", 0);
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.25f);
    EXPECT_FLOAT_EQ(m->sfxSlider->value(), 0.25f);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(m->qualityindex, 0);
    EXPECT_TRUE(m->qualityButtons[0]->isOn());
    EXPECT_FALSE(m->qualityButtons[1]->isOn());
    EXPECT_FALSE(m->qualityButtons[2]->isOn());
}

TEST_F(MainMenu, QualityChipTapAppliesAndStoresTheLevel) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    // The chips sit in the settings panel, which has to be open for a tap to reach them.
    tapOn(find("Settings")->transform()->Find("Button")->gameObject()->GetComponent<Button>());
    ASSERT_NE(find("SettingsPanel"), nullptr);
    tapOn(m->qualityButtons[1].get());
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("QualityLevel", -1), 1);
    // Level 1 must give up something against full quality, either the shadows or part of the
    // particles. Which of them is left open; level 0 below must drop the shadows.
    EXPECT_FALSE(QualitySettings::shadowsEnabled() && QualitySettings::particleMultiplier() >= 1.0f);
    tapOn(m->qualityButtons[0].get());
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_FALSE(QualitySettings::shadowsEnabled());
    EXPECT_TRUE(m->qualityButtons[0]->isOn());
    EXPECT_FALSE(m->qualityButtons[1]->isOn());
}

TEST_F(MainMenu, VibrationToggleIsSavedInTheRecord) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    EXPECT_TRUE(m->vibration->isOn());
    m->vibration->setIsOn(false);
    EXPECT_FALSE(SaveData::Instance->usevibration);
    // Turned back on in memory only. Loading must bring back false, which shows that the toggle
    // wrote the record to disk by itself.
    SaveData::Instance->usevibration = true;
    GSF_SaveLoad::LoadProgress();
    EXPECT_FALSE(SaveData::Instance->usevibration);
}

TEST_F(MainMenu, TrackingSwitchActsAtOnceAndIsRemembered) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    ASSERT_TRUE(m->tracking);
    EXPECT_TRUE(m->tracking->isOn());
    int changes = 0;
    // Subscribed after the menu has opened, so that setting up the switch is not counted.
    LMTrackingAutorization::OnPrivacyChanged.Subscribe([&changes] { ++changes; });
    // Switching off must raise the event once and count as a refusal, not as an unanswered
    // question, and personalised ads stop with it.
    m->tracking->setIsOn(false);  // no SAVE needed
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(LMTrackingAutorization::isTrackingOptedOut());
    EXPECT_EQ(LMTrackingAutorization::trackingConsent(), TrackingConsent::Refused);
    EXPECT_FALSE(LMTrackingAutorization::personalisedAdsAllowed());
    openMenu();
    EXPECT_FALSE(menu()->tracking->isOn());  // the next visit shows what was chosen
    menu()->tracking->setIsOn(true);
    EXPECT_FALSE(LMTrackingAutorization::isTrackingOptedOut());
    // The event outlives the test while the handler refers to the local counter, so the handler
    // must be removed before the function returns.
    LMTrackingAutorization::OnPrivacyChanged.Clear();
}

TEST_F(MainMenu, ModeButtonLoadsItsSceneBehindTheLoadingBar) {
    // 31 is the lowest level that opens the lot mode.
    seed([](SaveData& s) { s.ParkingLevel = 31; });
    GSF_MainMenu* m = openMenu();
    tapOn(m->modeButton("lot", false));
    EXPECT_TRUE(m->loadingscreen->activeSelf());
    EXPECT_FALSE(GSF_AdsManager::bannerVisible());
    EXPECT_EQ(designEvents("menu_ended"), 1);
    // Hold the switch back so the bar can be watched all the way.
    ASSERT_TRUE(m->async);
    // With activation held back the load cannot finish and remove the menu, so the bar can still
    // be read after it fills.
    m->async->allowSceneActivation = false;
    // The bar shows the progress the load reported by the time of the menu's frame.
    for (int i = 0; i < 6; ++i) {
        const float p = m->async->progress;
        frames(1);
        // Progress below 0.9 is shown as it is, 0.45 as 0.45, and from 0.9 on the bar is full.
        // Progress is read before the frame because the bar lags behind the load by that step.
        EXPECT_FLOAT_EQ(m->fillbar->fillAmount, p >= 0.9f ? 1.0f : p) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(m->fillbar->fillAmount, 1.0f);
    m->async->allowSceneActivation = true;
    framesUntil([] { return SceneManager::activeSceneName() != "MainMenu"; }, 30);
    EXPECT_EQ(SceneManager::activeSceneName(), "LotManagementAStar");
}

TEST_F(MainMenu, UnknownModeLoadsNothingButIsReported) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    // The number of modes is one past the last valid index. The click is still recorded as
    // menu_ended, but no load starts and the loading screen stays hidden.
    m->onMenuPlayClick(static_cast<int>(ModeRegistry::all().size()));
    runSeconds(0.5);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
    EXPECT_FALSE(m->loadingscreen->activeSelf());
    EXPECT_EQ(designEvents("menu_ended"), 1);
    EXPECT_EQ(designEvents("menu_started"), 1);
}

TEST_F(MainMenu, LockedCardTapSaysHowToOpenIt) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    // The tap goes to the card's picture and not to its disabled button. The hint names level 30,
    // the last one to beat, which agrees with the mode opening at 31.
    tapOn(find("LotCard")->GetComponent<Image>());
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
    EXPECT_FALSE(m->loadingscreen->activeSelf());
    EXPECT_EQ(find("Hint")->GetComponent<Text>()->text, "Beat level 30 to open LOT MANAGER");
}

TEST_F(MainMenu, ComingSoonSceneReturnsHome) {
    seed([](SaveData& s) { s.ParkingLevel = 51; });
    // Both preferences together select the three-mode layout without waiting for a flag, and index
    // 2 then leads to HPGamePlay.
    PlayerPrefs::SetInt("ModePref", 1);
    PlayerPrefs::SetInt("ShowHexaMode", 1);
    GSF_MainMenu* m = openMenu();
    m->onMenuPlayClick(2);
    framesUntil([] { return SceneManager::activeSceneName() == "HPGamePlay"; }, 120);
    ASSERT_EQ(SceneManager::activeSceneName(), "HPGamePlay");
    // Gives the new scene time to set up its button before the tap.
    frames(2);
    tapOn(find("HomeButton")->GetComponent<Button>());
    frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(MainMenu, MenuOpenedFirstInitialisesTheSession) {
    // No seed here: seed would initialise the session, and this test needs the menu to do it.
    ASSERT_FALSE(GameManager::Instance().Initialized);
    GSF_MainMenu* m = openMenu();
    EXPECT_TRUE(GameManager::Instance().Initialized);
    ASSERT_TRUE(SaveData::Instance);
    // The menu must hold the same object as the global record. With a separate copy, gifts and
    // purchases would go to a record that is not saved.
    EXPECT_EQ(m->_saveData, SaveData::Instance);
    EXPECT_EQ(SaveData::Instance->BarrierPowerUps, 2);  // the gift reached the live record
    EXPECT_TRUE(std::filesystem::exists(GSF_SaveLoad::GetSavePath()));
}

TEST_F(MainMenu, StartClearsChallangePlayAndRunsTime) {
    seed([](SaveData&) {});
    // These three values are what a paused challenge could leave behind. The menu has to reset
    // them itself, since at time scale 0 scaled time stands still.
    GameManager::Instance().isChallangeLevel = true;
    Time::timeScale = 0.0f;
    AudioListener::pause = true;
    SceneManager::LoadSceneNow("MainMenu");
    runSeconds(0.3);
    EXPECT_FALSE(GameManager::Instance().isChallangeLevel);
    EXPECT_FALSE(AudioListener::pause);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
}

TEST_F(MainMenu, CountersShowTheRecord) {
    seed([](SaveData& s) {
        // Three different numbers, so that swapped counters would be noticed.
        s.Coins = 1234;
        s.Cash = 56;
        s.Score = 7890;
    });
    GSF_MainMenu* m = openMenu();
    EXPECT_EQ(m->availableCoins->text, "1234");
    EXPECT_EQ(m->availableCash->text, "56");
    EXPECT_EQ(m->totalScore->text, "7890");
}

TEST_F(MainMenu, ResetStartsOverWithAFreshRecordOnDisk) {
    seed([](SaveData& s) {
        s.Coins = 500;
        s.ParkingLevel = 60;
    });
    GSF_MainMenu* m = openMenu();
    // Kept for comparison: the reset must put a new record in place and not clear the old one. The
    // menu's own pointer has to move along, or it would go on changing the discarded record.
    auto before = SaveData::Instance;
    m->ResetSaveData();
    EXPECT_NE(SaveData::Instance, before);
    EXPECT_EQ(m->_saveData, SaveData::Instance);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_EQ(m->availableCoins->text, "0");
    // The load overwrites 99 with the file's 0, which shows that the reset saved the fresh record
    // without further help.
    SaveData::Instance->Coins = 99;  // not saved: the file holds the fresh record
    GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 1);
}

TEST_F(MainMenu, LinksOpenTheConfiguredAddresses) {
    Settings::setString("privacyPolicyLink", "https://example.test/privacy");
    // The rating address is this prefix with the package identifier appended.
    Settings::setString("storePagePrefix", "https://store.test/app?id=");
    Settings::setString("packageIdentifier", "org.test.curbside");
    Settings::setString("moreGamesLink", "https://store.test/dev");
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    m->ShowRateUs();
    m->MoreFunBtn();
    m->privacyBtn();
    // The list keeps the order of the calls: rating, more games, privacy.
    EXPECT_EQ(Platform::openedURLs(),
              (std::vector<std::string>{"https://store.test/app?id=org.test.curbside",
                                        "https://store.test/dev", "https://example.test/privacy"}));
}

TEST_F(MainMenu, LinksWithoutAddressesOpenTheShippedDocumentsOrSayWhy) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    m->privacyBtn();
    ASSERT_EQ(Platform::openedURLs().size(), 1u);
    const std::string privacy = Platform::openedURLs()[0];
    // rfind with position 0 tests for a prefix. Its 7 characters are cut off below to get a path
    // that can be looked up on disk.
    ASSERT_EQ(privacy.rfind("file://", 0), 0u) << privacy;
    EXPECT_TRUE(std::filesystem::is_regular_file(privacy.substr(7))) << privacy;
    EXPECT_NE(privacy.find("PRIVACY.md"), std::string::npos);
    // No store page on a desktop: nothing is opened, a toast says so.
    m->ShowRateUs();
    m->MoreFunBtn();
    EXPECT_EQ(Platform::openedURLs().size(), 1u);
    ASSERT_TRUE(m->linkToast);
    EXPECT_TRUE(m->linkToast->gameObject()->activeSelf());
    // Both calls use the same toast, so the text left is that of the second one.
    EXPECT_EQ(m->linkToast->text, "More games are on their way.");
}

TEST_F(MainMenu, LinkSettingsUseTheirNamesBeforeTheOlderOnes) {
    // Privacy is set under both names and the first name wins. rateUrl is a whole address, so no
    // package identifier is needed for the rating page.
    Settings::setString("privacyPolicyUrl", "https://new.test/privacy");
    Settings::setString("privacyPolicyLink", "https://old.test/privacy");
    Settings::setString("rateUrl", "https://store.test/curbside");
    Settings::setString("moreGamesUrl", "https://store.test/studio");
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    m->privacyBtn();
    m->ShowRateUs();
    m->MoreFunBtn();
    EXPECT_EQ(Platform::openedURLs(), (std::vector<std::string>{"https://new.test/privacy", "https://store.test/curbside",
                                                                "https://store.test/studio"}));
}

TEST_F(MainMenu, ExitDialogOpensFromTheMenuAndQuits) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    EXPECT_FALSE(m->ExitDialogue->activeSelf());
    tapOn(find("ExitButton")->GetComponent<Button>());
    ASSERT_TRUE(m->ExitDialogue->activeSelf());
    tapOn(m->ExitDialogue->transform()->Find("Card")->Find("Quit")->gameObject()->GetComponent<Button>());
    // Quitting only sets a flag on the platform, which lets the test go on. It is cleared so that
    // the request does not outlive this test.
    EXPECT_TRUE(Platform::quitRequested());
    Platform::clearQuit();
}

TEST_F(MainMenu, BackKeyTogglesTheExitDialog) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    // One frame after the key lets the menu handle it; the second press must close what the first
    // one opened.
    Input::keyDown(Key::Escape);
    frames(1);
    EXPECT_TRUE(m->ExitDialogue->activeSelf());
    Input::keyDown(Key::Escape);
    frames(1);
    EXPECT_FALSE(m->ExitDialogue->activeSelf());
}

TEST_F(MainMenu, StoreTabsOpenOnePanelAtATime) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    tapOn(find("Store")->transform()->Find("Button")->gameObject()->GetComponent<Button>());
    ASSERT_EQ(m->panelsArr.size(), 4u);
    // Tab 0 gets no tap, because the store has to open on it. After that tab 2 is tapped. The open
    // tab's button is disabled, the other three stay usable.
    for (int opened : {0, 2}) {
        if (opened != 0) tapOn(m->btnsArr[opened].get());
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(m->panelsArr[t]->activeSelf(), t == opened);
            EXPECT_EQ(m->btnsArr[t]->interactable, t != opened);
        }
    }
}

TEST_F(MainMenu, NoNetworkMeansNoBannerRequest) {
    seed([](SaveData&) {});
    // Set before the menu opens, since that is when the banner is requested. The fixture hides any
    // banner first, so the false below is not left over from another test.
    Platform::setOffline(true);
    openMenu();
    EXPECT_FALSE(GSF_AdsManager::bannerVisible());
    Platform::setOffline(false);
    openMenu();
    EXPECT_TRUE(GSF_AdsManager::bannerVisible());
}

}  // namespace
}  // namespace cs
