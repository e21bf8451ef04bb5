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

class HexaParkingManager : public Component {
  public:
    static inline Ref<HexaParkingManager> Instance;

    std::vector<Ref<Node>> nodes;
    Ref<Text> movesText;
    int noOfMoves = 0;
    Ref<Text> levelNumText;
    Ref<GameObject> confettiParticles;
    Ref<GameObject> skipLvlBtn;
    Ref<GameObject> levelCompleteBtns, gameCompleteBtns;
    Ref<AudioSource> WinSound, Bg, engineSound;
    Ref<GameObject> AdaptiveBannerPanel;
    Ref<GameObject> LoadingScreen;
    Ref<GameObject> pausePanel, completePanel;
    Ref<Text> scoreText, totalCoins;
    Ref<Text> completePanelLabel;
    bool tappingEnabled = false;
    std::vector<Ref<GameObject>> levelsArr;
    std::shared_ptr<SaveData> _saveData;
    GameManager* _gameManager = nullptr;
    int levelNum = 1;

    // Beyond the basic flow: the taps counter of the HUD, the three stars and the solver's best on
    // the completion panel, the double-reward button, the camera that frames the level.
    Ref<Text> tapsCounter;
    Ref<Text> targetText;
    std::vector<Ref<GameObject>> stars;
    Ref<Text> bestText;
    Ref<Button> doubleRewardButton;
    Ref<Camera> levelCam;
    Ref<GameObject> tutorialBanner;
    // "ALL PARKED!": pops up over the board at the solving move, before the panel.
    Ref<GameObject> solvedBanner;
    Ref<GameObject> levelSelectPanel;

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

  private:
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
