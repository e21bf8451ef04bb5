/*
 * Fills the remote ad and offer values and the cloud menu flag, and keeps both usable when nothing
 * can be fetched. For the ad values, Start loads what is stored, then a fetch parses its answer
 * and raises FetchCompleted, whose handler ApplyConfig writes fields and preferences and raises
 * OnConfigApplied. The cloud flag takes another path: Update starts one check, the HTTP worker
 * writes into a shared block of atomics, and a later Update copies the result into variableStatus.
 * Both components keep a single instance across scenes, and a duplicate destroys its own object in
 * Awake.
 */
#include "services/RemoteConfig.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "core/Settings.h"
#include "engine/json/JsonBounds.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Urls.h"
#include "services/HttpClient.h"
#include "services/RemoteDefaults.h"

namespace cs {
namespace {

// The thirteen remote values, in the order they are read and written. Each is a switch or a count.
struct Entry {
    const char* key;
    // Exactly one of the two pointers is set in each row; the loops test flag first and use count
    // otherwise.
    bool AdsRemoteConfigManager::*flag;  // a switch, or
    int AdsRemoteConfigManager::*count;  // a count
    int storedDefault;                   // first run, nothing stored
};
using M = AdsRemoteConfigManager;
// Each key names both the JSON field in the answer and the stored preference, so renaming one
// loses the value players already have stored.
const Entry kEntries[] = {
    {"BannerShow", &M::BannerShow, nullptr, 1},
    {"HideAllAds", &M::HideAllAds, nullptr, 0},
    {"Gameplay", &M::Gameplay, nullptr, 1},
    {"Native", &M::Native, nullptr, 1},
    {"RewardedInter", &M::RewardedInter, nullptr, 1},
    {"AdJump", nullptr, &M::AdJump, 1},
    {"CoinOfferOne", nullptr, &M::CoinOfferOne, 3},
    {"CoinOfferTwo", nullptr, &M::CoinOfferTwo, 5},
    {"CoinOfferThree", nullptr, &M::CoinOfferThree, 7},
    {"CashOfferOne", nullptr, &M::CashOfferOne, 3},
    {"CashOfferTwo", nullptr, &M::CashOfferTwo, 5},
    {"CashOfferThree", nullptr, &M::CashOfferThree, 7},
    {"currentGameVersion", nullptr, &M::currentGameVersion, 1},
};

// Also runs on the HTTP worker, hence gmtime_r, which fills the caller's struct instead of a
// shared static one. The text is 23 characters plus the terminator, so 32 bytes are enough.
std::string utcNow(long plusSeconds = 0) {
    const std::time_t t = std::time(nullptr) + plusSeconds;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

}  // namespace

bool RemoteConfigResponse::parse(const std::string& text, std::string* why) {
    auto j = parseJsonOrDiscarded<nlohmann::json>(text);
    if (!j.is_object()) {
        if (why) *why = j.is_discarded() ? "not valid JSON" : "not a JSON object";
        return false;
    }
    // Cleared only once the text has proved to be an object, so a failed parse leaves the earlier
    // values in place.
    bools_.clear();
    ints_.clear();
    for (auto& [k, v] : j.items()) {
        if (v.is_boolean()) {
            bools_[k] = v.get<bool>();
        } else if (v.is_number_integer() || v.is_number_unsigned()) {
            // An unsigned value too large for long long would turn negative in the cast, and
            // GetInt would then clamp it to -1000000. Capped at 2^40 first, it comes out as
            // 1000000.
            const long long n = v.is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                                             v.get<unsigned long long>(), 1ull << 40))
                                                       : v.get<long long>();
            ints_[k] = n;
            // Switches are stored as 1/0, and some consoles send them that way.
            if (n == 0 || n == 1) bools_[k] = n == 1;
        }
        // Anything else (text, fractions, tables) reads as missing.
    }
    return true;
}

bool RemoteConfigResponse::GetBool(const std::string& key, bool def) const {
    auto it = bools_.find(key);
    return it == bools_.end() ? def : it->second;
}

int RemoteConfigResponse::GetInt(const std::string& key, int def) const {
    auto it = ints_.find(key);
    if (it == ints_.end()) return def;
    return static_cast<int>(std::clamp<long long>(it->second, -1000000, 1000000));
}

void RemoteSettingsService::FetchConfigs(const Attributes&, const Attributes&) {
    const std::string url = Settings::getString("remoteSettingsUrl");
    if (url.empty() || !Platform::isNetworkReachable()) return;
    // The address is captured by value because the answer can arrive after this function has
    // returned. A failed fetch or parse raises no event, so subscribers keep what they have.
    HttpClient::shared().send(HttpRequest::get(url, kTimeoutMs), [url](const HttpResponse& r) {
        if (!r.ok()) {
            Debug::LogWarning("Remote settings: fetch from " + loggableUrl(url) + " failed (" +
                              (r.transferred() ? "HTTP " + std::to_string(r.status) : r.error) +
                              "); keeping the stored values");
            return;
        }
        RemoteConfigResponse response;
        std::string why;
        if (!response.parse(r.body, &why)) {
            Debug::LogWarning("Remote settings: the answer from " + loggableUrl(url) + " is " + why +
                              "; keeping the stored values");
            return;
        }
        FetchCompleted.Raise(response);
    });
}

void AdsRemoteConfigManager::Awake() {
    if (Instance && Instance.get() != this) {
        // Start tests this flag, so a duplicate neither reloads the values nor subscribes and
        // fetches a second time.
        duplicate_ = true;
        gameObject()->Destroy();
        return;
    }
    Instance = this;
    SceneManager::DontDestroyOnLoad(gameObject());
}

void AdsRemoteConfigManager::Start() {
    if (duplicate_) return;
    // Must come before the event below, whose listeners re-read these fields.
    LoadStored();
    // A controller built before this scene started (the first scene of a run) read the defaults.
    OnConfigApplied.Raise();
    InitilizeAndFetch();
}

void AdsRemoteConfigManager::OnDestroy() {
    // 0 means not subscribed, which is also the state of a duplicate, since its Start returns
    // early.
    if (subscription_) RemoteSettingsService::FetchCompleted.Unsubscribe(subscription_);
    subscription_ = 0;
}

void AdsRemoteConfigManager::InitilizeAndFetch() {
    // Subscribing comes before the fetch so that no answer can be missed. The token test keeps
    // repeated calls from adding a second handler, which would apply each answer twice.
    if (!subscription_)
        subscription_ = RemoteSettingsService::FetchCompleted.Subscribe(
            [self = Ref<AdsRemoteConfigManager>(this)](const RemoteConfigResponse& r) {
                if (self) self->ApplyConfig(r);
            });
    FetchConfiguration();
}

void AdsRemoteConfigManager::FetchConfiguration() {
    RemoteSettingsService::FetchConfigs({}, {});
}

void AdsRemoteConfigManager::LoadStored() {
    // Until a remote answer is stored, the shipped default answer stands in for it.
    const RemoteConfigResponse& shipped = RemoteDefaults::shipped().settings;
    for (const Entry& e : kEntries) {
        // Three layers decide a value: the stored preference, then the shipped answer, then the
        // table's default. With nothing stored and no shipped key, CoinOfferTwo becomes 5; a
        // shipped 4 would make it 4, and a stored 6 would beat both.
        const int firstRun = e.flag ? (shipped.GetBool(e.key, e.storedDefault != 0) ? 1 : 0)
                                    : shipped.GetInt(e.key, e.storedDefault);
        const int v = PlayerPrefs::GetInt(e.key, firstRun);
        if (e.flag)
            this->*e.flag = v != 0;
        else
            this->*e.count = v;
    }
}

// One match of the right type is enough: {"HideAllAds": 1} passes because 1 also reads as a
// switch, while {"AdJump": true} alone does not, since a boolean is never taken as a count.
bool AdsRemoteConfigManager::holdsKnownValue(const RemoteConfigResponse& r) {
    for (const Entry& e : kEntries)
        if (e.flag ? r.hasBool(e.key) : r.hasInt(e.key)) return true;
    return false;
}

void AdsRemoteConfigManager::ApplyConfig(const RemoteConfigResponse& r) {
    // An answer that is not a configuration at all (an error page in JSON, another service's
    // object) would switch every ad off for good below; it is not one to act on.
    if (!holdsKnownValue(r)) {
        Debug::LogWarning(
            "Remote settings: the answer holds none of the known keys with a value of its type; keeping the "
            "stored values");
        return;
    }
    // A key the answer lacks switches its feature off or sets its count to 0.
    for (const Entry& e : kEntries) {
        if (e.flag) {
            // The fallback here is false, not the table's default. An answer of {"BannerShow":
            // true} alone therefore turns Gameplay off and stores that 0, which LoadStored then
            // finds at the next start in place of the first-run 1.
            this->*e.flag = r.GetBool(e.key, false);
            PlayerPrefs::SetInt(e.key, this->*e.flag ? 1 : 0);
        } else {
            // A stored 0 is harmless to readers of the spacing and the offers: JumpValue turns it
            // into 1 and RewardedInAppOffer into the offer's fallback.
            this->*e.count = r.GetInt(e.key, 0);
            PlayerPrefs::SetInt(e.key, this->*e.count);
        }
    }
    PlayerPrefs::Save();
    Debug::Log("Remote settings applied: AdJump " + std::to_string(AdJump) + ", HideAllAds " +
               (HideAllAds ? "true" : "false"));
    // Raised last, when all fields and preferences hold the new values, so a listener never sees a
    // half-applied answer.
    OnConfigApplied.Raise();
}

// HideAllAds plays no part here; callers ask IsHideAd for that. A value outside the enum is
// allowed.
bool AdsRemoteConfigManager::CanShowInterstitialAd(PlaceholderName placementID) const {
    switch (placementID) {
        case PlaceholderName::Gameplay:
            return Gameplay;
        case PlaceholderName::Native:
            return Native;
    }
    return true;
}

namespace {
struct Offer {
    const char* id;
    int AdsRemoteConfigManager::*value;
    int fallback;
};
// The fallbacks repeat the storedDefault column of kEntries, so a change to one table belongs in
// the other too.
const Offer kOffers[] = {
    {"CoinOfferOne", &AdsRemoteConfigManager::CoinOfferOne, 3},
    {"CoinOfferTwo", &AdsRemoteConfigManager::CoinOfferTwo, 5},
    {"CoinOfferThree", &AdsRemoteConfigManager::CoinOfferThree, 7},
    {"CashOfferOne", &AdsRemoteConfigManager::CashOfferOne, 3},
    {"CashOfferTwo", &AdsRemoteConfigManager::CashOfferTwo, 5},
    {"CashOfferThree", &AdsRemoteConfigManager::CashOfferThree, 7},
};
}  // namespace

// A count of 0 or less means nothing usable was received: CoinOfferThree at 0 gives 7, at 2 gives
// 2.
int AdsRemoteConfigManager::RewardedInAppOffer(const std::string& offerID) const {
    for (const Offer& o : kOffers)
        if (offerID == o.id) return this->*o.value > 0 ? this->*o.value : o.fallback;
    return 1;
}

int AdsRemoteConfigManager::offerFallback(const std::string& offerID) {
    for (const Offer& o : kOffers)
        if (offerID == o.id) return o.fallback;
    return 1;
}

// --- CloudRemote ---------------------------------------------------------------------------

void CloudRemote::Awake() {
    if (instance && instance.get() != this) {
        duplicate_ = true;
        gameObject()->Destroy();
        return;
    }
    instance = this;
    SceneManager::DontDestroyOnLoad(gameObject());
    // The key has to be known before the shipped flag is looked up with it on the next statement.
    keyValue = Settings::getString("cloudRemoteKey", "ShowHexaMode");
    // The shipped default answer holds until a fetch brings the remote one.
    shared_->value = RemoteDefaults::shipped().cloudFlag(keyValue, false);
    checkAt_ = Time::unscaledTime + 0.1;
}

void CloudRemote::Update() {
    if (duplicate_) return;
    // A negative checkAt_ means no check is pending, and resetting it first makes the check run
    // once. The 1e-9 absorbs rounding when a frame lands exactly on the due time.
    if (checkAt_ >= 0 && Time::unscaledTime + 1e-9 >= checkAt_) {
        checkAt_ = -1;
        checkDependencies();
    }
    // The worker stores value before done, so once done reads true the value is final.
    if (!copied_ && shared_->done.load()) {
        copied_ = true;
        ShowData();
    }
}

// Both exits that skip the fetch set done, so settled() turns true and the shipped value is copied
// as the result.
void CloudRemote::checkDependencies() {
    const std::string url = Settings::getString("cloudRemoteUrl");
    dependencyStatus = !url.empty() && Platform::isNetworkReachable() ? CloudDependencyStatus::Available
                                                                      : CloudDependencyStatus::Unavailable;
    if (url.empty()) {
        // Not configured is the normal desktop case, not a fault: said once, plainly.
        Debug::Log(std::string("Cloud remote: no cloudRemoteUrl set; the shipped answer stands (") + keyValue +
                   (shared_->value ? " true)" : " false)"));
        shared_->done = true;
        return;
    }
    if (dependencyStatus != CloudDependencyStatus::Available) {
        Debug::LogError("Could not resolve all cloud remote dependencies: Unavailable (offline)");
        shared_->done = true;
        return;
    }
    Debug::Log("Cloud remote data initialisation called");
    FetchDataAsync();
}

void CloudRemote::FetchDataAsync() {
    Debug::Log("Fetching data called...");
    const std::string url = Settings::getString("cloudRemoteUrl");
    if (url.empty()) return;
    HttpRequest req = HttpRequest::get(url, RemoteSettingsService::kTimeoutMs);
    // The completion runs on the worker: it logs and sets the atomics, nothing else.
    req.completeOnWorker = true;
    // Captures the shared block and a copy of the key, never this, because the component may be
    // destroyed before the answer arrives.
    HttpClient::shared().send(req, [shared = shared_, key = keyValue](const HttpResponse& r) {
        if (r.ok()) {
            auto j = parseJsonOrDiscarded<nlohmann::json>(r.body);
            if (j.is_object()) {
                Debug::Log("Remote data loaded and ready (last fetch time " + utcNow() + ").");
                auto it = j.find(key);
                // A missing or non-boolean key gives false, even over a shipped true. Unlike the
                // ad switches, a 1 does not count as true here.
                shared->value = it != j.end() && it->is_boolean() && it->get<bool>();
                Debug::Log("REMOTE CONFIG INITIALIZED SUCCESSFULLY...");
                Debug::Log(std::string("Ads Remote Config Status : ") + (shared->value ? "True" : "False"));
                shared->done = true;
                return;
            }
        }
        // Throttling changes only the log line; no retry is scheduled. A negative wait means the
        // header gave no usable time.
        if (r.transferred() && r.status == 429) {
            const long wait = parseRetryAfter(r.header("retry-after"), static_cast<long>(std::time(nullptr)));
            Debug::Log("Fetch throttled until " +
                       (wait >= 0 ? utcNow(wait) : std::string("an unknown time")));
        } else {
            Debug::Log("Fetch failed for unknown reason");
        }
        // Reached with value untouched, so after a failure the shipped flag stands.
        shared->done = true;
    });
}

void CloudRemote::ShowData() {
    variableStatus = shared_->value.load();
}

}  // namespace cs
