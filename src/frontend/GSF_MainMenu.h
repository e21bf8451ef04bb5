// The main menu's controller: counters, mode buttons and their unlocking, the two/three-mode layout
// choice, challenge levels, settings (quality, vibration, volume), links, toasts and the loading
// screen. The scene builder creates the widgets and hands them over through the fields below.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/SaveData.h"
#include "engine/Scene.h"
#include "engine/UI.h"

namespace cs {

enum class AdType { TestAds = 0, LiveAds = 1 };

// One store row of a vehicle or trail pack: the selection highlight, the status text ("SELECTED"
// or ""), and the three price widgets (coin icon, price label, buy caption) shown while unowned.
struct StorePackRow {
    Ref<Button> button;
    Ref<GameObject> highlight;
    Ref<Text> status;
    Ref<GameObject> coinIcon;
    Ref<Text> priceLabel;
    Ref<GameObject> buyCaption;
};

// One challenge level's widgets: the click target, a lock shown while locked, the price, and the
// "cleared" overlay carrying its own copy of the price.
struct ChallangeLevelButton {
    Ref<Button> button;
    Ref<GameObject> lockOverlay;
    Ref<Text> priceLabel;
    Ref<GameObject> clearedOverlay;
    Ref<Text> clearedPriceLabel;
};

class GSF_MainMenu : public Component {
  public:
    static inline Ref<GSF_MainMenu> instance;

    AdType adType = AdType::LiveAds;
    Ref<GameObject> levelsBtn;
    Ref<GameObject> contentContainer;
    Ref<GameObject> DualModeScheme;
    Ref<GameObject> TripleModeScheme;
    Ref<Text> availableCoins;
    Ref<Text> availableCash;
    Ref<Text> totalScore;
    Ref<Text> toastMsg;
    Ref<Text> challangeModeToast;
    // Says why a link did not open (no address on this device, no program to open it).
    Ref<Text> linkToast;
    Ref<Text> fileNotice;  // "Your progress file was damaged ...", once after a repair
    // Each layout has its own lot-management card; both unlock together. The hexa card exists in
    // the three-mode layout only.
    // The PLAY pill of every mode card, in both layouts.
    struct ModeButton {
        std::string modeId;
        bool fullMenu = false;  // in the three-mode layout
        Ref<Button> play;
    };
    std::vector<ModeButton> modeButtons;
    Ref<GameObject> loadingscreen;
    Ref<Image> fillbar;
    Ref<GameObject> ExitDialogue;
    std::string privacyLink;
    // Store-page prefix followed by the package identifier; the publisher's listing.
    std::string rateUsPrefix;
    std::string packageIdentifier;
    std::string moreGamesLink;
    std::array<Ref<Toggle>, 3> qualityButtons;
    Ref<Toggle> vibration;
    // Tracking and personalised ads, honoured at once.
    Ref<Toggle> tracking;
    Ref<Slider> sfxSlider;
    std::vector<ChallangeLevelButton> challangeLevelsArr;
    // Store tabs and their panels.
    std::vector<Ref<Button>> btnsArr;
    std::vector<Ref<GameObject>> btnsHighlights;
    std::vector<Ref<GameObject>> panelsArr;
    std::vector<StorePackRow> vehiclesArr;
    std::vector<StorePackRow> trailsArr;
    // Scene prices seed new pack lists; once the lists exist they mirror the stored prices.
    std::vector<int> vehiclesPriceArr = {0, 1500, 3000, 5000, 7500, 10000};
    std::vector<int> trailsPriceArr = {0, 1000, 2000, 3500, 5000, 7500};
    int coinsForPurchasingBarrierPowerUps = 3000;
    int coinsForPurchasingCharacterPowerUps = 2500;
    int coinsForPurchasingHammerPowerUps = 1500;
    int coinsForPurchasingCrusherPowerUps = 10000;
    int amountToaddCash = 0;
    int coinsToDeduct = 0;
    // Longest wait for the remote flag before a first-run layout choice is made.
    float modeChoiceWait = 1.0f;

    std::shared_ptr<AsyncOperation> async;
    std::shared_ptr<SaveData> _saveData;
    int qualityindex = 0;
    struct SettingsAtOpen {
        bool known = false;
        int quality = 0;
        bool vibration = true;
        float volume = 1.0f;
    } settingsAtOpen_;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // modeNum: the mode's place in the registry (the menu's order).
    void onMenuPlayClick(int modeNum);
    void playMode(const std::string& modeId);
    // The PLAY pill of a mode's card in one layout, or null.
    Button* modeButton(const std::string& modeId, bool fullMenu) const;
    void PlayChallangeLevel(int num);
    void selectQualitylevel(int index);
    void SetSoundVolume();
    void saveSettings();
    // Puts back every setting the panel changed since it opened (quality, vibration, volume).
    void cancelSettings();
    // What the settings panel found when it opened, for its CANCEL.
    void rememberSettings();
    void SettingModePrefAfterCloudInitialization();
    void ShowRateUs();
    void MoreFunBtn();
    void privacyBtn();
    // An empty address, or one nothing can open, shows whenMissing (or a general line) instead.
    void OpenURL(const std::string& url, const std::string& whenMissing = "");
    void Exit();
    void ShowToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration);
    void UpdateCoins();
    void ShowBanner();
    void HideBanner();
    void ResetSaveData();
    void OpenStorePanel(int index);
    void PurchaseVehicleWithCoins(int ID);
    void PurchaseTrailWithCoins(int ID);
    void PowerUpWithCoinsReward(int ID);
    void PurchaseCashByCoins(int Offid);
    void FetchSaveableInfo();
    void FetchFromSavedData();
    void SettingHighlightsInStore();
    // Menu set-up steps 10 and 12: pack lists created or read, every row's price label written.
    void StoreSetup();

    // The set-up the scene runs 0.1 s after it starts; public so tests can drive it step by step.
    void MenuSetup();
    void ChallangePanelSetup();
    void UnlockModes();
    void loadScene(const std::string& scenename);

    static int challangePrice(int n) { return 200 * n + 200; }
    bool isChallangeUnlocked(int n) const;
    bool setupDone() const { return setupDone_; }

  private:
    Sequence startUp();
    void purchasePack(bool vehicles, int ID);
    void unlockButton(Button* b);
    bool setupDone_ = false;
};

}  // namespace cs
