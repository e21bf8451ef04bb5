#include "services/LocalAnalyticsServices.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/Settings.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "services/AnalyticsDevice.h"
#include "services/AnalyticsLogWriter.h"

namespace cs {

std::string jsonQuote(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

namespace {
std::string number(double v) {
    if (!std::isfinite(v)) return "null";  // JSON has no NaN or infinity
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back as v
    return std::string(buf, r.ptr);
}
}  // namespace

LocalServiceLog::LocalServiceLog(std::string service)
    : service_(std::move(service)),
      dataDir_(Platform::dataPath()),
      user_(jsonQuote(AnalyticsDevice::advertisingIdentifier())),
      session_(jsonQuote(AnalyticsDevice::sessionId())),
      logId_(AnalyticsLogWriter::instance().logId(dataDir_, service_)) {}

void LocalServiceLog::write(std::string fields) const {
    std::string line;
    line.reserve(fields.size() + user_.size() + session_.size() + 48);
    line += "{\"ts\":";
    line += std::to_string(AnalyticsDevice::unixSeconds());
    line += ",\"user\":";
    line += user_;
    line += ",\"session\":";
    line += session_;
    line += ',';
    line += fields;
    line += '}';
    AnalyticsLogWriter::instance().append(logId_, std::move(line));
}

// ---------------------------------------------------------------------------------------------------------------

LocalCloudAnalytics::LocalCloudAnalytics(std::string service) : log_(std::move(service)) {}

void LocalCloudAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // What this backend depends on is a writable log folder, which is quick to check; answering at once
    // also means a level started in the very first frame is not lost.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(log_.dataDir()) / "analytics", ec);
    const bool available = Settings::getBool("cloudAnalyticsAvailable", true) && !ec;
    done(available ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
}

void LocalCloudAnalytics::LogEvent(const std::string& name) {
    LogEvent(name, std::vector<AnalyticsParameter>{});
}

void LocalCloudAnalytics::LogEvent(const std::string& name, const std::string& parameter,
                                   const std::string& value) {
    LogEvent(name, std::vector<AnalyticsParameter>{{parameter, value}});
}

void LocalCloudAnalytics::LogEvent(const std::string& name, const std::string& parameter, double value) {
    LogEvent(name, std::vector<AnalyticsParameter>{{parameter, value}});
}

void LocalCloudAnalytics::LogEvent(const std::string& name,
                                   const std::vector<AnalyticsParameter>& parameters) {
    if (!collecting_) return;
    std::string params;
    for (const auto& p : parameters) {
        if (!params.empty()) params += ',';
        params += jsonQuote(p.name) + ":";
        if (const auto* s = std::get_if<std::string>(&p.value))
            params += jsonQuote(*s);
        else
            params += number(std::get<double>(p.value));
    }
    log_.write("\"event\":" + jsonQuote(name) + ",\"params\":{" + params + "}");
}

// ---------------------------------------------------------------------------------------------------------------

void GameStatsService::ConfigureGameKeys(const std::string& platform, const std::string& gameKey,
                                         const std::string& secretKey) {
    platform_ = platform;
    gameKey_ = gameKey;
    secretKey_ = secretKey;
}

void GameStatsService::Initialize() {
    if (initialized_) return;
    log_ = std::make_unique<LocalServiceLog>(service);
    initialized_ = true;
    // The keys identify the game to the service; the secret never goes into a record.
    write("\"category\":\"session_start\",\"platform\":" + jsonQuote(platform_) +
          ",\"build\":" + jsonQuote(build_) + ",\"gameKey\":" + jsonQuote(gameKey_));
}

std::string GameStatsService::name(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "Undefined";
}

std::string GameStatsService::name(AdAction a) {
    static const char* n[] = {"Clicked",        "FailedShow", "Loaded",   "Request",
                              "RewardReceived", "Show",       "Undefined"};
    int i = static_cast<int>(a) - 1;
    return i >= 0 && i < 7 ? n[i] : "Undefined";
}

std::string GameStatsService::name(AdType t) {
    static const char* n[] = {"Banner",        "Interstitial", "OfferWall", "Playable",
                              "RewardedVideo", "Video",        "Undefined"};
    int i = static_cast<int>(t) - 1;
    return i >= 0 && i < 7 ? n[i] : "Undefined";
}

void GameStatsService::write(std::string fields) {
    if (initialized_ && log_) log_->write(std::move(fields));
}

void GameStatsService::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                           const std::string& progression02) {
    write("\"category\":\"progression\",\"status\":\"" + name(status) + "\",\"progression01\":" +
          jsonQuote(progression01) + ",\"progression02\":" + jsonQuote(progression02));
}

void GameStatsService::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                           const std::string& progression02, int score) {
    write("\"category\":\"progression\",\"status\":\"" + name(status) +
          "\",\"progression01\":" + jsonQuote(progression01) +
          ",\"progression02\":" + jsonQuote(progression02) + ",\"score\":" + std::to_string(score));
}

void GameStatsService::AddDesignEvent(const std::string& eventId, double value) {
    write("\"category\":\"design\",\"eventId\":" + jsonQuote(eventId) + ",\"value\":" + number(value));
}

void GameStatsService::AddDesignEvent(const std::string& eventId, double value, const std::string& fields) {
    write("\"category\":\"design\",\"eventId\":" + jsonQuote(eventId) + ",\"value\":" + number(value) +
          ",\"fields\":" + jsonQuote(fields));
}

void GameStatsService::AddAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                  const std::string& placement) {
    write("\"category\":\"ads\",\"action\":\"" + name(action) + "\",\"type\":\"" + name(type) +
          "\",\"sdk\":" + jsonQuote(sdkName) + ",\"placement\":" + jsonQuote(placement));
}

void GameStatsService::OnImpressionRevenue(const std::string& format, const std::string& network,
                                           const std::string& unit, double revenue) {
    write("\"category\":\"impression\",\"format\":" + jsonQuote(format) +
          ",\"network\":" + jsonQuote(network) + ",\"unit\":" + jsonQuote(unit) +
          ",\"revenue\":" + number(revenue) + ",\"currency\":\"USD\"");
}

// ---------------------------------------------------------------------------------------------------------------

LocalAttribution::LocalAttribution(std::string service) : log_(std::move(service)) {}

void LocalAttribution::Start(Config config) {
    config_ = std::move(config);
    started_ = true;
    log_.write("\"event\":\"start\",\"environment\":" + jsonQuote(config_.environment) +
               ",\"logLevel\":" + std::to_string(config_.logLevel) +
               ",\"preinstallTracking\":" + (config_.preinstallTracking ? "true" : "false") +
               ",\"sendInBackground\":" + (config_.sendInBackground ? "true" : "false"));
    if (!PlayerPrefs::HasKey(kAttributionKey)) {
        PlayerPrefs::SetString(kAttributionKey, "Organic");
        PlayerPrefs::Save();
        log_.write("\"event\":\"attribution\",\"network\":\"Organic\"");
        if (config_.attributionChanged) config_.attributionChanged("Organic");
    }
}

void LocalAttribution::TrackEvent(const std::string& token) {
    if (started_) log_.write("\"event\":\"track\",\"token\":" + jsonQuote(token));
}

void LocalAttribution::TrackEvent(const std::string& token, double revenue, const std::string& currency) {
    if (started_)
        log_.write("\"event\":\"track\",\"token\":" + jsonQuote(token) + ",\"revenue\":" + number(revenue) +
                   ",\"currency\":" + jsonQuote(currency));
}

void LocalAttribution::TrackAdRevenue(const std::string& source, double amount, const std::string& currency,
                                      const std::string& network, const std::string& unit,
                                      const std::string& placement) {
    if (started_)
        log_.write("\"event\":\"ad_revenue\",\"source\":" + jsonQuote(source) +
                   ",\"amount\":" + number(amount) + ",\"currency\":" + jsonQuote(currency) +
                   ",\"network\":" + jsonQuote(network) + ",\"unit\":" + jsonQuote(unit) +
                   ",\"placement\":" + jsonQuote(placement));
}

}  // namespace cs
