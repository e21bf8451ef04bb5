#include "services/LMAnalyticsManager.h"

#include "services/AnalyticsLogWriter.h"
#include "services/LMAnalytics.h"

namespace cs {

void LMAnalyticsManager::InitializeCallbacks() {
    subscription_ = LMAnalytics::Initialisation.Subscribe([this] { Log("Initialization started !"); });
}

void LMAnalyticsManager::Initialize() {
    LMAnalytics::Init();
}

void LMAnalyticsManager::OnDestroy() {
    if (subscription_) LMAnalytics::Initialisation.Unsubscribe(subscription_);
    subscription_ = 0;
    // The process is ending (or a test is): what was logged must be on disk before it goes.
    AnalyticsLogWriter::instance().flush();
}

}  // namespace cs
