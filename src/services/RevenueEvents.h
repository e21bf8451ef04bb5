// The six impression-revenue events of the mediation hub with the format label each one stands for,
// for the modules that turn impressions into analytics and attribution records.
#pragma once
#include <array>
#include <utility>

#include "services/LMMediation.h"

namespace cs {

inline const std::array<std::pair<LMMediation::RevenueEvent*, const char*>, 6>& revenueEvents() {
    static const std::array<std::pair<LMMediation::RevenueEvent*, const char*>, 6> events = {{
        {&LMMediation::OnInterAdRevenuePaidEvent, "INTER"},
        {&LMMediation::OnBannerAdRevenuePaidEvent, "BANNER"},
        {&LMMediation::OnRewardedAdRevenuePaidEvent, "REWARDED"},
        {&LMMediation::OnCrosspromoAdRevenuePaidEvent, "XPROMO"},
        {&LMMediation::OnMrecAdRevenuePaidEvent, "MREC"},
        {&LMMediation::OnRvInterAdRevenuePaidEvent, "REWARDED_INTER"},
    }};
    return events;
}

}  // namespace cs
