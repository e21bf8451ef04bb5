// The parking-jam board controller: start-up of the level, touch and swipe handling, the level's
// end sequences (win, failure, revive offer) and the buttons of its panels. One per "ParkingJam"
// scene; vehicles, the level state and the panels reach it through `instance`.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Audio.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"

namespace cs {

class SaveData;
class GameManager;
class ParkingJamLevel;
class MovementScript;
class DelayedCounter;

class SwipeManager : public Component {
public:
    static inline Ref<SwipeManager> instance;

    // ---- start-up and level state ----
    std::int32_t levelNum = 1;      // 1-based regular level number
    std::int32_t totalLevels = 300;
    bool waterIntroduction = false;  // the first water board of the pack: its introduction shows
    Ref<GameObject> levelCam;       // the level camera's object
    Ref<GameObject> gameplayScene;  // the level object (builder + level state), inactive at start
    Ref<GameObject> LoadingScreen;
    Ref<Text> levelText;
    Ref<Text> movesText;            // its parent is the moves panel
    Ref<GameObject> inGameSkipLevelButton;
    Ref<GameObject> bossLevelPopup;
    Ref<GameObject> challangeModeTutorial;  // child 0 a text, child 1 a picture
    std::shared_ptr<Texture> ambulance1Sprite, policeSprite, ambulance2Sprite;
    Ref<Text> disableBarriersCount, disableGranniesCount, hammerCount, crusherCount;
    bool swipingEnabled = false;
    double delay = 0.1;               // real time
    double countDownTimerDelay = 1.0; // real time
    GameManager* _gameManager = nullptr;  // process-wide, never destroyed
    std::shared_ptr<SaveData> _saveData;
    Ref<ParkingJamLevel> _parkingJamLevel;

    // ---- input ----
    bool isDraging = false;
    glm::vec2 startTouch{0.0f};
    glm::vec2 swipeDelta{0.0f};
    Ref<MovementScript> ms;
    bool isRevive = false;
    bool isTutorialActiveFlag = false;
    bool hammerPowerUpInUse = false;
    bool hammerPowerUpUsed = false;
    bool crusherPowerUpInUse = false;
    bool disableBarriersFlag = false;

    // ---- power-ups (PowerUpFlow.cpp) ----
    bool disableBarriersPowerUpUsed = false;
    bool disableGranniesPowerUpUsed = false;
    float totalTimeForDisablingBarriers = 6.0f;
    float totalTimeForDisablingGrannies = 6.0f;
    float timeLeftForDisablingBarriers = 6.0f;
    float timeLeftForDisablingGrannies = 6.0f;
    Ref<Button> disableBarriersPowerUpBtn, disableGranniesPowerUpBtn, hammerPowerUpBtn, crusherPowerUpBtn;
    // Each button's tutorial pointer (the button's child 0).
    Ref<GameObject> barrierPointer, characterPointer, hammerPointer, crusherPointer;
    Ref<Image> barriersFillBar, granniesFillBar;
    Ref<GameObject> crusherTutorialPanel;
    Template hammerObj;
    Ref<GameObject> hammer;
    Ref<MovementScript> VehicleToDisableOnHammerHit;
    Template crusherVehicle;
    Ref<GameObject> crusher;
    Ref<AudioSource> CrusherSound;
    std::int32_t powerUpID = 0;
    std::int32_t coinsForPurchasingBarrierPowerUps = 600;
    std::int32_t coinsForPurchasingCharacterPowerUps = 500;
    std::int32_t coinsForPurchasingHammerPowerUps = 300;
    std::int32_t coinsForPurchasingCrusherPowerUps = 2000;
    Ref<Text> coinsAmountForPowerUpsPurchase;
    Ref<Text> powerupToast;

    // ---- level end ----
    std::int32_t vehiclesOnRoad = 0;
    bool reviveUsed = false;
    bool levelFailed = false;
    bool lastLevelFlag = false;
    std::int32_t JumpValue = 1;
    Ref<GameObject> lastVehicle;  // the crashed vehicle
    Ref<GameObject> lastWalker;   // what it crashed into
    bool movesRanOut = false;     // the extra-moves offer was made on this board
    // The failure panel's caption for what ended the board (out of moves, water, a walker, the
    // train); empty when nothing in particular did.
    std::string failCause() const;

    Ref<GameObject> completePanel, failPanel, pausePanel, revivePenal, HUD, AdaptiveBannerPanel,
        FailNativeBanner, newModePopup_stay, newModePopup_hexa, challangeModePanel, rewardedPanelForPowerUps;
    Ref<GameObject> barrierTutorialPanel, hammerTutorialPanel, characterTutorialPanel;
    Ref<GameObject> levelCompleteBtns, gameCompleteBtns, challangeCompleteBtns, levelFailButtons, challangeFailBtns,
        onfailScreenSkipLevelButton, reviveForMovesBtn, reviveToResetBtn;
    Ref<Text> commentText, failCommentText, scoreText, totalCoins, failTotalCoins;
    std::vector<std::string> commentsArr, failCommentsArr;
    std::vector<Ref<GameObject>> emojiesArr, failEmojiesArr;
    Ref<AudioSource> WinSound, FailSound, Bg, TrainSound;
    std::vector<Ref<AudioSource>> CarOutAudioScrArr;
    Ref<GameObject> snapshotOnHit;
    Ref<GameObject> confettiParticles;

    // ---- challenge levels and popups (full behaviour with the rewards work) ----
    std::vector<Ref<Button>> challangeLevelsArr;
    Ref<Text> challangeModeToast;
    Ref<Text> availableCoins;
    Ref<GameObject> grannyPanel;
    Ref<Text> grannyText;
    std::vector<std::string> grannyTextArr;
    std::vector<Ref<GameObject>> grannySpritesArr;

    // ---- rewarded videos (Rewards.cpp) ----
    Ref<Button> complete2xBtn1, complete2xBtn2;
    Ref<GameObject> CountdownForRewardedInterAd;
    Ref<Text> CountdownText;
    Ref<GameObject> rewardedInterSuccessPopUp;
    std::int32_t completedVehicles = 0;  // the won board's vehicles, for the double-coins offer
    // Swipes given on this board, refused ones included (as a boss board's budget counts them).
    std::int32_t swipesMade = 0;

    // ---- sounds shared by the vehicles: pools taken in rotation ----
    std::vector<Ref<AudioSource>> audioSrcArr;
    std::int32_t oneShotClipCounter = 0;
    std::vector<Ref<AudioSource>> engineSrcArr;
    std::int32_t engineSoundCounter = 0;
    std::shared_ptr<const AudioClip> hitSound, parkSound, skidSound, waterSplash;

    // ---- challenge-level body materials and their two texture sets ----
    // Shared so that a texture change reaches every body that uses them.
    std::shared_ptr<Material> carOut_Mat = std::make_shared<Material>();
    std::shared_ptr<Material> carOutD1_Mat = std::make_shared<Material>();
    std::shared_ptr<Texture> carOut_white, carOutD1_white, carOut_yellow, carOutD1_yellow;

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // A remote fetch that lands while this level runs sets the spacing at once.
    int remoteConfigSubscription_ = 0;

    // ---- start-up ----
    void LoadScene(int index);
    // The board came from another screen (GameManager::handedBoard): no pack level, no pay.
    bool handedBoard() const;
    void SetMaterialsForChallangeLevels(const std::string& str);
    void ChallangeModeUnlockingMethod();
    // Pays for challenge num (1..20) and reloads the board on it, or says the coins are short.
    void PlayChallangeLevel(int num);
    void popupCheckerAfterLevelGenerated();
    void CheckOnPopUpClosed(GameObject* popUp);
    void GoToNewMode();
    void UpdateCoins();
    void ShowToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration);

    // ---- rewarded videos (Rewards.cpp) ----
    // Registers this board's handlers for reward indices 0 to 3 with the ad facade.
    void RegisterRewardHandlers();
    void onSkipLevelShowClick();
    void onDoubleRewardBtn();
    void onReviveForExtraMovesBtn();
    void onRewardForPowerUpsBtn();
    void onRewardedVideoComplete();
    void onDoubleRewardComplete();
    void onExtraMovesComplete();
    void onRewardedPowerUpsComplete();
    void RewardMethodForSkipLevel();
    void RewardMethodForDoubleCoins();
    void RewardMethodForExtraMoves();
    void RewardMethodForPowerUpsViaRewarded();
    void checkRewaredVideoAvailable();
    void StartCountdownPanel();
    void SkipDoubleReward();
    void ContinueRegular();
    void OnRewardedInterFailedToShow();

    // ---- input (per frame) ----
    void MobileInputs();
    void MagnitudeCalculation();
    void Reset();

    // ---- level end ----
    void MovesCheckOnHitting();
    void MovesCheckOnClearance();
    void LevelComplete();
    void LevelFail(bool isFail);
    void ShowAds();
    void ShowAdaptiveBanner();

    // ---- panel buttons ----
    void NextLevel();
    void RestartLevel();
    void RestartLevelOnCompletePanl();
    void Home();
    void PauseLevel();
    void ResumeLevel();
    // Escape or P pauses a board in play; P on the pause panel resumes.
    void KeyboardShortcuts();

    // ---- power-ups (PowerUpFlow.cpp) ----
    void DisableBarriersPowerUp();
    void DisableGranniesPowerUp();
    void HammerPowerUp();
    void CrusherPowerUp();
    void PurchasePowerUpWithCoins();
    // The panel's video button: no ad service on the board yet, so it says so.
    void PurchasePowerUpWithVideo();
    void PowerUpsAddition();
    void DisableBarriesMethod(GameObject* parent, bool state);
    void DisableGranniesMethod(GameObject* parent, bool state);
    void HighlightAllVehicles(GameObject* parent, bool state);
    void TransparentCubesForCrusher(GameObject* parent, bool state);
    void HammerMethod();
    void DestroyHammer();
    void DisableFlag();
    void MethodOnHammerAnimFinishes();
    void TutorialCheckForPowerUp();
    // The two time-outs, run by the frame work before input.
    void PowerUpTimeOuts();
    // Touch step pieces: the hammer on a touched vehicle, the crusher on a touched block.
    void HammerStrike(MovementScript* v);
    void LaunchCrusher(GameObject* block);
    void OnCrusherLeft();
    void SetPowerUpButtonsInteractable(bool on);
    int powerUpPrice(int id) const;
    std::int32_t* powerUpStock(int id) const;
    void ShowPowerUpCounts();

  private:
    Sequence startUp();
    Sequence afterFirstFrame();
    Sequence tutorialCheckLater();
    Sequence winSequence();
    Sequence failSequence();
    Sequence reloadAfter(double realSeconds);
    Sequence movesCheckLater();
    void movesCheck();
    void completionPanelStep();
    Sequence countdown();
    bool requestVideo(int rewardIndex, Ref<GameObject> button);
    // The win's bonus video after a countdown (setting "bonusVideoCountdown"), online regular boards.
    bool bonusCountdownOffered() const;
    void onBonusOutcome(const std::string& status);
    bool countdownRunning_ = false;
    bool bonusVideoPending_ = false;
    bool bonusVideoShown_ = false;
    bool bonusDoubled_ = false;
    void grant(int reward, int vehicles);
    void showEmoji(std::vector<Ref<GameObject>>& list);
    bool regularLevel() const;
    void startHandedBoard();
    void handedBoardComplete();
    bool startedUp_ = false;
};

// Reward of a won challenge level n.
inline int challengeReward(int n) { return 200 * n + 600; }

}  // namespace cs
