/*
 * Brings the main menu up and turns its buttons into scene loads, paid challenge entries and
 * stored settings. Start makes sure the session's record exists, follows payouts and starts a
 * coroutine, which runs MenuSetup after a short wait and then settles which mode layout is shown.
 * Leaving goes through loadScene, whose pending operation Update watches for the loading bar. The
 * record is shared through SaveData::Instance, so _saveData has to be taken again whenever that
 * instance is replaced.
 */
#include "frontend/GSF_MainMenu.h"

#include <cmath>

#include "core/GSF_SaveLoad.h"
#include "core/ModeRegistry.h"
#include "core/GameManager.h"
#include "core/PlayerPrefHandler.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Quality.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "frontend/LevelInformation.h"
#include "frontend/Payouts.h"
#include "engine/Widgets.h"
#include "frontend/ScreenFader.h"
#include "services/GSF_AdsManager.h"
#include "services/LMAnalytics.h"
#include "services/LMTrackingAutorization.h"
#include "services/RemoteConfig.h"

namespace cs {

namespace {
constexpr int kChallangeCount = 20;
}

void GSF_MainMenu::Awake() {
    if (!instance) instance = this;
    Invoke(
        [this] {
            // Without a network there is nothing to fill the banner with.
            if (!Platform::isNetworkReachable()) return;
            HideBanner();
            ShowBanner();
        },
        0.1);
}

void GSF_MainMenu::OnDestroy() {
    // Only the menu that holds the pointer clears it; a second one going away must not drop the
    // first one's claim.
    if (instance.get() == this) instance.reset();
}

void GSF_MainMenu::Start() {
    if (ScreenFader* fader = ScreenFader::Instance.get()) fader->FadeOut(1.0f, {}, true);
    // Opened as the first scene of the process: the progress record must exist before the set-up
    // below grants or reads anything.
    EnsureSessionInitialized();
    _saveData = SaveData::Instance;
    // Whatever pays or spends (a store offer, the offerwall, a trade), the three counters follow.
    Payouts::listen(this, [this](Currency, int) { UpdateCoins(); });
    StartCoroutine(startUp());
}

Sequence GSF_MainMenu::startUp() {
    // Real time: a mode left from its pause panel may still have the clock stopped, and the set-up
    // is what starts it again.
    co_await WaitRealtime(0.1);
    MenuSetup();
    // A player whose layout is already chosen need not wait for the remote flag.
    if (PlayerPrefs::GetInt("ModePref", 0) == 0) {
        // The deadline is there for a fetch that never settles: without it the layout would not be
        // chosen at all. It counts unscaled time, so a stopped clock cannot hold it up.
        const double until = Time::unscaledTime + modeChoiceWait;
        co_await WaitUntil(
            [until] { return CloudRemote::flag() || CloudRemote::settled() || Time::unscaledTime >= until; });
    }
    SettingModePrefAfterCloudInitialization();
}

void GSF_MainMenu::Update() {
    if (async) {
        // A load counts as full from 0.9 on, so the bar jumps from just under 0.9 to the end.
        if (Image* bar = fillbar.get()) bar->fillAmount = async->progress >= 0.9f ? 1.0f : async->progress;
    }
    // Once a load is pending, Escape does nothing, which keeps the exit dialog from opening over
    // the loading screen.
    if (Input::GetKeyDown(Key::Escape) && ExitDialogue && !async)
        ExitDialogue->SetActive(!ExitDialogue->activeSelf());
}

void GSF_MainMenu::MenuSetup() {
    if (!_saveData) _saveData = SaveData::Instance;
    SaveData& save = *_saveData;

    if (adType == AdType::TestAds) {
        if (levelsBtn) levelsBtn->SetActive(true);
        // The stored key limits this grant to the first visit, so coins spent later are not filled
        // up again each time the menu opens.
        if (PlayerPrefs::GetInt("LockedBuild", 0) == 0) {
            PlayerPrefs::SetInt("LockedBuild", 1);
            PlayerPrefHandler::UnlockedLevels(40);
            save.Coins = 90000;
        }
        if (GameObject* content = contentContainer.get()) {
            // Both the label and levelNum come from the child's position, counted from 1, so
            // reordering the children renumbers the levels.
            for (int i = 0; i < content->transform()->childCount(); ++i) {
                GameObject* entry = content->child(i)->gameObject();
                if (Text* t = entry->GetComponentInChildren<Text>(true)) t->text = std::to_string(i + 1);
                if (auto* info = entry->GetComponent<LevelInformation>()) info->levelNum = i + 1;
            }
        }
        GSF_SaveLoad::SaveProgress();
    }

    // Clears what the previous scene may have left behind: a stopped clock, paused sound, and the
    // challenge flag, which would otherwise carry over into the next mode opened from here.
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    GameManager::Instance().isChallangeLevel = false;
    if (ExitDialogue) ExitDialogue->SetActive(false);
    // Once, on the first menu after a load had to repair or replace a file.
    if (TakeDamagedFileNotice() && fileNotice)
        ShowToast(fileNotice.get(), kDamagedFileNotice, ui::palette::ink, 5.0f);

    // Stored values go into the controls silently and before the listeners below are added, so
    // restoring them does not count as a change made by the player.
    if (PlayerPrefs::HasKey("MASTER_VOLUME")) {
        AudioListener::volume = PlayerPrefs::GetFloat("MASTER_VOLUME");
        if (sfxSlider) sfxSlider->setValueWithoutNotify(AudioListener::volume);
    }
    if (PlayerPrefs::HasKey("QualityLevel")) {
        const int q = PlayerPrefs::GetInt("QualityLevel");
        // An index outside 0 to 2 switches all three toggles off but is still handed on to
        // selectQualitylevel.
        for (int k = 0; k < 3; ++k)
            if (k != q) ui::setToggleSilently(qualityButtons[k].get(), false);
        if (q >= 0 && q < 3) ui::setToggleSilently(qualityButtons[q].get(), true);
        selectQualitylevel(q);
    }
    if (vibration) ui::setToggleSilently(vibration.get(), save.usevibration);
    if (tracking) ui::setToggleSilently(tracking.get(), LMTrackingAutorization::trackingSwitchOn());

    for (int k = 0; k < 3; ++k) {
        // The listener takes any change of the toggle, on or off, as a choice of level k, which is
        // why code that sets these toggles has to do it silently.
        if (Toggle* t = qualityButtons[k].get()) t->AddListener([this, k](bool) { selectQualitylevel(k); });
    }
    if (Toggle* v = vibration.get()) {
        v->AddListener([this](bool on) {
            if (!_saveData) return;
            _saveData->usevibration = on;
            GSF_SaveLoad::SaveProgress();
        });
    }
    // The switch says that tracking is on while the setter takes an opt-out, hence the negation.
    if (Toggle* t = tracking.get())
        t->AddListener([](bool on) { LMTrackingAutorization::SetTrackingOptOut(!on); });
    if (Slider* s = sfxSlider.get()) s->AddListener([this](float) { SetSoundVolume(); });

    // Each gift has its own stored key and is granted once, so a player who already took this one
    // still gets the one below.
    if (PlayerPrefs::GetInt("PowerUpsGift", 0) == 0) {
        PlayerPrefs::SetInt("PowerUpsGift", 1);
        save.BarrierPowerUps += 2;
        save.CharacterPowerUps += 2;
        save.HammerPowerUps += 2;
        save.BarrierPowerUpTutorial = false;
        save.CharacterPowerUpTutorial = false;
        save.HammerPowerUpTutorial = false;
        GSF_SaveLoad::SaveProgress();
    }
    if (PlayerPrefs::GetInt("NewPowerUpGift", 0) == 0) {
        PlayerPrefs::SetInt("NewPowerUpGift", 1);
        save.CrusherPowerUps += 2;
        save.CrusherPowerUpTutorial = false;
        GSF_SaveLoad::SaveProgress();
    }

    UpdateCoins();

    // The instance is fetched again after the session set-up, so that the store, challenge and
    // mode steps below work on the current record.
    if (!GameManager::Instance().Initialized) {
        InitializeSession();
        _saveData = SaveData::Instance;
    }

    StoreSetup();
    ChallangePanelSetup();
    UnlockModes();

    GSF_SaveLoad::SaveProgress();
    LMAnalytics::NewDesignEvent("menu_started", 0.0f);
    setupDone_ = true;
}

bool GSF_MainMenu::isChallangeUnlocked(int n) const {
    // Challenge 2 opens above level 20, so 21 is the first that does; completing the mode opens
    // all of them, and without a record none is open.
    return _saveData && (_saveData->ParkingLevel > 10 * n || _saveData->ParkingJamModeCompleted);
}

void GSF_MainMenu::ChallangePanelSetup() {
    const int count = std::min<int>(kChallangeCount, static_cast<int>(challangeLevelsArr.size()));
    for (int i = 0; i < count; ++i) {
        const int n = i + 1;
        auto& c = challangeLevelsArr[i];
        // This pass only opens tiles: a challenge that is still closed keeps the state its tile
        // was built with.
        if (isChallangeUnlocked(n)) {
            if (c.lockOverlay) c.lockOverlay->SetActive(false);
            if (c.button) c.button->interactable = true;
        }
    }
    for (int i = 0; i < count; ++i) {
        const int n = i + 1;
        auto& c = challangeLevelsArr[i];
        // Playing a cleared challenge again costs the same, so both chips get the price.
        const std::string price = std::to_string(challangePrice(n));
        if (c.priceLabel) c.priceLabel->text = price;
        if (c.clearedPriceLabel) c.clearedPriceLabel->text = price;
        if (PlayerPrefs::GetInt("ChallangeCleared" + std::to_string(n), 0) == 1 && c.clearedOverlay)
            c.clearedOverlay->SetActive(true);
    }
}

void GSF_MainMenu::unlockButton(Button* b) {
    if (!b) return;
    b->interactable = true;
    // The first child is hidden as the lock, so whatever stands first under a mode button
    // disappears when the mode opens.
    if (b->transform()->childCount() > 0) b->gameObject()->child(0)->gameObject()->SetActive(false);
}

void GSF_MainMenu::UnlockModes() {
    SaveData& save = *_saveData;
    for (const ModeEntry& mode : ModeRegistry::all()) {
        if (!ModeRegistry::isUnlocked(mode, save)) continue;
        // The same mode can have a button in more than one layout, so the whole list is walked
        // instead of stopping at the first match.
        for (const ModeButton& b : modeButtons) {
            if (b.modeId != mode.id || !b.play) continue;
            unlockButton(b.play.get());
            if (mode.pulseWhenOpen)
                Tweens::Scale(b.play->transform(), glm::vec3(0.73f), 0.4f)->SetLoops(-1, LoopType::Yoyo);
        }
    }
}

Button* GSF_MainMenu::modeButton(const std::string& modeId, bool fullMenu) const {
    for (const ModeButton& b : modeButtons)
        if (b.modeId == modeId && b.fullMenu == fullMenu) return b.play.get();
    return nullptr;
}

// ModePref marks the layout as chosen. The first visit stores what the remote flag says at that
// moment, even if the wait ran out, and later visits read only the stored ShowHexaMode, so a flag
// that changes afterwards does not move a player to the other layout.
void GSF_MainMenu::SettingModePrefAfterCloudInitialization() {
    auto showLayouts = [this](bool triple) {
        if (TripleModeScheme) TripleModeScheme->SetActive(triple);
        if (DualModeScheme) DualModeScheme->SetActive(!triple);
    };
    if (PlayerPrefs::GetInt("ModePref", 0) == 0) {
        PlayerPrefs::SetInt("ModePref", 1);
        const bool triple = CloudRemote::flag();
        PlayerPrefs::SetInt("ShowHexaMode", triple ? 1 : 0);
        showLayouts(triple);
        PlayerPrefs::Save();
        Debug::Log("PREF VALUE (ShowHexaMode) : " + std::to_string(PlayerPrefs::GetInt("ShowHexaMode")));
        return;
    }
    const int show = PlayerPrefs::GetInt("ShowHexaMode", 0);
    if (show == 0) showLayouts(false);
    if (show == 1) showLayouts(true);
}

// The number is a position in ModeRegistry::all(), so buttons wired by number depend on the
// registry's order; playMode finds the position from an id instead.
void GSF_MainMenu::onMenuPlayClick(int modeNum) {
    const auto& modes = ModeRegistry::all();
    if (modeNum >= 0 && modeNum < static_cast<int>(modes.size())) loadScene(modes[static_cast<size_t>(modeNum)].scene);
    LMAnalytics::NewDesignEvent("menu_ended", 0.0f);
}

void GSF_MainMenu::playMode(const std::string& modeId) {
    const auto& modes = ModeRegistry::all();
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i].id == modeId) onMenuPlayClick(static_cast<int>(i));
}

void GSF_MainMenu::PlayChallangeLevel(int num) {
    const int cost = challangePrice(num);
    // A balance equal to the price is enough. The coins are taken and saved before the scene is
    // asked for, so leaving during the load does not give them back.
    if (_saveData && _saveData->Coins >= cost) {
        _saveData->Coins -= cost;
        Payouts::announce(Currency::Coins);
        GSF_SaveLoad::SaveProgress();
        UpdateCoins();
        GameManager::Instance().CurrentChallangeLevel = num;
        GameManager::Instance().isChallangeLevel = true;
        Invoke([this] { loadScene("ParkingJam"); }, 0.1);
    } else if (Text* t = challangeModeToast.get()) {
        ShowToast(t, "Not enough coins to play this challange", Color::black(), 2.0f);
    }
}

void GSF_MainMenu::loadScene(const std::string& scenename) {
    // A board handed over earlier and left unplayed is not what the menu opens.
    GameManager::Instance().handedBoard.reset();
    HideBanner();
    if (loadingscreen) loadingscreen->SetActive(true);
    if (fillbar) fillbar->fillAmount = 0.0f;
    async = SceneManager::LoadSceneAsync(scenename);
}

void GSF_MainMenu::ShowToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration) {
    ui::playToast(messageUi, msg, textClr, stayDuration);
}

void GSF_MainMenu::UpdateCoins() {
    if (!_saveData) return;
    if (availableCash) availableCash->text = std::to_string(_saveData->Cash);
    if (availableCoins) availableCoins->text = std::to_string(_saveData->Coins);
    if (totalScore) totalScore->text = std::to_string(_saveData->Score);
}

// The level takes effect and goes into the prefs at once, without waiting for saveSettings, so
// undoing it means calling this again with the old index.
void GSF_MainMenu::selectQualitylevel(int index) {
    qualityindex = index;
    QualitySettings::SetQualityLevel(index);
    PlayerPrefs::SetInt("QualityLevel", index);
}

// Moving the slider is heard immediately but stored only by saveSettings.
void GSF_MainMenu::SetSoundVolume() {
    if (sfxSlider) AudioListener::volume = sfxSlider->value();
}

void GSF_MainMenu::saveSettings() {
    if (sfxSlider) PlayerPrefs::SetFloat("MASTER_VOLUME", sfxSlider->value());
    PlayerPrefs::Save();
}

// Takes the snapshot that cancelSettings returns to, so it has to run before the player touches a
// control.
void GSF_MainMenu::rememberSettings() {
    settingsAtOpen_.known = true;
    settingsAtOpen_.quality = qualityindex;
    settingsAtOpen_.vibration = _saveData ? _saveData->usevibration : true;
    settingsAtOpen_.volume = AudioListener::volume;
}

void GSF_MainMenu::cancelSettings() {
    if (!settingsAtOpen_.known) {
        // Opened some other way: the saved volume is all there is to go back to.
        if (!PlayerPrefs::HasKey("MASTER_VOLUME")) return;
        AudioListener::volume = PlayerPrefs::GetFloat("MASTER_VOLUME");
        if (sfxSlider) sfxSlider->setValueWithoutNotify(AudioListener::volume);
        return;
    }
    const SettingsAtOpen was = settingsAtOpen_;
    AudioListener::volume = was.volume;
    // Keep the controls honest for the next time the panel opens.
    if (sfxSlider) sfxSlider->setValueWithoutNotify(was.volume);
    // An index outside 0 to 2 has no toggle to go back to, so in that case the current level is
    // kept.
    if (was.quality != qualityindex && was.quality >= 0 && was.quality < 3) {
        for (int k = 0; k < 3; ++k) ui::setToggleSilently(qualityButtons[k].get(), k == was.quality);
        selectQualitylevel(was.quality);
    }
    // The vibration switch saves on every change, so undoing it has to save again.
    if (_saveData && _saveData->usevibration != was.vibration) {
        _saveData->usevibration = was.vibration;
        GSF_SaveLoad::SaveProgress();
    }
    if (vibration) ui::setToggleSilently(vibration.get(), was.vibration);
}

void GSF_MainMenu::ShowRateUs() {
    // An empty prefix is passed on as an empty address, so that OpenURL shows the message instead
    // of trying the bare package identifier.
    OpenURL(rateUsPrefix.empty() ? "" : rateUsPrefix + packageIdentifier, "Rating opens in the app store on phones.");
}
void GSF_MainMenu::MoreFunBtn() {
    OpenURL(moreGamesLink, "More games are on their way.");
}
void GSF_MainMenu::privacyBtn() {
    OpenURL(privacyLink);
}
void GSF_MainMenu::OpenURL(const std::string& url, const std::string& whenMissing) {
    // Stays empty only when the link was opened; any text in it is the reason shown to the player.
    std::string why;
    if (url.empty())
        why = whenMissing.empty() ? "Nothing to open here yet." : whenMissing;
    else if (!Platform::openURL(url))
        why = "No program on this computer opens links.";
    if (!why.empty() && linkToast) ShowToast(linkToast.get(), why, ui::palette::ink, 2.0f);
}
void GSF_MainMenu::Exit() {
    Platform::quit();
}
void GSF_MainMenu::ShowBanner() {
    GSF_AdsManager::ShowBanner();
}
void GSF_MainMenu::HideBanner() {
    GSF_AdsManager::HideBanner();
}

// The stored progress is deleted first, so the load at the end does not bring it back. _saveData
// must follow the new instance, or the menu would go on showing and changing the old record.
void GSF_MainMenu::ResetSaveData() {
    GSF_SaveLoad::DeleteProgress();
    SaveData::Instance = std::make_shared<SaveData>();
    _saveData = SaveData::Instance;
    GSF_SaveLoad::LoadProgress();
    UpdateCoins();
}

}  // namespace cs
