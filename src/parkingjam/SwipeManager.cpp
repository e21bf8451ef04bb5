// Start-up of the board controller, the popups shown around the build, toasts and the challenge
// buttons. Touch handling lives in SwipeInput.cpp, the level's end and its buttons in LevelFlow.cpp.
#include "parkingjam/SwipeManager.h"

#include <string>

#include "core/GameManager.h"
#include "core/GSF_SaveLoad.h"
#include "core/ModeRegistry.h"
#include "core/SaveData.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/Widgets.h"
#include "frontend/Payouts.h"
#include "frontend/ScreenFader.h"
#include "parkingjam/ParkingJamLevel.h"
#include "services/GSF_AdsManager.h"
#include "services/LMAnalytics.h"
#include "services/RemoteConfig.h"

namespace cs {

// Brings a parking-jam board to life and feeds the popups and challenge buttons around it. Start
// launches two coroutines: startUp binds the game manager and save, settles levelNum, then takes
// one of three branches (handed board, challenge, regular level), each switching the level object
// on through LoadScene. Meanwhile afterFirstFrame resets the power-up timers, asks for the banner
// and, on regular levels, keeps polling for rewarded videos. The button and popup methods work on
// the _saveData and levelNum that startUp sets, so several of them return early while the save is
// still null.
void SwipeManager::Awake() {
    delay = 0.1;
    countDownTimerDelay = 1.0;
}

void SwipeManager::OnEnable() {
    // Offline the value is 1; the configured value is taken only with a network. A config applied
    // later while offline leaves JumpValue as it is.
    JumpValue = Platform::isNetworkReachable() ? AdsRemoteConfigManager::jumpValueOrDefault() : 1;
    remoteConfigSubscription_ = AdsRemoteConfigManager::OnConfigApplied.Subscribe([this] {
        if (Platform::isNetworkReachable()) JumpValue = AdsRemoteConfigManager::jumpValueOrDefault();
    });
}

// The subscribed callback captures this, so it has to be removed here or it could run on a manager
// that is no longer there.
void SwipeManager::OnDisable() { AdsRemoteConfigManager::OnConfigApplied.Unsubscribe(remoteConfigSubscription_); }

void SwipeManager::Start() {
    StartCoroutine(startUp());
    StartCoroutine(afterFirstFrame());
}

// Asks GameManager directly instead of _gameManager, so it also works before startUp has set that
// pointer.
bool SwipeManager::regularLevel() const {
    const GameManager& gm = GameManager::Instance();
    return !gm.isChallangeLevel && !gm.handedBoard;
}

bool SwipeManager::handedBoard() const { return GameManager::Instance().handedBoard.has_value(); }

void SwipeManager::startHandedBoard() {
    // Dereferences the optional unchecked: call this only after startUp has set _gameManager and
    // found handedBoard filled.
    const HandedBoard& b = *_gameManager->handedBoard;
    if (inGameSkipLevelButton) inGameSkipLevelButton->SetActive(false);
    if (HUD)
        if (Transform* challenges = HUD->transform()->Find("ChallengesButton")) challenges->gameObject()->SetActive(false);
    if (levelText) levelText->text = b.label;
    // Its ways out lead back to the screen that handed it over, and say so.
    for (const Ref<GameObject>& group : {challangeCompleteBtns, challangeFailBtns, pausePanel})
        if (group)
            for (Button* button : group->GetComponentsInChildren<Button>(true))
                if (button->gameObject()->name == "HomeButton")
                    if (auto* caption = button->gameObject()->GetComponentInChildren<Text>(true)) caption->text = b.backLabel;
    LMAnalytics::NewProgressionEvent(LevelStatus::Start, "pj_board_" + b.origin, "", -1);
    LoadScene(levelNum);
    ShowPowerUpCounts();
}

Sequence SwipeManager::startUp() {
    // Real time, because the time scale may still be 0 from a paused board; it is only put back to
    // 1 a few lines below.
    co_await WaitRealtime(delay);
    _gameManager = &GameManager::Instance();
    if (!_gameManager->Initialized) EnsureSessionInitialized();
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    _saveData = SaveData::Instance;
    // An instance that is already set is kept, not replaced.
    if (!instance) instance = this;
    RegisterRewardHandlers();
    if (ScreenFader::Instance) ScreenFader::Instance->FadeOut(2.0f, {}, true);
    if (PlayerPrefs::HasKey("MASTER_VOLUME")) AudioListener::volume = PlayerPrefs::GetFloat("MASTER_VOLUME");
    // Must follow the _saveData assignment, since it does nothing without a save.
    ChallangeModeUnlockingMethod();

    totalLevels = 300;
    // A level number below 1 (a hand-edited save) would index before the first record.
    if (_saveData->ParkingLevel <= totalLevels && _saveData->ParkingLevel >= 1) {
        levelNum = _saveData->ParkingLevel;
    } else {
        // Levels past the last one also land here: 301 starts again at 1, and the save object is
        // changed to match so both agree.
        levelNum = 1;
        _saveData->ParkingLevel = 1;
    }

    // A handed board wins over the challenge flag when both are set.
    if (_gameManager->handedBoard) {
        startHandedBoard();
    } else if (_gameManager->isChallangeLevel) {
        const int n = _gameManager->CurrentChallangeLevel;
        if (inGameSkipLevelButton) inGameSkipLevelButton->SetActive(false);
        if (levelText) levelText->text = "CHALLENGE #  " + std::to_string(n);
        LMAnalytics::NewProgressionEvent(LevelStatus::Start, "pj_challangelevel_" + std::to_string(n), "", -1);
        if (challangeModeTutorial) {
            static const char* kTexts[3] = {"SOLVE THE PUZZLE TO TAKE OUT THE POLICE VAN",
                                            "SOLVE THE PUZZLE TO TAKE OUT THE AMBULANCE",
                                            "SOLVE THE PUZZLE TO TAKE OUT THE POLICE CAR"};
            // Same order as kTexts, since k indexes both arrays.
            const std::shared_ptr<Texture> pictures[3] = {ambulance2Sprite, ambulance1Sprite, policeSprite};
            // Adding 3 before the second modulo keeps k within 0 to 2 even for a negative n.
            // Challenge 7 gives 1 (ambulance), 5 gives 2 (police car), 6 gives 0 (police van).
            const int k = ((n % 3) + 3) % 3;
            Transform* t = challangeModeTutorial->transform();
            if (t->childCount() > 0)
                if (auto* txt = t->GetChild(0)->gameObject()->GetComponent<Text>()) txt->text = kTexts[k];
            if (t->childCount() > 1)
                if (auto* img = t->GetChild(1)->gameObject()->GetComponent<Image>()) img->texture = pictures[k];
            challangeModeTutorial->SetActive(true);
        }
        LoadScene(levelNum);
    } else {
        // Every 11th level is a boss, numbered separately: level 33 is shown as boss 3.
        const bool boss = levelNum % 11 == 0;
        if (boss && bossLevelPopup) bossLevelPopup->SetActive(true);
        // There is no level after the last one to skip to.
        if (levelNum == totalLevels && inGameSkipLevelButton) inGameSkipLevelButton->SetActive(false);
        if (levelText)
            levelText->text = boss ? "BOSS LEVEL #  " + std::to_string(levelNum / 11)
                                   : "LEVEL  #  " + std::to_string(levelNum);
        LMAnalytics::NewProgressionEvent(LevelStatus::Start, "pj_level_" + std::to_string(levelNum), "", -1);
        LoadScene(levelNum);
        ShowPowerUpCounts();
    }
    startedUp_ = true;
}

Sequence SwipeManager::afterFirstFrame() {
    co_await NextFrame();
    co_await WaitRealtime(0.1);
    lastLevelFlag = false;
    timeLeftForDisablingBarriers = totalTimeForDisablingBarriers;
    timeLeftForDisablingGrannies = totalTimeForDisablingGrannies;
    Invoke([] { GSF_AdsManager::ShowBanner(); }, 0.1);
    // Challenge and handed boards end here, so they never poll for rewarded videos.
    if (!regularLevel()) co_return;
    co_await WaitRealtime(1.0);
    // No exit of its own: it runs until the coroutine is stopped, and in real time, so a paused
    // game keeps polling.
    for (;;) {
        checkRewaredVideoAvailable();
        co_await WaitRealtime(3.0);
    }
}

// The index is ignored; callers choose the level through levelNum. The level's instance is read
// after activation because the object starts inactive.
void SwipeManager::LoadScene(int) {
    if (gameplayScene) gameplayScene->SetActive(true);
    _parkingJamLevel = ParkingJamLevel::instance;
}

// The match is exact; any other string leaves both textures as they were.
void SwipeManager::SetMaterialsForChallangeLevels(const std::string& str) {
    if (str == "WHITE") {
        carOut_Mat->texture = carOut_white;
        carOutD1_Mat->texture = carOutD1_white;
    } else if (str == "YELLOW") {
        carOut_Mat->texture = carOut_yellow;
        carOutD1_Mat->texture = carOutD1_yellow;
    }
}

void SwipeManager::ChallangeModeUnlockingMethod() {
    if (!_saveData) return;
    const int L = _saveData->ParkingLevel;
    for (size_t k = 0; k < challangeLevelsArr.size(); ++k) {
        Button* b = challangeLevelsArr[k].get();
        if (!b) continue;
        Transform* t = b->transform();
        const int num = static_cast<int>(k) + 1;
        // Challenge 3 opens from level 31, or at once when the mode is completed. Nothing here
        // locks a button again.
        if (L > 10 * num || _saveData->ParkingJamModeCompleted) {
            if (t->childCount() > 3) t->GetChild(3)->gameObject()->SetActive(false);
            b->interactable = true;
        }
        // Must stay equal to the cost in PlayChallangeLevel, or the button shows a wrong price;
        // challenge 3 costs 800.
        const std::string price = std::to_string(200 * num + 200);
        for (int c : {0, 1})
            if (t->childCount() > c && t->GetChild(c)->childCount() > 0)
                if (auto* txt = t->GetChild(c)->GetChild(0)->gameObject()->GetComponent<Text>()) txt->text = price;
        if (PlayerPrefs::GetInt("ChallangeCleared" + std::to_string(num)) == 1 && t->childCount() > 1)
            t->GetChild(1)->gameObject()->SetActive(true);
    }
}

void SwipeManager::PlayChallangeLevel(int num) {
    if (!_saveData || num < 1 || num > 20) return;
    const int cost = 200 * num + 200;
    // Having exactly the price is enough.
    if (_saveData->Coins >= cost) {
        _saveData->Coins -= cost;
        Payouts::announce(Currency::Coins);
        GSF_SaveLoad::SaveProgress();
        UpdateCoins();
        // Number and flag are set before the delayed restart, because startUp reads them to choose
        // the challenge branch.
        GameManager::Instance().CurrentChallangeLevel = num;
        GameManager::Instance().isChallangeLevel = true;
        GSF_AdsManager::HideBanner();
        // The delayed call holds a Ref and tests it, so a manager destroyed in the meantime is not
        // called.
        Ref<SwipeManager> self = this;
        Invoke([self] { if (self) self->RestartLevel(); }, 0.1);
    } else if (challangeModeToast) {
        ShowToast(challangeModeToast.get(), "Not enough coins to play this challange level", Color::black(), 2.0f);
    }
}

void SwipeManager::popupCheckerAfterLevelGenerated() {
    // The boss popup is already showing from the start-up and holds swipes until it is closed.
    if (!regularLevel()) return;
    // A pedestrian (or, on the first water board, the water's) introduction comes first; the
    // power-up tutorial follows when it is closed.
    if (grannyPanel && (levelNum == 16 || levelNum == 26 || levelNum == 32 || waterIntroduction)) {
        // The level number goes before the water flag: level 16 with waterIntroduction set still
        // gives 0, and 3 is left for water on other levels.
        const size_t i = levelNum == 16 ? 0 : levelNum == 26 ? 1 : levelNum == 32 ? 2 : 3;
        if (grannyText && i < grannyTextArr.size()) grannyText->text = grannyTextArr[i];
        for (size_t k = 0; k < grannySpritesArr.size(); ++k)
            if (grannySpritesArr[k]) grannySpritesArr[k]->SetActive(k == i);
        grannyPanel->SetActive(true);
        return;
    }
    // Boss levels, such as 22, start no tutorial check from here.
    if (levelNum % 11 != 0) StartCoroutine(tutorialCheckLater());
}

Sequence SwipeManager::tutorialCheckLater() {
    co_await WaitRealtime(0.25);
    TutorialCheckForPowerUp();
}

// A null popup still re-enables swiping and runs the tutorial check.
void SwipeManager::CheckOnPopUpClosed(GameObject* popUp) {
    if (popUp) popUp->SetActive(false);
    swipingEnabled = true;
    TutorialCheckForPowerUp();
}

void SwipeManager::GoToNewMode() {
    if (LoadingScreen) LoadingScreen->SetActive(true);
    if (const ModeEntry* lot = ModeRegistry::byId("lot")) SceneManager::LoadScene(lot->scene);
}

// The label does not follow the balance by itself, so call this after each change to Coins.
void SwipeManager::UpdateCoins() {
    if (availableCoins && _saveData) availableCoins->text = std::to_string(_saveData->Coins);
}

void SwipeManager::ShowToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration) {
    ui::playToast(messageUi, msg, textClr, stayDuration);
}

}  // namespace cs
