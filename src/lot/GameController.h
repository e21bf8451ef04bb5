// The lot scene's controller: set-up of the current level from the saved purchase counts, cash in
// and out (every change saved at once), the purchases in their fixed order, the cash-change
// registry that keeps price tags coloured, scene loads, and the tutorial hand, the interstitial
// after every few parked cars and the double-cash period bought with a video.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SaveData.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "lot/LotPoints.h"

namespace cs {

class StartPoint;
class DestinationHandler;
class NextLevelPurchase;
class StartStandHandler;
class LotNavigation;
struct LotLevelRecord;

struct LevelInfo {
    Ref<GameObject> LevelObj;
    Ref<GameObject> levelCam;
    float PoolingSpeed = 3.0f;
    std::vector<Ref<StartPoint>> standObjs;
    std::vector<Ref<DestinationHandler>> parkObjs;
    int nbrOfActiveStands = 1;
    int nbrOfActiveParkObjs = 1;
    int startPlacingNumCars = 0;
    int startPlacingOtherCars = 0;
    int MoveCamToNextPos = 0;
    Ref<GameObject> nextlevelPurchaseObj;
    // The record the level was built from: its ground and obstacles become the navmesh.
    std::shared_ptr<const LotLevelRecord> record;
};

// The cash-change registry: ordered (object, refresh) pairs; duplicates allowed.
class CashListenerRegistry {
  public:
    enum Kind { Stand, Slot, NextLevel };
    void add(Component* owner, Kind kind);
    void remove(Component* owner, Kind kind);
    void notify();
    void clear() { entries_.clear(); }
    int count() const { return static_cast<int>(entries_.size()); }
    int count(const Component* owner) const;

  private:
    struct Entry {
        Ref<Component> owner;
        const Component* key;
        Kind kind;
    };
    std::vector<Entry> entries_;
};

// What happened in this process's lot scenes (the autoplayer's report reads it).
struct LotSessionStats {
    int carsParked = 0;
    int carsLost = 0;     // patience ran out
    int carsBlocked = 0;  // freed after a blocked path
    struct Purchase {
        double t;
        std::string what;
        int price;
    };
    std::vector<Purchase> purchases;
    static LotSessionStats& get();
};

// The lot's screen as the scene builder makes it: the widgets the controller shows, hides and
// fills. The builder hands over this one struct; the controller owns what happens on it.
struct LotScreenRefs {
    Ref<Text> CashText;
    Ref<Text> levelLabel;
    Ref<GameObject> twoXButton;
    Ref<GameObject> twoXRewardBar;  // its first child holds twoXfiller
    Ref<Image> twoXfiller;
    Ref<GameObject> loadingScreen;
    Ref<Image> loadingfiller;
    Ref<GameObject> adLoadPanel;
    Ref<Image> adfiller;
    Ref<GameObject> pausePanel;
    Ref<GameObject> TutorialPanel;
    Ref<GameObject> handObj;
    std::vector<TransformRef> moveHandPos;
};

class GameController : public Component {
  public:
    static inline Ref<GameController> instance;
    static CashListenerRegistry onUpdateCashEventForPurchase;

    LotScreenRefs screen;
    std::vector<LevelInfo> allLevels;
    std::shared_ptr<const AudioClip> CashCollect, CashDetect, carDesReach, hornClip;
    Ref<StartStandHandler> startPointRef;
    int adsToShowAfterParkCount = 5;
    float timeToEnableTwoXObj = 20.0f;
    float twoXRewardedTime = 30.0f;
    Ref<Animator> cashAni;
    Ref<AudioSource> g_AudioSource;
    int currentLevel = 0;
    Ref<GameObject> SceneCam;
    int showAdsCount = 0;
    Ref<Animator> CamAni;
    int isTwoX = 1;
    bool isInternetAvailable = false;
    std::shared_ptr<SaveData> _saveData;
    std::shared_ptr<AsyncOperation> asyncLoad;
    // The scene's path-finding crowd; the level set-up builds its navmesh.
    Ref<LotNavigation> navigation;
    // Tests turn the opening fade and analytics-only steps off; the logic stays.
    bool runStartSteps = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void enableLevelProgression();
    void FetchDataFromGame();
    void fetchFormSavedData();
    void increaseCash(int cash);
    void decreaseCash(int cash);
    void updateCashText();
    void OnstartPointsPurchase(StartPoint* current);
    void onStandPointPurchaseSuccessful(StartPoint* currentPoint);
    void OnDestinationPointsPurchaseClick(DestinationHandler* current);
    void onDestinationPointPurchaseSuccessful(DestinationHandler* currentPoint);
    void onNextLevelPurchase(NextLevelPurchase* currentpurchase);
    void startLoading(const std::string& scenename);
    void home();
    // The lot stands still under the pause panel, sound and all.
    void PauseLevel();
    void ResumeLevel();

    void moveShowHandToPos();
    void disabelHandObj();
    void showAds();
    void onInterstitialAdsClose();
    void showVideo();
    void GiveReward();
    void RewardMethod();
    void playOneShot(const std::shared_ptr<const AudioClip>& clip);

    LevelInfo* level();
    ParkingLotLevelsSaveableData* savedEntry();
    bool adPauseRunning() const { return adPause_; }

  private:
    Sequence adPause();
    Sequence loadScene(std::string name);
    Sequence offerTimer();
    void unlockStand(StartPoint* s);
    void unlockSlot(DestinationHandler* d, bool feedSupply);
    void save();
    bool adPause_ = false;
    int offerTimerId_ = 0;
};

}  // namespace cs
