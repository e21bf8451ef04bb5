// The attribution module: starts the attribution service once consent has settled and allows it,
// counts connections, sessions and rewarded impressions in prefs, and reports retention days 1, 3, 5
// and 7 (each once per installation), rewarded milestones and ad revenue. Impressions before consent
// is known wait; without consent (or once the player switches tracking off) nothing is reported.
#pragma once
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/LMMediation.h"
#include "services/LMModule.h"
#include "services/LocalAnalyticsServices.h"

namespace cs {

// Settings asset "Lumaro/MMP/LMAttributionSettings.json".
struct LMAttributionSettings {
    std::string version = "1.0";
    std::string AppToken;
    int logLevel = 3;
    std::string environment = "sandbox";
    bool sendInBackground = true;
    std::string InterEventToken, RewardedEventToken;
    std::array<std::string, 4> retentionTokens;  // days 1, 3, 5, 7
    std::array<int, 5> nbRV{};                   // nbRV1 ... nbRV5
    std::array<std::string, 5> nbRVToken;

    static constexpr std::array<int, 4> kRetentionDays = {1, 3, 5, 7};
    // Missing or broken asset: the defaults, with a warning for a broken one.
    static LMAttributionSettings load();
};

class LMAttribution : public LMModuleChild<LMAttribution> {
  public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override;
    Color LogColor() const override { return LMDebugSettings::Get().colorFor("attributionService"); }

    void InitializeCallbacks() override;
    void Initialize() override;
    void OnDestroy() override;
    void AttributionChanged(const std::string& network);
    void Revenue(const std::string& format, const LMadInfo& info);

    LMAttributionSettings settings = LMAttributionSettings::load();
    bool _subscribed = false;
    bool initialized = false;
    int daysSinceFirstConnection = 0;
    int daysSinceLastConnection = 0;
    int nbSessionToday = 0;
    int nbRV = 0;

    // "MM/dd/yyyy HH:mm:ss", local time, as the counters are stored.
    static std::string formatDate(std::chrono::system_clock::time_point t);
    static std::optional<std::chrono::system_clock::time_point> parseDate(const std::string& text);
    static std::string retentionKey(int day) { return "RetentionDay" + std::to_string(day); }

  private:
    void updateCounters();
    void track(const std::string& format, const LMadInfo& info);
    bool allowed() const;
    std::vector<std::pair<std::string, LMadInfo>> held_;  // impressions before consent was known
    std::unique_ptr<LocalAttribution> service_;
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace cs
