/*
 * Carries interstitial, rewarded and banner requests from the hub through one ads service and back
 * to the callers' callbacks. Initialize builds and configures service_; InitializeAds then
 * subscribes to its events and starts the first loads, and does nothing if no service exists yet.
 * A show request stores its callback, arguments and placement in members, which the service's
 * later events read to report the outcome. A failed load sets a countdown that Update runs down to
 * the next attempt. Full-screen ads suspend the game when they open and release it when they are
 * hidden.
 */
#include "services/LMMax.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "core/Settings.h"
#include "engine/Files.h"
#include "engine/json/JsonBounds.h"
#include "engine/Platform.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "services/HouseAdService.h"
#include "services/LMAnalytics.h"
#include "services/LMTrackingAutorization.h"

namespace cs {
namespace {

// Null until the first Get or Override; a null pointer means the settings must be loaded.
std::unique_ptr<LMMaxSettings>& cachedSettings() {
    static std::unique_ptr<LMMaxSettings> s;
    return s;
}

LMMaxSettings loadSettings() {
    LMMaxSettings s;
    const std::string path = Resources::path("Lumaro/LMMaxSettings.json");
    auto text = readTextFile(path);
    // A missing file gives a null value and bad JSON a discarded one. Neither is an object, so
    // both take the error branch and leave the unit ids empty.
    auto j = text ? parseJsonOrDiscarded<nlohmann::json>(*text) : nlohmann::json();
    if (!j.is_object()) {
        Debug::LogError("LMMaxSettings missing or not valid JSON at " + path + "; ads have no ad units");
    } else {
        auto str = [&j](const char* k) {
            // contains comes first because operator[] on a non-const object would insert a null
            // under a missing key. A value that is not a string counts as missing.
            return j.contains(k) && j[k].is_string() ? j[k].get<std::string>() : "";
        };
        s.androidInterstitialAdUnitId = str("androidInterstitialAdUnitId");
        s.androidRewardedAdUnitId = str("androidRewardedAdUnitId");
        s.androidBannerAdUnitId = str("androidBannerAdUnitId");
        s.iosInterstitialAdUnitId = str("iosInterstitialAdUnitId");
        s.iosRewardedAdUnitId = str("iosRewardedAdUnitId");
        s.iosBannerAdUnitId = str("iosBannerAdUnitId");
    }
    s.sdkKey = Settings::getSecret("adSdkKey", "CURBSIDE_AD_SDK_KEY");
    return s;
}

}  // namespace

// The reference stays valid until Override or Reload, which destroy the cached object behind it.
const LMMaxSettings& LMMaxSettings::Get() {
    auto& c = cachedSettings();
    if (!c) c = std::make_unique<LMMaxSettings>(loadSettings());
    return *c;
}
void LMMaxSettings::Override(const LMMaxSettings& s) {
    cachedSettings() = std::make_unique<LMMaxSettings>(s);
}
void LMMaxSettings::Reload() {
    cachedSettings().reset();
}

bool LMMaxSettings::isWellFormedKey(const std::string& key) {
    if (key.size() != 86) return false;
    // std::isalnum is undefined for negative values other than EOF, so the bytes are read as
    // unsigned.
    for (unsigned char c : key)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

std::string LMMaxSettings::masked(const std::string& key) {
    // Only the length: even a few characters of a key narrow it down for whoever reads the log.
    if (key.empty()) return "(none)";
    // A key of 86 characters comes out as "(86 characters)".
    std::string out = "(";
    out += std::to_string(key.size());
    out += " characters)";
    return out;
}

std::string LMMax::ModuleName() const {
    return Settings::getString("adNetworkModuleName", "HouseAds");
}
std::string LMMax::serviceName() const {
    return Settings::getString("adServiceName", "house");
}

void LMMax::callAll(std::vector<LMAdCallback>& list, const std::string& status, const std::string& s, int i) {
    // Cleared before the calls: a callback may ask for the next ad at once.
    std::vector<LMAdCallback> calls;
    // The swap takes the waiting callbacks out of the list, so a second event for the same ad
    // finds it empty and answers nobody twice.
    calls.swap(list);
    for (auto& cb : calls)
        if (cb) cb(status, s, i);
}

void LMMax::adEvent(const std::string& action, const std::string& type, const std::string& sdk,
                    const std::string& placement) {
    OnAdEvent.Raise(action, type, sdk, placement);
}

void LMMax::InitializeCallbacks() {
    auto on = [this](auto& event, auto handler) {
        int id = event.Subscribe(std::move(handler));
        // The events are static, so the captured reference is still valid when OnDestroy runs the
        // list.
        unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
    };
    on(LMMediation::Initialisation, [this] { Initialize(); });
    // Switched off in the settings: personalised ads stop with the next request, not the next start.
    on(LMTrackingAutorization::OnPrivacyChanged, [this] {
        // Before Initialize there is no service to tell; Initialize reads the current answer
        // itself.
        if (service_) service_->SetHasUserConsent(LMTrackingAutorization::personalisedAdsAllowed());
    });
    // This hub slot holds one handler and gives no id, so it is undone by emptying it rather than
    // through the helper above.
    LMMediation::SubscribeInitializeAds([this] { InitializeAds(); });
    unsubscribe_.push_back([] { LMMediation::UnsubscribeInitializeAds(); });
    on(LMMediation::ShowBan, [this] { ShowBannerAd(); });
    on(LMMediation::HideBan, [this] { HideBannerAd(); });
    on(LMMediation::ShowInter, [this](LMAdCallback cb, std::string p, std::string s, int i) {
        ShowInterstitial(std::move(cb), p, s, i);
    });
    on(LMMediation::ShowRV, [this](LMAdCallback cb, std::string p, std::string s, int i) {
        ShowRewarded(std::move(cb), p, s, i);
    });
}

void LMMax::OnDestroy() {
    for (auto& u : unsubscribe_) u();
    unsubscribe_.clear();
}

void LMMax::Initialize() {
    Log("Initialize started");
    const LMMaxSettings& st = LMMaxSettings::Get();
    // A desktop build runs the Android units: the build has the two phone systems' ids only.
    interstitialAdUnitId = st.androidInterstitialAdUnitId;
    rewardedAdUnitId = st.androidRewardedAdUnitId;
    bannerAdUnitId = st.androidBannerAdUnitId;
    // An unset serviceFactory falls back to house ads. The assignment destroys any earlier
    // service.
    service_ =
        serviceFactory ? serviceFactory() : std::make_unique<HouseAdService>(HouseAdSettings::fromSettings());
    // Consent and the two flags below go in before InitializeSdk, so the service starts with them.
    service_->SetHasUserConsent(LMTrackingAutorization::personalisedAdsAllowed());
    service_->SetIsAgeRestrictedUser(false);
    service_->SetDoNotSell(false);
    // An ill-formed key brings a warning but is still passed on; an empty one is passed on without
    // a warning.
    if (!st.sdkKey.empty() && !LMMaxSettings::isWellFormedKey(st.sdkKey))
        LogWarning("SDK key " + LMMaxSettings::masked(st.sdkKey) + " is not 86 letters, digits, '-' or '_'");
    service_->SetSdkKey(st.sdkKey);
    // Subscribed ahead of InitializeSdk, so an answer given inside that call is still heard.
    service_->OnSdkInitializedEvent.Subscribe([](bool consentDialogApplies) {
        // The settings' switch says nothing about the GDPR answer; it must not overwrite it.
        if (!LMTrackingAutorization::isTrackingOptedOut())
            LMTrackingAutorization::isGDPRCompliant = consentDialogApplies;
    });
    service_->SetUserId(Platform::deviceUniqueIdentifier());
    service_->InitializeSdk();
    Log("Initializing LumaroAds");
}

// Attaches the handlers to service_, which this object owns, so they get no entry in unsubscribe_.
void LMMax::subscribeService() {
    AdService& s = *service_;
    // Interstitials.
    s.OnInterstitialLoadedEvent.Subscribe([this](std::string, LMadInfo) {
        _interstitialRetryAttempt = 0;
        _isInterLoaded = true;
    });
    s.OnInterstitialLoadFailedEvent.Subscribe([this](std::string, AdError) {
        ++_interstitialRetryAttempt;
        // The counter is raised first, so failures in a row wait 2, 4, then 8 s. A successful load
        // sets it back to 0, and the next failure waits 2 s again.
        interRetry_ = std::pow(2.0f, static_cast<float>(_interstitialRetryAttempt));
        adEvent("FailedShow", "Interstitial", serviceName(), _interstitalPlacementName);
        // A load can fail with no request waiting; the list is then empty and nothing is called.
        callAll(_interstitialCallback, "fail", _interstitialCallbackArgString, _interstitialCallbackArgInt);
    });
    // Interstitial callers get "success" as soon as the ad opens. fullScreenAdOpened runs first,
    // so the save is attempted before their callbacks can change anything.
    s.OnInterstitialDisplayedEvent.Subscribe([this](std::string, LMadInfo info) {
        fullScreenAdOpened();
        ++AdStats::get().interstitialsShown;
        adEvent("Show", "Interstitial", info.NetworkName, _interstitalPlacementName);
        callAll(_interstitialCallback, "success", _interstitialCallbackArgString,
                _interstitialCallbackArgInt);
        _timeSinceLastAd = 0.0f;
    });
    // The replacement is requested first, so the next load is already under way when the callers
    // hear "fail".
    s.OnInterstitialAdFailedToDisplayEvent.Subscribe([this](std::string, AdError, LMadInfo info) {
        LoadInterstitial();
        adEvent("FailedShow", "Interstitial", info.NetworkName, _interstitalPlacementName);
        callAll(_interstitialCallback, "fail", _interstitialCallbackArgString, _interstitialCallbackArgInt);
    });
    // Releases the game that fullScreenAdOpened suspended, then requests the next ad so that one
    // is kept in stock.
    s.OnInterstitialHiddenEvent.Subscribe([this](std::string, LMadInfo) {
        Time::suspended = false;
        LoadInterstitial();
        LMAnalytics::NewDesignEvent("Interstitial:Dismissed", 0);
    });
    // Rewarded.
    s.OnRewardedAdLoadedEvent.Subscribe([this](std::string, LMadInfo info) {
        _rewardedRetryAttempt = 0;
        _isRewardedLoaded = true;
        adEvent("Loaded", "RewardedVideo", info.NetworkName, _rewardedPlacementName);
    });
    s.OnRewardedAdLoadFailedEvent.Subscribe([this](std::string, AdError) {
        ++_rewardedRetryAttempt;
        rewardedRetry_ = std::pow(2.0f, static_cast<float>(_rewardedRetryAttempt));
        adEvent("FailedShow", "RewardedVideo", serviceName(), _rewardedPlacementName);
        callAll(_rewardedCallback, "fail", _rewardedCallbackArgString, _rewardedCallbackArgInt);
    });
    s.OnRewardedAdFailedToDisplayEvent.Subscribe([this](std::string, AdError, LMadInfo info) {
        LoadRewardedAd();
        adEvent("FailedShow", "RewardedVideo", info.NetworkName, _rewardedPlacementName);
        callAll(_rewardedCallback, "fail", _rewardedCallbackArgString, _rewardedCallbackArgInt);
    });
    // No callback is called here: opening a rewarded ad earns nothing yet, and the reward or
    // hidden event settles the request.
    s.OnRewardedAdDisplayedEvent.Subscribe([this](std::string, LMadInfo info) {
        fullScreenAdOpened();
        ++AdStats::get().rewardedShown;
        adEvent("Show", "RewardedVideo", info.NetworkName, _rewardedPlacementName);
    });
    s.OnRewardedAdClickedEvent.Subscribe([this](std::string, LMadInfo info) {
        adEvent("Clicked", "RewardedVideo", info.NetworkName, _rewardedPlacementName);
    });
    s.OnRewardedAdHiddenEvent.Subscribe([this](std::string, LMadInfo) {
        Time::suspended = false;
        LoadRewardedAd();
        // When the reward came first, its "success" has already emptied the list and this "fail"
        // reaches nobody. Closed without a reward, the ad ends the request here.
        callAll(_rewardedCallback, "fail", _rewardedCallbackArgString, _rewardedCallbackArgInt);
        _timeSinceLastAd = 0.0f;
    });
    s.OnRewardedAdReceivedRewardEvent.Subscribe([this](std::string, LMadInfo info) {
        adEvent("RewardReceived", "RewardedVideo", info.NetworkName, _rewardedPlacementName);
        callAll(_rewardedCallback, "success", _rewardedCallbackArgString, _rewardedCallbackArgInt);
        // Hiding resets the timer too, so when the hide follows the reward, the count runs from
        // the close.
        _timeSinceLastAd = 0.0f;
    });
    // Banner.
    s.OnBannerAdLoadedEvent.Subscribe([this](std::string, LMadInfo info) {
        _isBannerLoaded = true;
        adEvent("Loaded", "Banner", info.NetworkName, "default");
        // A load gives one "Show" at most. If the banner was asked for but is not up, this line is
        // skipped and ShowBannerAd sends the event; if it is already up, this line sends it and
        // ShowBannerAd returns at once.
        if (_isBannerShowing) adEvent("Show", "Banner", info.NetworkName, "default");
        if (_showBannerAsked) ShowBannerAd();
    });
    s.OnBannerAdLoadFailedEvent.Subscribe(
        [this](std::string, AdError) { adEvent("FailedShow", "Banner", serviceName(), "default"); });
    s.OnBannerAdClickedEvent.Subscribe(
        [this](std::string, LMadInfo info) { adEvent("Clicked", "Banner", info.NetworkName, "default"); });
    s.OnBannerAdExpandedEvent.Subscribe(
        [this](std::string, LMadInfo info) { adEvent("Undefined", "Banner", info.NetworkName, "default"); });
    // Impression revenue, republished with the format label.
    auto revenue = [](AdService::UnitEvent& from, LMMediation::RevenueEvent& to, const char* fmt) {
        from.Subscribe([&to, fmt](std::string, LMadInfo info) {
            // Raise takes its arguments by value, so the check avoids copying the ad information
            // when nobody listens.
            if (to.hasSubscribers()) to.Raise(fmt, info);
        });
    };
    revenue(s.OnInterstitialAdRevenuePaidEvent, LMMediation::OnInterAdRevenuePaidEvent, "INTER");
    revenue(s.OnBannerAdRevenuePaidEvent, LMMediation::OnBannerAdRevenuePaidEvent, "BANNER");
    revenue(s.OnRewardedAdRevenuePaidEvent, LMMediation::OnRewardedAdRevenuePaidEvent, "REWARDED");
    revenue(s.OnCrossPromoAdRevenuePaidEvent, LMMediation::OnCrosspromoAdRevenuePaidEvent, "XPROMO");
    revenue(s.OnMRecAdRevenuePaidEvent, LMMediation::OnMrecAdRevenuePaidEvent, "MREC");
    revenue(s.OnRewardedInterstitialAdRevenuePaidEvent, LMMediation::OnRvInterAdRevenuePaidEvent,
            "REWARDED_INTER");
}

void LMMax::InitializeAds() {
    Log("Initialize Ads");
    if (!service_) return;
    // The handlers go on before the first load, so a result delivered inside the load call is not
    // lost.
    subscribeService();
    // Each format has its own try, so an exception from one still lets the others start.
    try {
        LoadInterstitial();
    } catch (const std::exception&) {
        Log("Failed Load Interstitials : Please Check Ad Unit");
    }
    try {
        LoadRewardedAd();
    } catch (const std::exception&) {
        Log("Failed Load Rewarded : Please Check Ad Unit");
    }
    try {
        service_->CreateBanner(bannerAdUnitId, BannerPosition::BottomCenter);
        service_->SetBannerBackgroundColor(bannerAdUnitId, 0x000000);
    } catch (const std::exception&) {
        Log("Failed Create Banner : Please Check Ad Unit");
    }
}

void LMMax::LoadInterstitial() {
    _isInterLoaded = false;
    // Cancels the countdown before the request, so that a failure reported inside the load call
    // can set a new one without it being wiped here.
    interRetry_ = -1.0f;
    if (service_) service_->LoadInterstitial(interstitialAdUnitId);
}

void LMMax::LoadRewardedAd() {
    _isRewardedLoaded = false;
    rewardedRetry_ = -1.0f;
    if (service_) service_->LoadRewardedAd(rewardedAdUnitId);
}

// The service is asked each time: its answer, not _isInterLoaded, decides whether a show is
// attempted.
bool LMMax::IsInterstitialReady() const {
    return service_ && service_->IsInterstitialReady(interstitialAdUnitId);
}
bool LMMax::IsRewardedAdReady() const {
    return service_ && service_->IsRewardedAdReady(rewardedAdUnitId);
}

// Drops both loaded flags and any scheduled retries and requests anew. A banner that has not
// loaded yet is just marked as wanted.
void LMMax::LoadAds() {
    ShowBannerAd();
    LoadRewardedAd();
    LoadInterstitial();
}

void LMMax::ShowInterstitial(LMAdCallback callback, const std::string& interstitalPlacementName,
                             const std::string& callbackArgsString, int callbackArgsInt) {
    Log("Show Interstitial Ad");
    // Stored before the service is called, so an event raised inside ShowInterstitial finds the
    // callback and its arguments.
    _interstitialCallback.push_back(callback);
    _interstitialCallbackArgString = callbackArgsString;
    _interstitalPlacementName = interstitalPlacementName;
    _interstitialCallbackArgInt = callbackArgsInt;
    try {
        if (IsInterstitialReady()) {
            service_->ShowInterstitial(interstitialAdUnitId);
        } else {
            // With no ad ready no event will follow, so the callback is taken off the list and
            // answered directly. Clearing first keeps a request made inside the callback.
            _interstitialCallback.clear();
            if (callback) callback("fail", callbackArgsString, callbackArgsInt);
        }
    } catch (const std::exception& e) {
        if (callback) callback("fail", callbackArgsString, callbackArgsInt);
        LMAnalytics::NewDesignEvent("Error:UserQuitBeforeEndingAd", 0);
        LogError(e.what());
        // The exception goes on through the hub's Raise to whoever asked, after the callback has
        // heard "fail".
        throw;
    }
}

void LMMax::ShowRewarded(LMAdCallback callback, const std::string& rewardedPlacementName,
                         const std::string& callbackArgsString, int callbackArgsInt) {
    Log("Show Rewarded Ad");
    _rewardedCallback.push_back(callback);
    _rewardedCallbackArgString = callbackArgsString;
    _rewardedPlacementName = rewardedPlacementName;
    _rewardedCallbackArgInt = callbackArgsInt;
    try {
        if (IsRewardedAdReady()) {
            service_->ShowRewardedAd(rewardedAdUnitId);
            // With the argument "Coins" the event is named "RewardedCoins:succeeded".
            LMAnalytics::NewDesignEvent("Rewarded" + callbackArgsString + ":succeeded", 0);
            // "succeeded" means that the show call returned, not that a reward was earned; that is
            // reported separately as "success" through the stored callback.
            if (callback) callback("succeeded", callbackArgsString, callbackArgsInt);
        } else {
            if (callback) callback("fail", callbackArgsString, callbackArgsInt);
            LMAnalytics::NewDesignEvent("RewardedNoAd" + callbackArgsString + ":NoAdReady", 0);
            _rewardedCallback.clear();
        }
    } catch (const std::exception& e) {
        if (callback) callback("fail", callbackArgsString, callbackArgsInt);
        LMAnalytics::NewDesignEvent("RewardedError" + callbackArgsString + ":UserQuitBeforeEndingAd", 0);
        LogError(e.what());
        throw;
    }
}

void LMMax::ShowBannerAd() {
    Log("Show Banner Ad");
    if (_isBannerShowing) return;
    // Remembers the wish while no banner is loaded; the loaded event then calls this method again.
    _showBannerAsked = true;
    if (_isBannerLoaded && service_) {
        service_->ShowBanner(bannerAdUnitId);
        _isBannerShowing = true;
        AdStats::get().bannerShown = true;
        adEvent("Show", "Banner", serviceName(), "default");
    }
}

void LMMax::HideBannerAd() {
    Log("Hide Banner Ad");
    if (!_isBannerLoaded || !service_) return;
    service_->HideBanner(bannerAdUnitId);
    // Without this, the next banner load would bring the hidden banner back.
    _showBannerAsked = false;
    _isBannerShowing = false;
}

// A full-screen ad takes the screen the way it takes the app away on a phone: the game stands
// still under it in every mode, and what the player has earned is written now, not when a timed
// save would have come due under the card.
void LMMax::fullScreenAdOpened() {
    Time::suspended = true;
    // Without a SaveData instance there is no progress to write.
    if (SaveData::Instance) GSF_SaveLoad::SaveProgress();
}

void LMMax::Update() {
    // Stays at -1 until the first ad sets it to 0, so a negative value means that no ad has been
    // seen yet.
    if (_timeSinceLastAd >= 0.0f) _timeSinceLastAd += Time::deltaTime;
    if (!service_) return;
    // Retries wait real time: a paused game (time scale 0) still gets its next ad.
    const float dt = Time::unscaledDeltaTime;
    // At 0.5 s a frame, a 2 s delay loads on the fourth frame. The small tolerance absorbs
    // rounding from the repeated subtraction, and the load sets the countdown back to -1, so it
    // fires once.
    if (interRetry_ >= 0.0f && (interRetry_ -= dt) <= 1e-4f) LoadInterstitial();
    if (rewardedRetry_ >= 0.0f && (rewardedRetry_ -= dt) <= 1e-4f) LoadRewardedAd();
    // Ticked after the retries, so a load requested this frame already gets this frame's time.
    service_->Tick(dt);
}

}  // namespace cs
