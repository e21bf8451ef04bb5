/*
 * Runs the consent flow as a chain of events. The manager's OnStart leads to Initialize, which
 * asks for ATT; LMPlatformATT answers, onAtt looks up the region, onLocation stores it and asks
 * for GDPR, LMGDPR answers from the stored choice, the region or its dialog, and onGdpr settles
 * the flow. The modules do not call each other: they meet in the static events and flags of
 * LMTrackingAutorization, subscribing in InitializeCallbacks and unsubscribing in OnDestroy. A
 * refused ATT skips both the region and the GDPR step.
 */
#include "services/LMTrackingModules.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "core/Settings.h"
#include "engine/json/JsonBounds.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/UI.h"
#include "services/HttpClient.h"

namespace cs {
namespace {
const char* tf(bool b) {
    return b ? "True" : "False";
}
}  // namespace

// --- LocalisationUtils ---------------------------------------------------------------------

const std::vector<std::string>& LocalisationUtils::GetCountryCodesGDPR() {
    static const std::vector<std::string> codes = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR",
                                                   "DE", "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT", "NL",
                                                   "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB"};
    return codes;
}

// The comparison is exact, so codes must be upper case, as parseAnswer delivers them. {"US", "CA"}
// applies through the last line; {"US", "NY"} and {"CA", ""} do not, because "CA" counts only as a
// region of "US".
bool LocalisationUtils::isGDPRApplied(const Location& location) {
    const auto& codes = GetCountryCodesGDPR();
    if (std::find(codes.begin(), codes.end(), location.countryCode) != codes.end()) return true;
    return location.countryCode == "US" && location.regionCode == "CA";
}

// Writes `out` only on success and `why` only on failure. {"countryCode": "de", "region": "be"}
// gives {"DE", "BE"}. Only the country is required: a missing or unusable region leaves an empty
// string and the answer still counts.
bool LocalisationUtils::parseAnswer(const std::string& body, Location& out, std::string& why) {
    auto j = parseJsonOrDiscarded<nlohmann::json>(body);
    if (!j.is_object()) {
        why = "the answer is not a JSON object";
        return false;
    }
    auto it = j.find("countryCode");
    if (it == j.end() || !it->is_string()) {
        why = "the answer has no countryCode";
        return false;
    }
    std::string cc = it->get<std::string>();
    // The casts matter: passing a negative char to isalpha is undefined behaviour, and bytes
    // outside ASCII can be negative.
    if (cc.size() != 2 || !std::isalpha(static_cast<unsigned char>(cc[0])) ||
        !std::isalpha(static_cast<unsigned char>(cc[1]))) {
        why = "countryCode is not two letters";
        return false;
    }
    for (char& c : cc) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string region;
    if (auto r = j.find("region"); r != j.end() && r->is_string()) region = r->get<std::string>();
    // A region is a short code; anything else is dropped rather than carried into logs.
    if (region.size() > 8 ||
        !std::all_of(region.begin(), region.end(), [](unsigned char c) { return std::isalnum(c); }))
        region.clear();
    for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out = {cc, region};
    return true;
}

// Each path ends in exactly one call of the callback, because the consent flow waits for it and
// would never settle otherwise. With no address or no network the callback runs before this
// function returns.
void LocalisationUtils::GetLocalisationCode(std::function<void(Location)> callback) {
    const std::string url = Settings::getString("geolocationUrl");
    if (url.empty() || !Platform::isNetworkReachable()) {
        Debug::Log(url.empty() ? "No geolocationUrl set: the region is unknown"
                               : "Offline: the region is unknown");
        callback({});
        return;
    }
    HttpClient::shared().send(HttpRequest::get(url, 3000), [callback](const HttpResponse& r) {
        Location loc;
        std::string why;
        if (!r.transferred())
            why = r.error;
        else if (!r.ok())
            why = "HTTP " + std::to_string(r.status);
        // An empty `why` means that transfer and status were good, and only then is the body
        // parsed. parseAnswer fills `why` when it fails, so the warning below has its reason in
        // both cases.
        if (why.empty() && LocalisationUtils::parseAnswer(r.body, loc, why)) {
            callback(loc);
            return;
        }
        Debug::LogWarning("An error happened when trying to get country code : " + why);
        callback({});
    });
}

// --- LMTrackingAutorizationManager ----------------------------------------------------------

void LMTrackingAutorizationManager::InitializeCallbacks() {
    // Subscribes and records the matching undo in one step. The events have different types, so
    // each undo is kept as a plain function; holding the event by reference works because the
    // events are static and outlive the manager.
    auto on = [this](auto& event, auto handler) {
        int id = event.Subscribe(std::move(handler));
        unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
    };
    on(LMTrackingAutorization::Initialisation, [this] {
        Log("Start Initialization");
        Initialize();
    });
    on(LMTrackingAutorization::OnATTInitialized, [this](bool r) { onAtt(r); });
    on(LMTrackingAutorization::OnGDPRInitialized, [this](bool r) { onGdpr(r); });
}

void LMTrackingAutorizationManager::OnStart() {
    LMTrackingAutorization::Init();
}

void LMTrackingAutorizationManager::Initialize() {
    Log("Fetching localization...");
    LMTrackingAutorization::InitializeAtt();
}

// A refusal still ends the flow: GDPRSettledUnasked raises OnGDPRInitialized, which brings control
// to onGdpr. Passing unknown as false makes trackingConsent report Refused instead of Unknown.
void LMTrackingAutorizationManager::onAtt(bool result) {
    if (!result) {
        // Tracking refused at the system level; that is not an answer to the GDPR question.
        LMTrackingAutorization::GDPRSettledUnasked(false, false);
        return;
    }
    // The region may arrive long after this call has returned, so the callback holds a Ref and
    // tests it instead of relying on a bare `this`.
    Ref<LMTrackingAutorizationManager> self = this;
    LocalisationUtils::GetLocalisationCode([self](Location loc) {
        if (self) self->onLocation(loc);
    });
}

void LMTrackingAutorizationManager::onLocation(const Location& loc) {
    if (loc.countryCode.empty())
        Log("Couldn't retrieve localisation code !");
    else
        Log("Localisation found : {" + loc.countryCode + " ; " + loc.regionCode + "}");
    // Must be stored before the event is raised, since LMGDPR::Initialize reads the location to
    // decide about the dialog.
    LMTrackingAutorization::location = loc;
    LMTrackingAutorization::InitializeGDPR();
}

void LMTrackingAutorizationManager::onGdpr(bool) {
    if (initialized_) return;  // the flow settles once per process
    // Set before Initialized is called, so a GDPR answer that comes while OnInitialized is being
    // handled stops at the check above.
    initialized_ = true;
    if (LMTrackingAutorization::HasFullConsent()) {
        Log("Initialization succeded !");
    } else {
        // An unanswered question is expected and logged as a warning, a real lack of consent as an
        // error. The flow settles either way, as Initialized is called after both branches.
        const auto report = LMTrackingAutorization::answerUnknown ? &LMTrackingAutorizationManager::LogWarning
                                                                  : &LMTrackingAutorizationManager::LogError;
        (this->*report)(std::string("Initialization failed with current status :") +
                        "\n\tATT Consent : " + tf(LMTrackingAutorization::isATTCompliant) +
                        "\n\tGDPR Consent : " + tf(LMTrackingAutorization::isGDPRCompliant) +
                        "\n\tCCPA Consent : " + tf(LMTrackingAutorization::isCCPACompliant) +
                        "\n\tCOPPA Consent : " + tf(LMTrackingAutorization::isCOPPACompliant) +
                        "\n\tIAB Compliant : " + LMTrackingAutorization::TcfV2String);
    }
    LMTrackingAutorization::Initialized();
}

void LMTrackingAutorizationManager::OnDestroy() {
    for (auto& u : unsubscribe_) u();
    unsubscribe_.clear();
}

// --- LMPlatformATT -------------------------------------------------------------------------

void LMPlatformATT::InitializeCallbacks() {
    subscription_ = LMTrackingAutorization::ATTInitialisation.Subscribe([this] {
        Log("Start Initializing");
        Initialize();
    });
}

// Nobody is asked here, so a true isATTCompliant says only that ATT does not stand in the way, not
// that the player agreed to anything.
void LMPlatformATT::Request() {
    Log("Current platform : Android - No need for ATT");
    ATTAnswered(true);
}

void LMPlatformATT::ATTAnswered(bool result) {
    if (result)
        Log("Initialization Completed !");
    else
        LogError("Initialization Failed !");
    LMTrackingAutorization::AttInitialized(result);
}

void LMPlatformATT::OnDestroy() {
    LMTrackingAutorization::ATTInitialisation.Unsubscribe(subscription_);
}

// --- LMGDPR --------------------------------------------------------------------------------

std::string LMGDPR::ModuleName() const {
    return Settings::getString("gdprModuleName", "GDPR");
}

void LMGDPR::InitializeCallbacks() {
    subscriptions_.push_back(LMTrackingAutorization::GDPRInitialisation.Subscribe([this] {
        Log("Start Initializing...");
        Initialize();
    }));
}

void LMGDPR::OnDestroy() {
    for (int id : subscriptions_) LMTrackingAutorization::GDPRInitialisation.Unsubscribe(id);
    subscriptions_.clear();
    if (GPDR) GPDR->Destroy();
}

void LMGDPR::Initialize() {
    // The stored answer is tested before the region, so a player who has answered is not asked
    // again even when offline. Only the GDPR answer is stored; the CCPA and COPPA flags take the
    // same value from it.
    if (LMTrackingAutorization::isGDPRAlreadyAnswered) {
        // The player's own answer, either way: a refusal is not asked again at every start.
        const bool accepted = LMTrackingAutorization::isGDPRCompliant;
        Log(std::string("GDPR already responded - Accepted : ") + tf(accepted));
        GDPRAnswered(accepted);
    } else if (LMTrackingAutorization::location.countryCode.empty()) {
        // Nobody can tell whether the dialog applies: nothing is assumed and nothing stored, so the
        // next start that knows the region asks.
        Log("Region unknown: the consent question waits for a start that can tell the region");
        settleUnasked(false, true);
    } else if (LocalisationUtils::isGDPRApplied(LMTrackingAutorization::location)) {
        ShowGDPR();
    } else {
        Log("No need for GDPR");
        // Sets the three flags without storing an answer, so a later start in a country where GDPR
        // applies still shows the dialog.
        settleUnasked(true, false);
    }
}

void LMGDPR::settleUnasked(bool compliant, bool unknown) {
    if (compliant)
        Log("Initialization Completed !");
    else if (unknown)
        LogWarning("Initialization Failed !");  // no answer yet, which is not a fault
    else
        LogError("Initialization Failed !");
    LMTrackingAutorization::GDPRSettledUnasked(compliant, unknown);
    logResult();
}

// Returns without an answer; the flow then waits for ValidateGDPR or DeclineGDPR. The count
// restarts at 0, so the refresh after building leaves the confirm button disabled.
void LMGDPR::ShowGDPR() {
    activeButton = 0;
    buildDialog();
    refreshPlayButton();
}

// Counts changes, not states, so it must be called once per change, with the toggles starting off.
// On, on, off, on, on gives 1, 2, 1, 2, 3, and only the last enables the button.
void LMGDPR::CheckToggle(bool value) {
    activeButton += value ? 1 : -1;
    refreshPlayButton();
}

void LMGDPR::refreshPlayButton() {
    Button* b = PlayButton.get();
    if (!b) return;
    b->interactable = activeButton == kTogglesNeeded;
    // Faded until it can be pressed, so the player sees what is still missing.
    if (auto* g = b->GetComponent<CanvasGroup>()) g->alpha = b->interactable ? 1.0f : 0.4f;
}

void LMGDPR::ValidateGDPR() {
    if (activeButton != kTogglesNeeded) return;  // the button is disabled; a stray call changes nothing
    if (GPDR) GPDR->SetActive(false);
    GDPRAnswered(true);
}

void LMGDPR::DeclineGDPR() {
    // Once either button has hidden the dialog, a late decline changes nothing and cannot
    // overwrite an acceptance already stored.
    if (!GPDR || !GPDR->activeSelf()) return;
    GPDR->SetActive(false);
    GDPRAnswered(false);
}

void LMGDPR::GDPRAnswered(bool gdpr, bool ccpa, bool coppa) {
    if (gdpr && ccpa && coppa)
        Log("Initialization Completed !");
    else
        LogError("Initialization Failed !");
    // Must come before logResult, which prints the hub's flags and not the arguments.
    LMTrackingAutorization::GDPRInitialized(gdpr, ccpa, coppa);
    logResult();
}

void LMGDPR::logResult() {
    Log("Result : ");
    Log(std::string("   - Is GDPR Compliant ? : ") + tf(LMTrackingAutorization::isGDPRCompliant));
    Log(std::string("   - Is COPPA Compliant ? : ") + tf(LMTrackingAutorization::isCOPPACompliant));
    Log(std::string("   - Is CCPA Compliant ? : ") + tf(LMTrackingAutorization::isCCPACompliant));
    Log("   - IAB Compliance string : " + LMTrackingAutorization::TcfV2String);
}

}  // namespace cs
