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

    // Spacing of interstitials in levels; never below 1.
    int JumpValue() const { return AdJump >= 2 ? AdJump : 1; }
    // The default spacing when no manager is alive.
    static int jumpValueOrDefault() { return Instance ? Instance->JumpValue() : 1; }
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
