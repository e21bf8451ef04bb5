/*
 * Builds three objects for the analytics and attribution components. Each call creates a new set
 * without looking for an existing one, so call it once per run.
 */
#include "services/AnalyticsModules.h"

#include "engine/Scene.h"
#include "services/LMAPIManager.h"
#include "services/LMAnalyticsManager.h"
#include "services/LMAttribution.h"
#include "services/LMCloudAnalytics.h"
#include "services/LMGameStats.h"
#include "services/LMMMP.h"

namespace cs {

GameObject* createAnalyticsModules() {
    GameObject* stats = GameObject::Create("GameStatsService");
    stats->AddComponent<GameStatsService>();
    SceneManager::DontDestroyOnLoad(stats);

    // These four components share one object, so the returned pointer is enough to reach each of
    // them.
    GameObject* analytics = GameObject::Create("LMAnalytics");
    analytics->AddComponent<LMAnalyticsManager>();
    analytics->AddComponent<LMCloudAnalytics>();
    analytics->AddComponent<LMGameStats>();
    analytics->AddComponent<LMAPIManager>();

    GameObject* mmp = GameObject::Create("LMMMP");
    mmp->AddComponent<LMMMPManager>();
    mmp->AddComponent<LMAttribution>();
    return analytics;
}

}  // namespace cs
