#include "services/ServiceModules.h"

#include "engine/Object.h"
#include "services/LMMax.h"
#include "services/LMMediationManager.h"
#include "services/LMTrackingModules.h"
#include "services/RemoteConfig.h"

namespace cs {

void installServiceModules() {
    // One root object per module: a duplicate destroys its own object and nothing else.
    GameObject::Create("LMTrackingAutorizationManager")->AddComponent<LMTrackingAutorizationManager>();
    GameObject::Create("LMPlatformATT")->AddComponent<LMPlatformATT>();
    GameObject::Create("LMGDPR")->AddComponent<LMGDPR>();
    GameObject::Create("LMMediationManager")->AddComponent<LMMediationManager>();
    GameObject::Create("LMMax")->AddComponent<LMMax>();
    GameObject::Create("AdsRemoteConfigManager")->AddComponent<AdsRemoteConfigManager>();
    GameObject::Create("CloudRemote")->AddComponent<CloudRemote>();
}

}  // namespace cs
