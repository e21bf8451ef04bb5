/*
 * Turns analytics and attribution calls into JSON records and passes them through LocalServiceLog
 * to AnalyticsLogWriter. Each service has its own gate: LocalCloudAnalytics records while
 * collection is enabled, GameStatsService after Initialize, LocalAttribution after Start. A call
 * that meets a closed gate is dropped, not queued for later. GameStatsService needs its keys and
 * build configured before Initialize, because the session_start record takes their values at that
 * moment.
 */
#include "services/LocalAnalyticsServices.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/Settings.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "services/AnalyticsDevice.h"
#include "services/AnalyticsLogWriter.h"

namespace cs {

namespace {
using ordered_json = nlohmann::ordered_json;

// An object with room for n members: built member by member, it allocates once for its table (an
// initialiser list would first build and then copy a list of pairs, on every event).
ordered_json object(size_t n) {
    ordered_json j = ordered_json::object();
    // Here `n` is only a capacity, not a limit. ordered_json keeps its members in a vector, which
    // is why it can reserve; a count that is too low costs another allocation but loses nothing.
    j.get_ref<ordered_json::object_t&>().reserve(n);
    return j;
}

// JSON has no NaN or infinity.
ordered_json number(double v) {
    // The member stays in the record with a null value instead of going missing: 0.5 is written as
    // 0.5, NaN as null.
    return std::isfinite(v) ? ordered_json(v) : ordered_json(nullptr);
}
}  // namespace

// Members are initialised in the order the class declares them, so logId_ must stay declared after
// service_ and dataDir_, which it reads. The user and session are fixed here: a later change of
// either does not reach this log.
LocalServiceLog::LocalServiceLog(std::string service)
    : service_(std::move(service)),
      dataDir_(Platform::dataPath()),
      head_(std::make_shared<const std::string>([] {
          // Invalid UTF-8 in an identifier is replaced; the default handler would throw out of the
          // constructor.
          const std::string o = ordered_json{{"user", AnalyticsDevice::advertisingIdentifier()},
                                             {"session", AnalyticsDevice::sessionId()}}
                                    .dump(-1, ' ', false, ordered_json::error_handler_t::replace);
          // Cuts off the outer braces so that the text can sit inside a larger object:
          // {"user":"a","session":"b"} becomes "user":"a","session":"b".
          return o.substr(1, o.size() - 2);
      }())),
      logId_(AnalyticsLogWriter::instance().logId(dataDir_, service_)) {}

// The time is read at the call, so "ts" tells when the event happened even if the line is written
// out later. `fields` is handed on by move and must not be used by the caller afterwards.
void LocalServiceLog::write(ordered_json&& fields) const {
    AnalyticsLogWriter::instance().append(logId_, AnalyticsDevice::unixSeconds(), head_, std::move(fields));
}

// ---------------------------------------------------------------------------------------------------------------

LocalCloudAnalytics::LocalCloudAnalytics(std::string service) : log_(std::move(service)) {}

// Calls `done` before returning, so whatever it uses must be ready beforehand, and it must not be
// empty, as calling an empty std::function throws.
void LocalCloudAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // What this backend depends on is a writable log folder, which is quick to check; answering at once
    // also means a level started in the very first frame is not lost.
    std::error_code ec;
    // A folder that already exists is no error. With `ec` passed, a file system failure is
    // reported there, without a filesystem_error being thrown, and turns into UnavailableOther
    // below.
    std::filesystem::create_directories(std::filesystem::path(log_.dataDir()) / "analytics", ec);
    const bool available = Settings::getBool("cloudAnalyticsAvailable", true) && !ec;
    done(available ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
}

// The short forms all end in the vector overload, so the collection switch is checked in one
// place. An event without parameters gets an empty "params" object.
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
    ordered_json params = object(parameters.size());
    // emplace does not overwrite: if two parameters share a name, the first one is kept and the
    // second is dropped.
    for (const auto& p : parameters) {
        if (const auto* s = std::get_if<std::string>(&p.value))
            params.emplace(p.name, *s);
        else
            params.emplace(p.name, number(std::get<double>(p.value)));
    }
    ordered_json f = object(2);
    f.emplace("event", name);
    f.emplace("params", std::move(params));
    log_.write(std::move(f));
}

// ---------------------------------------------------------------------------------------------------------------

void GameStatsService::ConfigureGameKeys(const std::string& platform, const std::string& gameKey,
                                         const std::string& secretKey) {
    platform_ = platform;
    gameKey_ = gameKey;
    secretKey_ = secretKey;
}

void GameStatsService::Initialize() {
    // A repeated call does nothing, so each object writes a single session_start. `service` is
    // read just once, below; renaming it later has no effect on the log.
    if (initialized_) return;
    log_ = std::make_unique<LocalServiceLog>(service);
    // Must be set before the session_start record, because write drops everything while it is
    // false.
    initialized_ = true;
    // The keys identify the game to the service; the secret never goes into a record.
    write({{"category", "session_start"}, {"platform", platform_}, {"build", build_}, {"gameKey", gameKey_}});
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

// The table must follow the order of the enum, which starts at 1: Show is 6, so i is 5 and n[5] is
// "Show". A value outside the enum, such as 0 with i at -1, gives "Undefined" and never reads past
// the table.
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

// The one gate for this service's records: the event methods below need no check of their own, and
// calls made before Initialize are lost.
void GameStatsService::write(ordered_json&& fields) {
    if (initialized_ && log_) log_->write(std::move(fields));
}

void GameStatsService::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                           const std::string& progression02) {
    ordered_json f = object(4);
    f.emplace("category", "progression");
    f.emplace("status", name(status));
    f.emplace("progression01", progression01);
    f.emplace("progression02", progression02);
    write(std::move(f));
}

// Differs from the form above in having a "score" member, so a reader can tell a score of 0 from
// no score. The reserved count should follow the number of members when one is added.
void GameStatsService::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                           const std::string& progression02, int score) {
    ordered_json f = object(5);
    f.emplace("category", "progression");
    f.emplace("status", name(status));
    f.emplace("progression01", progression01);
    f.emplace("progression02", progression02);
    f.emplace("score", score);
    write(std::move(f));
}

void GameStatsService::AddDesignEvent(const std::string& eventId, double value) {
    ordered_json f = object(3);
    f.emplace("category", "design");
    f.emplace("eventId", eventId);
    f.emplace("value", number(value));
    write(std::move(f));
}

// `fields` is stored as a JSON string, not merged: the text {"a":1} arrives escaped inside one
// member and has to be parsed a second time by a reader.
void GameStatsService::AddDesignEvent(const std::string& eventId, double value, const std::string& fields) {
    write({{"category", "design"}, {"eventId", eventId}, {"value", number(value)}, {"fields", fields}});
}

void GameStatsService::AddAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                  const std::string& placement) {
    write({{"category", "ads"},
           {"action", name(action)},
           {"type", name(type)},
           {"sdk", sdkName},
           {"placement", placement}});
}

// The currency is fixed, so `revenue` must already be in US dollars.
void GameStatsService::OnImpressionRevenue(const std::string& format, const std::string& network,
                                           const std::string& unit, double revenue) {
    write({{"category", "impression"},
           {"format", format},
           {"network", network},
           {"unit", unit},
           {"revenue", number(revenue)},
           {"currency", "USD"}});
}

// ---------------------------------------------------------------------------------------------------------------

LocalAttribution::LocalAttribution(std::string service) : log_(std::move(service)) {}

// Each call writes a "start" record, but the attribution happens only while the key is absent from
// PlayerPrefs; its presence decides, not its value. The app token is left out of the record.
void LocalAttribution::Start(Config config) {
    config_ = std::move(config);
    started_ = true;
    log_.write({{"event", "start"},
                {"environment", config_.environment},
                {"logLevel", config_.logLevel},
                {"preinstallTracking", config_.preinstallTracking},
                {"sendInBackground", config_.sendInBackground}});
    if (!PlayerPrefs::HasKey(kAttributionKey)) {
        PlayerPrefs::SetString(kAttributionKey, "Organic");
        // Saved before the listener is told, so the stored network is already there when it runs.
        // Later starts skip this block and do not call the listener.
        PlayerPrefs::Save();
        log_.write({{"event", "attribution"}, {"network", "Organic"}});
        if (config_.attributionChanged) config_.attributionChanged("Organic");
    }
}

// Events tracked before Start are dropped, here and in the two methods below.
void LocalAttribution::TrackEvent(const std::string& token) {
    if (started_) log_.write({{"event", "track"}, {"token", token}});
}

void LocalAttribution::TrackEvent(const std::string& token, double revenue, const std::string& currency) {
    if (started_)
        log_.write(
            {{"event", "track"}, {"token", token}, {"revenue", number(revenue)}, {"currency", currency}});
}

void LocalAttribution::TrackAdRevenue(const std::string& source, double amount, const std::string& currency,
                                      const std::string& network, const std::string& unit,
                                      const std::string& placement) {
    if (started_)
        log_.write({{"event", "ad_revenue"},
                    {"source", source},
                    {"amount", number(amount)},
                    {"currency", currency},
                    {"network", network},
                    {"unit", unit},
                    {"placement", placement}});
}

}  // namespace cs
