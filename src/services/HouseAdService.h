// The shipped ads backend: the game's own house ads. Loads take a latency and fill with a rate
// drawn from a seeded stream (so headless runs repeat exactly); shown ads are full-screen cards in
// the window: an interstitial cross-promotes one of the game's modes and can be closed after a 3 s
// countdown, a rewarded ad runs 5 s with a progress ring and pays only when watched to the end, and
// the banner is a strip along the bottom. Impression revenue comes from a settings table.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Random.h"
#include "services/AdService.h"

namespace cs {

class Button;
class Image;
class Text;
class RectTransform;

struct HouseAdSettings {
    bool fills = true;      // "adBackend": "house"; "none" never fills
    float fillRate = 1.0f;  // "adFillRate", 0..1
    int latencyMs = 800;    // "adLatencyMs"
    uint64_t seed = 1;      // "adSeed"
    std::string networkName = "House";
    // Revenue per impression by format label ("adRevenue": {"INTER": 0.004, ...}).
    std::map<std::string, double> revenue = {{"INTER", 0.004},   {"REWARDED", 0.012},
                                             {"BANNER", 0.0004}, {"XPROMO", 0.0},
                                             {"MREC", 0.001},    {"REWARDED_INTER", 0.008}};

    // Reads the settings file; bad values are logged and replaced by these defaults.
    static HouseAdSettings fromSettings();
};

class HouseAdService : public AdService {
  public:
    static constexpr float kInterstitialCloseDelay = 3.0f;
    static constexpr float kRewardedDuration = 5.0f;

    explicit HouseAdService(HouseAdSettings settings = {});
    ~HouseAdService() override;

    void SetHasUserConsent(bool consent) override { consent_ = consent; }
    void SetIsAgeRestrictedUser(bool) override {}
    void SetDoNotSell(bool) override {}
    void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
    void SetUserId(const std::string& id) override { userId_ = id; }
    void InitializeSdk() override;

    void LoadInterstitial(const std::string& unit) override { load(Format::Interstitial, unit); }
    bool IsInterstitialReady(const std::string& unit) override { return ready(Format::Interstitial, unit); }
    void ShowInterstitial(const std::string& unit) override { show(Format::Interstitial, unit); }
    void LoadRewardedAd(const std::string& unit) override { load(Format::Rewarded, unit); }
    bool IsRewardedAdReady(const std::string& unit) override { return ready(Format::Rewarded, unit); }
    void ShowRewardedAd(const std::string& unit) override { show(Format::Rewarded, unit); }
    void CreateBanner(const std::string& unit, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string&, unsigned rgb) override { bannerRgb_ = rgb; }
    void ShowBanner(const std::string& unit) override;
    void HideBanner(const std::string& unit) override;

    void Tick(float realDt) override;

    // What a player sees: a full-screen card, and whether its close button can be pressed now.
    bool cardShowing() const { return card_.active; }
    bool bannerShowing() const { return bannerVisible_; }
    // A rewarded clip on screen that has not paid yet (closing it now forfeits the reward).
    bool rewardPending() const { return card_.active && card_.format == Format::Rewarded && !card_.rewarded; }
    Button* closeButton() const;
    // The close button, as a player would press it (tests; the autoplayer taps the screen instead).
    void pressClose();
    static HouseAdService* current() { return current_; }
    // What a card may promote now (only what the player can reach and is not playing), in the
    // order a card picks from.
    static std::vector<std::string> promoTitles();

  private:
    enum class Format { Interstitial, Rewarded, Banner };
    struct Unit {
        std::string id;
        bool loaded = false;
        bool loading = false;
        float wait = 0.0f;
        std::string creative;
    };
    struct Card {
        bool active = false;
        Format format = Format::Interstitial;
        std::string unit;
        float elapsed = 0.0f;
        bool rewarded = false;  // reward already paid
        int promo = 0;
        LMadInfo info;
    };

    Unit& unitFor(Format f, const std::string& id);
    void load(Format f, const std::string& unit);
    bool ready(Format f, const std::string& unit);
    void show(Format f, const std::string& unit);
    void finishLoad(Format f, Unit& u);
    void close();
    LMadInfo infoFor(Format f, const Unit& u) const;

    // Drawing (HouseAdCards.cpp). The modes with a house ad, and the challenge levels.
    static int promoCount();
    void ensureCanvas();
    void buildCard();
    void updateCard();
    void buildBanner();

    HouseAdSettings settings_;
    Rng rng_;
    bool consent_ = false;
    bool sdkInitPending_ = false;
    std::string sdkKey_, userId_;
    std::deque<Unit> inter_, rewarded_, banners_;  // stable references: handlers may add units
    unsigned bannerRgb_ = 0x000000;
    bool bannerVisible_ = false;
    int creativeCounter_ = 0;
    Card card_;

    Ref<GameObject> canvas_;
    Ref<GameObject> cardRoot_;
    Ref<GameObject> bannerRoot_;
    Ref<Image> ring_;
    Ref<Text> countdown_;
    Ref<Text> status_;
    Ref<Button> close_;
    Ref<Text> closeLabel_;
    Ref<RectTransform> runner_;

    static inline HouseAdService* current_ = nullptr;
};

}  // namespace cs
