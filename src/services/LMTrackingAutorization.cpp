/*
 * Holds the answers of the consent flow in static flags, keeps the player's own choices in
 * PlayerPrefs, and moves the flow along by raising events. InitializeAtt and InitializeGDPR only
 * raise an event for a subscribed module to act on; the answering methods write the flags first
 * and raise their completion event last, so listeners read the new state. Until Initialized has
 * run, trackingConsent reports Pending unless the player opted out.
 */
#include "services/LMTrackingAutorization.h"

#include "engine/Prefs.h"

namespace cs {

void LMTrackingAutorization::Init() {
    isGDPRAlreadyAnswered =
        PlayerPrefs::HasKey("isGdrpAnswered") && PlayerPrefs::GetInt("isGdrpAnswered") == 1;
    isGDPRCompliant = PlayerPrefs::HasKey("hasGdprConsent") && PlayerPrefs::GetInt("hasGdprConsent") == 1;
    Initialisation.Raise();
}

void LMTrackingAutorization::Initialized() {
    settled = true;
    OnInitialized.Raise();
}

bool LMTrackingAutorization::isTrackingOptedOut() {
    return PlayerPrefs::GetInt(kOptOutKey, 0) == 1;
}

bool LMTrackingAutorization::trackingSwitchOn() {
    // Judged by the stored answers, not the flags: a refused ATT or an unknown region clears the
    // flags but does not by itself turn the switch off.
    const bool refused =
        PlayerPrefs::GetInt("isGdrpAnswered", 0) == 1 && PlayerPrefs::GetInt("hasGdprConsent", 0) != 1;
    return !isTrackingOptedOut() && !refused;
}

TrackingConsent LMTrackingAutorization::trackingConsent() {
    // The opt-out comes first so that it counts even while the flow is pending. The unknown case
    // must precede the flags, which are false by then and would read as Refused, the state in
    // which held data is thrown away.
    if (isTrackingOptedOut()) return TrackingConsent::Refused;
    if (!settled) return TrackingConsent::Pending;
    if (answerUnknown) return TrackingConsent::Unknown;
    return HasFullConsent() ? TrackingConsent::Granted : TrackingConsent::Refused;
}

void LMTrackingAutorization::SetTrackingOptOut(bool off) {
    PlayerPrefs::SetInt(kOptOutKey, off ? 1 : 0);
    // Only a stored refusal is turned into consent; without a stored answer the GDPR question
    // stays open.
    if (!off && PlayerPrefs::GetInt("isGdrpAnswered", 0) == 1 &&
        PlayerPrefs::GetInt("hasGdprConsent", 0) != 1) {
        PlayerPrefs::SetInt("hasGdprConsent", 1);
        isGDPRCompliant = isCCPACompliant = isCOPPACompliant = true;
    }
    PlayerPrefs::Save();
    OnPrivacyChanged.Raise();
}

void LMTrackingAutorization::InitializeAtt() {
    ATTInitialisation.Raise();
}

void LMTrackingAutorization::AttInitialized(bool result) {
    isATTCompliant = result;
    OnATTInitialized.Raise(result);
}

void LMTrackingAutorization::InitializeGDPR() {
    GDPRInitialisation.Raise();
}

void LMTrackingAutorization::GDPRInitialized(bool isGdprCompliant, bool isCCPACOmpliant,
                                             bool iCOPPACompliant) {
    PlayerPrefs::SetInt("isGdrpAnswered", 1);
    PlayerPrefs::SetInt("hasGdprConsent", isGdprCompliant ? 1 : 0);
    PlayerPrefs::Save();
    isGDPRCompliant = isGdprCompliant;
    isCCPACompliant = isCCPACOmpliant;
    isCOPPACompliant = iCOPPACompliant;
    answerUnknown = false;
    OnGDPRInitialized.Raise(isGdprCompliant);
}

void LMTrackingAutorization::GDPRSettledUnasked(bool isGdprCompliant, bool unknown) {
    isGDPRCompliant = isCCPACompliant = isCOPPACompliant = isGdprCompliant;
    answerUnknown = unknown;
    OnGDPRInitialized.Raise(isGdprCompliant);
}

void LMTrackingAutorization::resetForTests() {
    isGDPRAlreadyAnswered = isATTCompliant = isGDPRCompliant = isCCPACompliant = isCOPPACompliant = false;
    settled = answerUnknown = false;
    TcfV2String.clear();
    location = {};
    Initialisation.Clear();
    OnInitialized.Clear();
    ATTInitialisation.Clear();
    OnATTInitialized.Clear();
    GDPRInitialisation.Clear();
    OnGDPRInitialized.Clear();
    OnPrivacyChanged.Clear();
}

}  // namespace cs
