// Remote switches read by gameplay: the ad switches, the interstitial spacing and the store-offer
// sizes (kept in preferences, so a start without network behaves like the last one with it), and
// the cloud flag that picks the two- or three-mode menu. Both are fetched over HTTP from addresses
// in the settings; with no address set nothing is fetched and the stored values stay.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "services/LMHub.h"

namespace cs {

enum class PlaceholderName : int { Gameplay = 0, Native = 1 };

// One received application configuration: typed reads by key with a default.
class RemoteConfigResponse {
  public:
    // A JSON object of booleans and integers; false (and a reason) for anything else.
    bool parse(const std::string& json, std::string* why = nullptr);
    bool GetBool(const std::string& key, bool def) const;
    int GetInt(const std::string& key, int def) const;
    bool hasBool(const std::string& key) const { return bools_.count(key) > 0; }
    bool hasInt(const std::string& key) const { return ints_.count(key) > 0; }

  private:
    std::map<std::string, bool> bools_;
    std::map<std::string, long long> ints_;
};

// The key/value remote-settings service: GET "remoteSettingsUrl" (http, https or file).
class RemoteSettingsService {
  public:
    struct Attributes {};  // the user and app attribute records carry no fields
    // Raised on the main thread when a fetch brought a valid configuration.
    static inline LMEvent<RemoteConfigResponse> FetchCompleted;
    static void FetchConfigs(const Attributes& userAttribute, const Attributes& appAttribute);
    static constexpr long kTimeoutMs = 3000;
};

class AdsRemoteConfigManager : public Component {
  public:
    static inline Ref<AdsRemoteConfigManager> Instance;
    static constexpr bool kDefaultBannerShow = true;
    static constexpr bool kDefaultGameplay = true;

    // Construction defaults, before the stored values are read at scene start.
    bool BannerShow = false;
    bool HideAllAds = false;
    bool Gameplay = false;
    bool Native = false;
    bool RewardedInter = false;
    int AdJump = 1;
    int CoinOfferOne = 1, CoinOfferTwo = 1, CoinOfferThree = 1;
    int CashOfferOne = 1, CashOfferTwo = 1, CashOfferThree = 1;
    int currentGameVersion = 1;

    // Raised when the values change: the stored ones read at start, a fetch's taken (controllers
    // that cached a value re-read it).
    static inline LMEvent<> OnConfigApplied;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitilizeAndFetch();
    static void FetchConfiguration();
    // Takes the values only from an answer holding at least one known key with a value of its type.
    void ApplyConfig(const RemoteConfigResponse& response);
    static bool holdsKnownValue(const RemoteConfigResponse& response);
    // Every value from its stored preference, with the first-run defaults.
    void LoadStored();

    bool CanShowInterstitialAd(PlaceholderName placementID) const;
    // Spacing of interstitials in levels; never below 1.
    int JumpValue() const { return AdJump >= 2 ? AdJump : 1; }
    // Videos a store offer needs: the remote value when above 0, else 3/5/7; unknown offers 1.
    int RewardedInAppOffer(const std::string& offerID) const;
    // What an offer asks for when nothing was received: 3, 5 or 7 by its rank; unknown ids 1.
    static int offerFallback(const std::string& offerID);
    // As RewardedInAppOffer with nothing received when no manager is alive.
    static int rewardedInAppOfferOrDefault(const std::string& offerID) {
        return Instance ? Instance->RewardedInAppOffer(offerID) : offerFallback(offerID);
    }
    bool IsHideAd() const { return HideAllAds; }
    bool CanShowBannerAd() const { return BannerShow; }
    bool CanShowRewardedInter() const { return RewardedInter; }
    int CurrentVersion() const { return currentGameVersion; }

    // The default spacing when no manager is alive.
    static int jumpValueOrDefault() { return Instance ? Instance->JumpValue() : 1; }

  private:
    bool duplicate_ = false;
    int subscription_ = 0;
};

enum class CloudDependencyStatus { Unavailable, Available };

class CloudRemote : public Component {
  public:
    static inline Ref<CloudRemote> instance;
    std::atomic<bool> variableStatus{false};
    CloudDependencyStatus dependencyStatus = CloudDependencyStatus::Unavailable;
    std::string keyValue;  // the flag's key in the cloud answer ("cloudRemoteKey")

    void Awake() override;
    void Update() override;
    void FetchDataAsync();
    void ShowData();

    // False when no live instance exists, as before any fetch.
    static bool flag() { return instance ? instance->variableStatus.load() : false; }
    // The fetch has ended one way or another (or will never start): nobody need wait for the flag.
    static bool settled() { return instance ? instance->shared_->done.load() : true; }

  private:
    struct Shared {
        std::atomic<bool> done{false};
        std::atomic<bool> value{false};
    };
    void checkDependencies();
    bool duplicate_ = false;
    bool copied_ = false;
    double checkAt_ = -1.0;  // real time of the dependency check
    // What the worker thread writes; it never touches the component, which may be gone by then.
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace cs
