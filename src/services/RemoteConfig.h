// Remote switches read by gameplay: ad spacing and offer sizes, and the cloud flag that picks the
// two- or three-mode menu. Until the remote services are wired in they hold their defaults.
#pragma once
#include <string>

#include "engine/Object.h"

namespace cs {

class AdsRemoteConfigManager : public Component {
public:
    static inline Ref<AdsRemoteConfigManager> Instance;
    bool BannerShow = false;
    bool HideAllAds = false;
    bool Gameplay = false;
    bool Native = false;
    bool RewardedInter = false;
    int AdJump = 1;
    int currentGameVersion = 1;
    // Videos each store offer asks for; 0 or less means "not received" and falls back.
    int CoinOfferOne = 1;
    int CoinOfferTwo = 1;
    int CoinOfferThree = 1;
    int CashOfferOne = 1;
    int CashOfferTwo = 1;
    int CashOfferThree = 1;

    // Spacing of interstitials in levels; never below 1.
    int JumpValue() const { return AdJump >= 2 ? AdJump : 1; }
    // The default spacing when no manager is alive.
    static int jumpValueOrDefault() { return Instance ? Instance->JumpValue() : 1; }

    // Videos required by a store offer: the received value when above 0, else 3, 5 or 7 by the
    // offer's rank; an unknown offer id asks for 1.
    int RewardedInAppOffer(const std::string& offerID) const {
        const int* field = offerID == "CoinOfferOne"     ? &CoinOfferOne
                           : offerID == "CoinOfferTwo"   ? &CoinOfferTwo
                           : offerID == "CoinOfferThree" ? &CoinOfferThree
                           : offerID == "CashOfferOne"   ? &CashOfferOne
                           : offerID == "CashOfferTwo"   ? &CashOfferTwo
                           : offerID == "CashOfferThree" ? &CashOfferThree
                                                         : nullptr;
        if (!field) return 1;
        return *field > 0 ? *field : offerFallback(offerID);
    }
    static int offerFallback(const std::string& offerID) {
        if (offerID == "CoinOfferOne" || offerID == "CashOfferOne") return 3;
        if (offerID == "CoinOfferTwo" || offerID == "CashOfferTwo") return 5;
        if (offerID == "CoinOfferThree" || offerID == "CashOfferThree") return 7;
        return 1;
    }
    // As RewardedInAppOffer with nothing received when no manager is alive.
    static int rewardedInAppOfferOrDefault(const std::string& offerID) {
        return Instance ? Instance->RewardedInAppOffer(offerID) : offerFallback(offerID);
    }
};

class CloudRemote : public Component {
public:
    static inline Ref<CloudRemote> instance;
    bool variableStatus = false;
    std::string keyValue;
    // False when no live instance exists, as before any fetch.
    static bool flag() { return instance ? instance->variableStatus : false; }
};

}  // namespace cs
