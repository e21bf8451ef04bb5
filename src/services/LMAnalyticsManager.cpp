#include "services/LMAnalyticsManager.h"

#include "services/AnalyticsLogWriter.h"
#include "services/LMAnalytics.h"
#include "services/LMMax.h"

namespace cs {

void LMAnalyticsManager::InitializeCallbacks() {
    subscription_ = LMAnalytics::Initialisation.Subscribe([this] { Log("Initialization started !"); });
    // The ad-network module names its ad events; the hub takes them as its enumerations.
    adEvents_ = LMMax::OnAdEvent.Subscribe([](const std::string& action, const std::string& type,
                                              const std::string& sdk, const std::string& placement) {
        LMAnalytics::NewAdEvent(adActionFromName(action), adTypeFromName(type), sdk, placement);
    });
}

void LMAnalyticsManager::Initialize() {
    LMAnalytics::Init();
}

void LMAnalyticsManager::OnDestroy() {
    if (subscription_) LMAnalytics::Initialisation.Unsubscribe(subscription_);
    subscription_ = 0;
    if (adEvents_) LMMax::OnAdEvent.Unsubscribe(adEvents_);
    adEvents_ = 0;
    // The process is ending (or a test is): what was logged must be on disk before it goes.
    AnalyticsLogWriter::instance().flush();
}

}  // namespace cs
