/*
 * Keeps connection dates, session counts and rewarded-ad counts in PlayerPrefs and reports
 * retention, ad and revenue events to a LocalAttribution service, as far as consent allows.
 * Impressions may arrive before LMMMP raises Initialisation; Revenue holds them until Initialize
 * has the consent answer and either starts the service and replays them or deletes them. From then
 * on they go straight to track, with consent checked again each time. Tokens and rewarded-ad
 * milestones come from a JSON settings file.
 */
#include "services/LMAttribution.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "core/Settings.h"
#include "engine/Files.h"
#include "engine/json/JsonBounds.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Saturating.h"
#include "services/AnalyticsDevice.h"
#include "services/LMAnalytics.h"
#include "services/LMMMP.h"
#include "services/LMTrackingAutorization.h"
#include "services/RevenueEvents.h"

namespace cs {
namespace {
using Clock = std::chrono::system_clock;

// A missing key or a value of another type leaves out as it was, so the defaults survive a partly
// wrong file. For numbers only JSON integers count: 5 is taken, 5.0 is not.
template <class T>
void read(const nlohmann::json& j, const char* key, T& out) {
    if (!j.contains(key)) return;
    const auto& v = j[key];
    if constexpr (std::is_same_v<T, std::string>) {
        if (v.is_string()) out = v.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.is_boolean()) out = v.get<bool>();
    } else {
        if (v.is_number_integer()) out = v.get<T>();
    }
}

std::tm localDate(Clock::time_point t) {
    std::time_t tt = Clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

bool sameDay(Clock::time_point a, Clock::time_point b) {
    std::tm x = localDate(a), y = localDate(b);
    return x.tm_year == y.tm_year && x.tm_yday == y.tm_yday;
}

// Counts full 24-hour spans, not calendar dates: 47 hours give 1, and 23 hours across midnight
// give 0. The result is negative when the clock was set back by a day or more.
int wholeDaysBetween(Clock::time_point from, Clock::time_point to) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(to - from).count() / 24);
}
}  // namespace

LMAttributionSettings LMAttributionSettings::load() {
    LMAttributionSettings s;
    s.nbRV = {1, 5, 10, 20, 50};
    const std::string path = Resources::path("Lumaro/MMP/LMAttributionSettings.json");
    auto text = readTextFile(path);
    // Having no settings text is a normal case and uses the defaults without a warning; only text
    // that does not parse to an object is reported.
    if (!text) return s;
    auto j = parseJsonOrDiscarded<nlohmann::json>(*text);
    if (!j.is_object()) {
        Debug::LogWarning("LMAttributionSettings at " + path + " is not valid JSON; using defaults");
        return s;
    }
    read(j, "version", s.version);
    read(j, "AppToken", s.AppToken);
    read(j, "logLevel", s.logLevel);
    read(j, "environment", s.environment);
    read(j, "sendInBackground", s.sendInBackground);
    read(j, "InterEventToken", s.InterEventToken);
    read(j, "RewardedEventToken", s.RewardedEventToken);
    for (size_t i = 0; i < kRetentionDays.size(); ++i)
        read(j, ("Day" + std::to_string(kRetentionDays[i]) + "Token").c_str(), s.retentionTokens[i]);
    for (size_t i = 0; i < s.nbRV.size(); ++i) {
        // Slot 0 reads "nbRV1" and "nbRV1Token": the keys count from 1, the arrays from 0.
        const std::string n = "nbRV" + std::to_string(i + 1);
        read(j, n.c_str(), s.nbRV[i]);
        read(j, (n + "Token").c_str(), s.nbRVToken[i]);
    }
    return s;
}

std::string LMAttribution::ModuleName() const {
    return Settings::getString("attributionModuleName", "Attribution");
}

std::string LMAttribution::formatDate(Clock::time_point t) {
    std::tm tm = localDate(t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
    return buf;
}

std::optional<Clock::time_point> LMAttribution::parseDate(const std::string& text) {
    int mo, d, y, h, mi, s;
    char tail;
    // Exactly 6 conversions means all six numbers and nothing behind them; a further character
    // fills tail and makes it 7.
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &mo, &d, &y, &h, &mi, &s, &tail) != 6)
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 1970 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 ||
        s < 0)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime decide whether daylight saving applied, as formatDate writes
    // local time without saying which.
    tm.tm_isdst = -1;
    std::time_t tt = std::mktime(&tm);
    if (tt == -1) return std::nullopt;
    return Clock::from_time_t(tt);
}

void LMAttribution::InitializeCallbacks() {
    auto on = [this](auto& event, auto handler) {
        int id = event.Subscribe(std::move(handler));
        unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
    };
    on(LMMMP::Initialisation, [this] { Initialize(); });
    for (auto [event, label] : revenueEvents())
        on(*event, [this, format = std::string(label)](const std::string&, const LMadInfo& info) {
            Revenue(format, info);
        });
    _subscribed = true;
}

void LMAttribution::OnDestroy() {
    for (auto& u : unsubscribe_) u();
    unsubscribe_.clear();
}

void LMAttribution::Initialize() {
    if (initialized) {
        LogWarning("Already initialized");
        return;
    }
    // Set before the consent test, so a refusal lasts for this run: a second Initialize goes no
    // further, and Revenue stops holding impressions and, with no service_, drops them.
    initialized = true;
    if (!allowed()) {
        Log("No tracking consent: attribution stays off" +
            (held_.empty() ? std::string()
                           : "; " + std::to_string(held_.size()) + " held impression(s) deleted"));
        held_.clear();
        return;
    }
    Log("Initialization started");
    service_ = std::make_unique<LocalAttribution>(Settings::getString("attributionService", "attribution"));
    LocalAttribution::Config config;
    config.appToken = settings.AppToken;
    config.environment = settings.environment;
    config.logLevel = settings.logLevel;
    config.preinstallTracking = true;
    config.sendInBackground = settings.sendInBackground;
    Ref<LMAttribution> self = this;
    config.attributionChanged = [self](const std::string& network) {
        if (self) self->AttributionChanged(network);
    };
    service_->Start(std::move(config));
    // Needs the started service, because it may send a retention event.
    updateCounters();
    // Moved to a local list first, so held_ is already empty while the impressions are replayed.
    auto held = std::move(held_);
    held_.clear();
    for (auto& [format, info] : held) track(format, info);
}

bool LMAttribution::allowed() const {
    return LMTrackingAutorization::trackingConsent() == TrackingConsent::Granted;
}

void LMAttribution::updateCounters() {
    const Clock::time_point now = AnalyticsDevice::now();

    auto storedDate = [this](const char* key) -> std::optional<Clock::time_point> {
        if (!PlayerPrefs::HasKey(key)) return std::nullopt;
        auto t = parseDate(PlayerPrefs::GetString(key));
        if (!t) LogWarning(std::string("Stored \"") + key + "\" is not a date; counting from now");
        return t;
    };

    if (auto first = storedDate("dateFirstCo")) {
        daysSinceFirstConnection = wholeDaysBetween(*first, now);
        for (size_t i = 0; i < LMAttributionSettings::kRetentionDays.size(); ++i) {
            const int day = LMAttributionSettings::kRetentionDays[i];
            // A retention event goes out only on the exact day, and once, because its key is
            // stored before sending. If 7 is a listed day, a player first back after 8 days sends
            // nothing for it.
            if (daysSinceFirstConnection != day || PlayerPrefs::HasKey(retentionKey(day))) continue;
            PlayerPrefs::SetInt(retentionKey(day), day);
            service_->TrackEvent(settings.retentionTokens[i]);
        }
    } else {
        PlayerPrefs::SetInt("playtime", 0);
        PlayerPrefs::SetString("dateFirstCo", formatDate(now));
        daysSinceFirstConnection = 0;
    }

    // "Today" is judged against the previous connection, before it is overwritten with this one.
    const auto last = storedDate("dateLastCo");
    daysSinceLastConnection = last ? wholeDaysBetween(*last, now) : 0;
    PlayerPrefs::SetString("dateLastCo", formatDate(now));

    // Counts returns on the same local date: the day's first connection stores 0, the second 1,
    // the third 2. A new day or a missing last date starts again at 0.
    if (PlayerPrefs::HasKey("nbSession") && last && sameDay(*last, now)) {
        nbSessionToday = addSaturating(PlayerPrefs::GetInt("nbSession"), 1);
        PlayerPrefs::SetInt("nbSession", nbSessionToday);
    } else {
        PlayerPrefs::SetInt("nbSession", 0);
        nbSessionToday = 0;
    }

    if (!PlayerPrefs::HasKey("nbRV")) PlayerPrefs::SetInt("nbRV", 0);
    nbRV = PlayerPrefs::GetInt("nbRV");
    PlayerPrefs::SetInt("sessionLenght", 0);
    PlayerPrefs::Save();
}

void LMAttribution::AttributionChanged(const std::string& network) {
    Log("Attribution changed");
    LMAnalytics::NewDesignEvent("NetworkAttribution:" + network, 0.0f);
}

void LMAttribution::Revenue(const std::string& format, const LMadInfo& info) {
    // At most 200 impressions are held; once the list is full, further ones are dropped.
    if (!initialized) {
        // Consent is not known yet: the impression waits for the answer.
        if (held_.size() < 200) held_.emplace_back(format, info);
        return;
    }
    if (!service_ || !allowed()) return;
    track(format, info);
}

void LMAttribution::track(const std::string& format, const LMadInfo& info) {
    if (format == "INTER") {
        service_->TrackEvent(settings.InterEventToken, 0.0, "USD");
    } else if (format == "REWARDED") {
        nbRV = addSaturating(PlayerPrefs::GetInt("nbRV"), 1);
        PlayerPrefs::SetInt("nbRV", nbRV);
        PlayerPrefs::Save();
        service_->TrackEvent(settings.RewardedEventToken, 0.0, "USD");
        // With the default milestones the fifth rewarded ad sends the general token and then
        // nbRVToken[1]. Because of the break, a threshold listed twice sends only its first token.
        for (size_t i = 0; i < settings.nbRV.size(); ++i)
            if (nbRV == settings.nbRV[i]) {
                service_->TrackEvent(settings.nbRVToken[i]);
                break;
            }
    }
    // Runs for other formats too, which have no event of their own above. Those events carry 0.0;
    // the impression's actual revenue goes out only here.
    service_->TrackAdRevenue(Settings::getString("adRevenueSource", "house_ads"), info.Revenue, "USD",
                             info.NetworkName, info.AdUnitIdentifier, info.Placement);
}

}  // namespace cs
