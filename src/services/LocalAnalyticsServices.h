// The local backends of the two analytics services and the attribution service. On a phone these
// are platform SDKs; here each appends what it would have sent, in its own vocabulary, as one JSON
// object per line to analytics/<service>.jsonl (see AnalyticsLogWriter). Every line carries "ts"
// (Unix seconds), "user" (the advertising identifier) and "session".
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <variant>
#include <vector>

#include "engine/Object.h"

namespace cs {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double> value;
};

// Common part: where the lines go and who they are about.
class LocalServiceLog {
  public:
    explicit LocalServiceLog(std::string service);
    // The data folder is taken when the log is made, so the frame never asks the file system.
    const std::string& service() const { return service_; }
    const std::string& dataDir() const { return dataDir_; }
    // One line: "ts", "user" and "session", then the members of `fields` in their order.
    void write(nlohmann::ordered_json&& fields) const;

  private:
    std::string service_, dataDir_;
    std::shared_ptr<const std::string> head_;  // "user" and "session", written once
    int logId_ = -1;
};

// The cloud analytics service. Setting "cloudAnalyticsAvailable" (default true) decides what its
// dependency check reports.
class LocalCloudAnalytics {
  public:
    enum class DependencyStatus { Available, UnavailableOther };
    static constexpr const char* EventAdImpression = "ad_impression";
    static constexpr const char* ParameterLevelName = "level_name";
    static constexpr const char* ParameterValue = "value";

    explicit LocalCloudAnalytics(std::string service = "cloudanalytics");
    // The platform's check may complete on any thread; this one completes before it returns.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    void SetAnalyticsCollectionEnabled(bool enabled) { collecting_ = enabled; }
    bool collectionEnabled() const { return collecting_; }

    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value);
    void LogEvent(const std::string& name, const std::string& parameter, double value);
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

    const LocalServiceLog& log() const { return log_; }

  private:
    LocalServiceLog log_;
    std::atomic<bool> collecting_{true};  // the platform collects unless told not to
};

// The second analytics service: its own scene object, keys, four configuration flags and the
// progression / design / ad vocabulary it records.
class GameStatsService : public Component {
  public:
    enum class ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };
    // Same names and order as the hub's AdAction and AdType.
    enum class AdAction { Clicked = 1, FailedShow, Loaded, Request, RewardReceived, Show, Undefined };
    enum class AdType { Banner = 1, Interstitial, OfferWall, Playable, RewardedVideo, Video, Undefined };

    std::string service = "gamestats";
    bool infoLog = true, verboseLog = true, manualSessionHandling = false, nativeErrorReporting = false;

    void ConfigureGameKeys(const std::string& platform, const std::string& gameKey,
                           const std::string& secretKey);
    void ConfigureBuild(const std::string& build) { build_ = build; }
    void Initialize();
    bool initialized() const { return initialized_; }
    bool hasKeys() const { return !gameKey_.empty() && !secretKey_.empty(); }

    void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                             const std::string& progression02);
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                             const std::string& progression02, int score);
    void AddDesignEvent(const std::string& eventId, double value);
    void AddDesignEvent(const std::string& eventId, double value, const std::string& fields);
    void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement);
    // The listener the service subscribes to the ads service's impression revenue.
    void OnImpressionRevenue(const std::string& format, const std::string& network, const std::string& unit,
                             double revenue);

    static std::string name(ProgressionStatus s);
    static std::string name(AdAction a);
    static std::string name(AdType t);

  private:
    void write(nlohmann::ordered_json&& fields);
    std::string platform_, gameKey_, secretKey_, build_;
    bool initialized_ = false;
    std::unique_ptr<LocalServiceLog> log_;
};

// The attribution service.
class LocalAttribution {
  public:
    struct Config {
        std::string appToken, environment = "sandbox";
        int logLevel = 3;
        bool preinstallTracking = false;
        bool sendInBackground = true;
        std::function<void(const std::string& network)> attributionChanged;
    };
    static constexpr const char* kAttributionKey = "AttributionNetwork";

    explicit LocalAttribution(std::string service = "attribution");
    // An installation is attributed once, on its first start: "Organic", as nothing here sends it.
    void Start(Config config);
    bool started() const { return started_; }
    void TrackEvent(const std::string& token);
    void TrackEvent(const std::string& token, double revenue, const std::string& currency);
    void TrackAdRevenue(const std::string& source, double amount, const std::string& currency,
                        const std::string& network, const std::string& unit, const std::string& placement);

    const LocalServiceLog& log() const { return log_; }

  private:
    LocalServiceLog log_;
    Config config_;
    bool started_ = false;
};

}  // namespace cs
