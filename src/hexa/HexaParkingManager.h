// The hexa-parking controller: activates the level to play, takes taps on node colliders, keeps
// the graph's state after every move, runs the completion sequence (sound, confetti, panel with
// stars, 250 coins, interstitial) and the panel buttons: pause, restart, next, home, level select,
// and the two rewarded videos (index 4 doubles the reward, index 5 skips the level).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Render.h"
#include "engine/UI.h"

namespace cs {

class SaveData;
class GameManager;
class Node;
class HexaParkingLevel;

// Everything of the scene the controller drives: the widgets, panels, sounds and the camera the
// builder makes. Each may be absent; the step that uses it is then skipped.
struct HexaScreens {
    Ref<Text> movesText;     // "COMPLETED IN n MOVES"
    Ref<Text> levelNumText;  // "LEVEL n"
    Ref<GameObject> confettiParticles;
    Ref<GameObject> skipLvlBtn;  // hidden on the last level
    Ref<GameObject> levelCompleteBtns, gameCompleteBtns;
    Ref<AudioSource> WinSound, Bg, engineSound;
    // The soft bump of a car that has nowhere to go.
    Ref<AudioSource> blockedSound;
    Ref<GameObject> AdaptiveBannerPanel;
    Ref<GameObject> LoadingScreen;
    Ref<GameObject> pausePanel, completePanel;
    Ref<Text> scoreText, totalCoins;
    Ref<Text> completePanelLabel;  // "LEVEL COMPLETED" or "GAME COMPLETED"
    // The HUD: taps so far, and the taps that still win three stars.
    Ref<Text> tapsCounter;
    Ref<Text> targetText;
    Ref<GameObject> targetChip;
    // The completion panel: the stars won, the player's best and the par, the double reward.
    std::vector<Ref<GameObject>> stars;
    Ref<Text> bestText;
    Ref<Button> doubleRewardButton;
    Ref<Camera> levelCam;
    Ref<GameObject> tutorialBanner;
    // "ALL PARKED!": pops up over the board at the solving move, before the panel.
    Ref<GameObject> solvedBanner;
    Ref<GameObject> levelSelectPanel;
};

class HexaParkingManager : public Component {
  public:
    static inline Ref<HexaParkingManager> Instance;

    std::vector<Ref<Node>> nodes;
    int noOfMoves = 0;
    bool tappingEnabled = false;
    std::vector<Ref<GameObject>> levelsArr;
    std::shared_ptr<SaveData> _saveData;
    GameManager* _gameManager = nullptr;
    int levelNum = 1;

    // Handed over once by the scene builder, before the first frame.
    void setScreens(HexaScreens s) { screens_ = std::move(s); }
    const HexaScreens& screens() const { return screens_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void PauseLevel();
    void ResumeLevel();
    void RestartLevel();
    void NextLevel();
    void HomeBtn();
    void DoubleRewardBtn();
    void SkipLevel();
    void ShowAdaptiveBanner();
    void ShowBanner();
    void HideBanner();
    void ShowAds();
    void onDoubleRewardComplete();
    void onRewardedVideoComplete();
    void RewardMethodForDoubleCoins();
    void RewardMethodForSkipLevel();
    void LevelCompleted();
    void UpdateNodeStatus();
    void ActiveInput(bool value);
    bool CheckCompletionStatus() const;
    void ShowToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration);
    void OpenLevelSelect();
    void CloseLevelSelect();

    HexaParkingLevel* activeLevel() const;
    int optimalTaps() const;
    int levelCount() const { return static_cast<int>(levelsArr.size()); }
    bool completing() const { return completing_; }
    // A tap on a car with no free road: it shakes and bumps, and nothing else happens.
    void VehicleBlocked(GameObject* vehicle);

  private:
    HexaScreens screens_;
    void levelStart();
    void frameCamera();
    void handleTouches();
    void keyboardShortcuts();
    Sequence completion();
    Sequence skipWait();
    bool completing_ = false;
    bool started_ = false;
    bool rewardPending_ = false;
    bool doubled_ = false;
};

}  // namespace cs
