/*
 * Plays out the whole life of an ad without a network. A load starts a countdown on a unit, Tick
 * runs it down, and finishLoad draws from the seeded stream whether it fills. A show moves a
 * loaded unit into the one shared card, which Tick ages and, for rewarded clips, pays; close ends
 * it. Outcomes reach the game as events raised from inside these calls, so state is settled before
 * most of them. Time passes only through Tick, and loads, banner and card all wait on it.
 */
#include "services/HouseAdService.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/Settings.h"
#include "engine/json/JsonBounds.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "services/AdSafeArea.h"

namespace cs {
namespace {

// The cases follow the declaration order of Format, so reordering that enum relabels ads. The
// strings are also the keys infoFor looks up in the revenue table.
const char* label(int f) {
    switch (f) {
        case 0:
            return "INTER";
        case 1:
            return "REWARDED";
        default:
            return "BANNER";
    }
}

}  // namespace

// Starts from the struct's defaults and overwrites a field only with a value that passes its
// check, so one bad setting leaves the others in force.
HouseAdSettings HouseAdSettings::fromSettings() {
    HouseAdSettings s;
    const std::string backend = Settings::getString("adBackend", "house");
    if (backend == "none") {
        s.fills = false;
    } else if (backend != "house") {
        Debug::LogWarning("Setting adBackend \"" + backend +
                          "\" is unknown (\"house\" or \"none\"); using \"house\"");
    }
    const float rate = Settings::getFloat("adFillRate", s.fillRate);
    // The finite test also turns away NaN and infinities.
    if (std::isfinite(rate) && rate >= 0.0f && rate <= 1.0f)
        s.fillRate = rate;
    else
        Debug::LogWarning("Setting adFillRate must lie within 0..1; using 1");
    const int latency = Settings::getInt("adLatencyMs", s.latencyMs);
    if (latency >= 0 && latency <= 60000)
        s.latencyMs = latency;
    else
        Debug::LogWarning("Setting adLatencyMs must lie within 0..60000; using 800");
    // Clamped before the cast, since a negative seed would wrap to a huge unsigned one: -5 becomes
    // 0.
    s.seed = static_cast<uint64_t>(std::max(0, Settings::getInt("adSeed", 1)));
    const std::string table = Settings::getJsonText("adRevenue");
    if (!table.empty()) {
        auto j = parseJsonOrDiscarded<nlohmann::json>(table);
        if (j.is_object()) {
            // Merges into the default table instead of replacing it. With {"INTER": 0.01, "FOO":
            // 1}, INTER changes, FOO is skipped as an unknown label, and the remaining formats
            // keep their defaults. Negative or non-number values are skipped without a log line.
            for (auto& [k, v] : j.items())
                if (v.is_number() && v.get<double>() >= 0 && s.revenue.count(k))
                    s.revenue[k] = v.get<double>();
        } else {
            Debug::LogWarning("Setting adRevenue is not a JSON object; using the default revenue table");
        }
    }
    return s;
}

// The seed is read from settings_, as the parameter has been moved from by then; this needs
// settings_ declared before rng_.
HouseAdService::HouseAdService(HouseAdSettings settings)
    : settings_(std::move(settings)), rng_(settings_.seed) {
    current_ = this;
}

HouseAdService::~HouseAdService() {
    // A service created later may already have taken over as current, and must stay so.
    if (current_ == this) current_ = nullptr;
    // The canvas is kept across scene loads, so it has to be destroyed here.
    if (canvas_) canvas_->Destroy();
}

void HouseAdService::InitializeSdk() {
    // Reported on the next tick, as a real SDK answers later. House ads ask no question of their
    // own: the consent dialog that applies is the game's, already answered with `consent_`.
    sdkInitPending_ = true;
}

// Creates the unit on first mention, even for a mere readiness query. The reference stays good
// when later units are appended, because a deque does not move its elements on push_back.
HouseAdService::Unit& HouseAdService::unitFor(Format f, const std::string& id) {
    auto& list = f == Format::Interstitial ? inter_ : f == Format::Rewarded ? rewarded_ : banners_;
    for (Unit& u : list)
        if (u.id == id) return u;
    Unit u;
    u.id = id;
    list.push_back(u);
    return list.back();
}

void HouseAdService::load(Format f, const std::string& unit) {
    Unit& u = unitFor(f, unit);
    if (u.loading) return;  // one load in flight per unit
    // Loading again gives up an ad that was already filled.
    u.loaded = false;
    u.loading = true;
    // 800 ms becomes 0.8 s. Even a latency of 0 completes inside Tick, not in this call.
    u.wait = static_cast<float>(settings_.latencyMs) / 1000.0f;
}

bool HouseAdService::ready(Format f, const std::string& unit) {
    Unit& u = unitFor(f, unit);
    // While a card is up, no unit counts as ready, whatever it has loaded.
    return u.loaded && !card_.active;
}

void HouseAdService::finishLoad(Format f, Unit& u) {
    // Cleared before any event, so a handler can call load again straight away.
    u.loading = false;
    // With fills off no number is drawn. The same stream picks the promo in show, so an extra draw
    // shifts later results.
    const bool fill = settings_.fills && rng_.value() < settings_.fillRate;
    if (!fill) {
        const AdError err{204, "No fill"};
        if (f == Format::Interstitial)
            OnInterstitialLoadFailedEvent.Raise(u.id, err);
        else if (f == Format::Rewarded)
            OnRewardedAdLoadFailedEvent.Raise(u.id, err);
        else {
            OnBannerAdLoadFailedEvent.Raise(u.id, err);
            // If the failure handler has already restarted this load, the call returns at once.
            load(f, u.id);  // banners keep retrying on their own
        }
        return;
    }
    u.loaded = true;
    u.creative = "house-" + std::to_string(++creativeCounter_);
    // Taken after the creative is set, so the event names the new one.
    const LMadInfo info = infoFor(f, u);
    if (f == Format::Interstitial)
        OnInterstitialLoadedEvent.Raise(u.id, info);
    else if (f == Format::Rewarded)
        OnRewardedAdLoadedEvent.Raise(u.id, info);
    else
        OnBannerAdLoadedEvent.Raise(u.id, info);
}

LMadInfo HouseAdService::infoFor(Format f, const Unit& u) const {
    const char* fmt = label(static_cast<int>(f));
    auto it = settings_.revenue.find(fmt);
    return LMadInfo(u.id, fmt, settings_.networkName, std::string("house_") + fmt, "", u.creative,
                    it != settings_.revenue.end() ? it->second : 0.0, "exact");
}

void HouseAdService::show(Format f, const std::string& unit) {
    Unit& u = unitFor(f, unit);
    const LMadInfo info = infoFor(f, u);
    if (!u.loaded || card_.active) {
        const AdError err{-24, card_.active ? "Another ad is showing" : "Ad not ready"};
        if (f == Format::Interstitial)
            OnInterstitialAdFailedToDisplayEvent.Raise(unit, err, info);
        else
            OnRewardedAdFailedToDisplayEvent.Raise(unit, err, info);
        return;
    }
    // One load pays for one show; the next needs a new load.
    u.loaded = false;
    card_ = Card{};
    card_.active = true;
    card_.format = f;
    card_.unit = unit;
    card_.info = info;
    // buildCard lists the promos afresh and clamps this index to that list.
    card_.promo = rng_.range(0, promoCount());
    buildCard();
    if (f == Format::Interstitial) {
        OnInterstitialDisplayedEvent.Raise(unit, info);
        OnInterstitialAdRevenuePaidEvent.Raise(unit, info);
    } else {
        OnRewardedAdDisplayedEvent.Raise(unit, info);
        OnRewardedAdRevenuePaidEvent.Raise(unit, info);
    }
}

void HouseAdService::CreateBanner(const std::string& unit, BannerPosition) {
    load(Format::Banner, unit);
}

void HouseAdService::ShowBanner(const std::string& unit) {
    Unit& u = unitFor(Format::Banner, unit);
    // A call before the load completes is dropped, not remembered. Showing does not use up a
    // banner's load, so it can be hidden and shown again.
    if (!u.loaded || bannerVisible_) return;
    bannerVisible_ = true;
    // The strip must never cover a button: a scene opened without the menu before it has not
    // reserved the banner area yet, so reserve it now and let the panels step up.
    if (AdSafeArea::Sim == SimDevice::None) {
        AdSafeArea::Sim = SimDevice::AdSpace_Bottom;
        for (AdSafeArea* a : FindObjectsOfType<AdSafeArea>()) a->Refresh();
    }
    buildBanner();
    OnBannerAdRevenuePaidEvent.Raise(unit, infoFor(Format::Banner, u));
}

// Only deactivates the strip, which buildBanner reuses, and leaves the reserved safe area as it
// is.
void HouseAdService::HideBanner(const std::string&) {
    bannerVisible_ = false;
    if (bannerRoot_) bannerRoot_->SetActive(false);
}

void HouseAdService::Tick(float dt) {
    if (sdkInitPending_) {
        sdkInitPending_ = false;
        OnSdkInitializedEvent.Raise(consent_);
    }
    for (auto* list : {&inter_, &rewarded_, &banners_}) {
        const Format f = list == &inter_      ? Format::Interstitial
                         : list == &rewarded_ ? Format::Rewarded
                                              : Format::Banner;
        // Walks by index and rereads the size because handlers may append units, which would
        // invalidate deque iterators.
        for (size_t i = 0; i < list->size(); ++i) {
            Unit& u = (*list)[i];
            if (!u.loading) continue;
            u.wait -= dt;
            if (u.wait <= 1e-4f) finishLoad(f, u);  // float steps must not cost a frame
        }
    }
    // A scene change in a test may have swept the overlay away; the banner comes back with it.
    if (bannerVisible_ && !bannerRoot_) buildBanner();
    if (!card_.active) return;
    card_.elapsed += dt;
    if (card_.format == Format::Rewarded && !card_.rewarded && card_.elapsed + 1e-4f >= kRewardedDuration) {
        // Set before the event, so a card pays once.
        card_.rewarded = true;
        OnRewardedAdReceivedRewardEvent.Raise(card_.unit, card_.info);
    }
    // An overlay lost mid-ad is redrawn from card_, keeping its elapsed time.
    if (!cardRoot_) buildCard();
    updateCard();
}

// Honours the button's state: an interstitial refuses until its delay has run, a rewarded clip
// closes at any moment.
void HouseAdService::pressClose() {
    Button* b = closeButton();
    if (b && b->isInteractable()) close();
}

void HouseAdService::close() {
    if (!card_.active) return;
    // The copy and the cleared state let a hidden handler show the next ad at once: show
    // overwrites card_, while this event still carries the old unit and info.
    const Card c = card_;
    card_.active = false;
    if (cardRoot_) cardRoot_->Destroy();
    cardRoot_.reset();
    if (c.format == Format::Interstitial)
        OnInterstitialHiddenEvent.Raise(c.unit, c.info);
    else
        OnRewardedAdHiddenEvent.Raise(c.unit, c.info);
}

// close() leaves close_ set, so the active flag decides.
Button* HouseAdService::closeButton() const {
    return card_.active ? close_.get() : nullptr;
}

}  // namespace cs
