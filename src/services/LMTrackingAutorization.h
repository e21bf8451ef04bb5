// The tracking-authorisation hub: consent flags for the process and the events of the consent flow
// (ATT, then GDPR, then OnInitialized, on which ads and attribution start).
#pragma once
#include <string>

#include "services/LMHub.h"

namespace cs {

struct Location {
    std::string countryCode;  // two letters; empty when unknown
    std::string regionCode;
};

// What the tracking endpoint and attribution may do with what they hold.
enum class TrackingConsent {
    Pending,  // the consent flow has not finished: keep everything, send nothing
    Unknown,  // finished without an answer (region unknown): keep it for a later start, send nothing
    Granted,  // send
    Refused,  // the player said no (dialog or settings): send nothing and throw away what is held
};

class LMTrackingAutorization {
  public:
    static constexpr const char* kOptOutKey = "trackingOptOut";
    static inline bool isGDPRAlreadyAnswered = false;
    static inline bool isATTCompliant = false;
    static inline bool isGDPRCompliant = false;
    static inline bool isCCPACompliant = false;
    static inline bool isCOPPACompliant = false;
    static inline std::string TcfV2String;
    static inline Location location;

    static inline LMEvent<> Initialisation;
    static inline LMEvent<> OnInitialized;
    static inline LMEvent<> ATTInitialisation;
    static inline LMEvent<bool> OnATTInitialized;
    static inline LMEvent<> GDPRInitialisation;
    static inline LMEvent<bool> OnGDPRInitialized;
    // The player switched tracking and personalised ads off or on in the settings.
    static inline LMEvent<> OnPrivacyChanged;
    // OnInitialized has been raised in this process.
    static inline bool settled = false;
    // The GDPR step ended without a region to judge by and without a stored answer.
    static inline bool answerUnknown = false;

    static bool HasFullConsent() {
        return isATTCompliant && isGDPRCompliant && isCCPACompliant && isCOPPACompliant;
    }

    static TrackingConsent trackingConsent();
    // Personalised ads: full consent and not switched off in the settings.
    static bool personalisedAdsAllowed() { return HasFullConsent() && !isTrackingOptedOut(); }
    static bool isTrackingOptedOut();
    // What the settings' switch shows: on unless switched off there or refused in the dialog.
    static bool trackingSwitchOn();
    // The settings' privacy switch, stored and honoured at once. Switching it on is an answer of its
    // own: a stored GDPR refusal becomes consent.
    static void SetTrackingOptOut(bool off);

    // Reads the two stored GDPR answers, then raises Initialisation.
    static void Init();
    static void Initialized();
    static void InitializeAtt();
    static void AttInitialized(bool result);
    static void InitializeGDPR();
    static void GDPRInitialized(bool result) { GDPRInitialized(result, result, result); }
    // Stores "isGdrpAnswered" = 1 and "hasGdprConsent", sets the three flags, raises OnGDPRInitialized.
    static void GDPRInitialized(bool isGdprCompliant, bool isCCPACOmpliant, bool iCOPPACompliant);
    // The same without storing anything: no player answered (no dialog was needed, or the region is
    // unknown and the question waits for a later start).
    static void GDPRSettledUnasked(bool isGdprCompliant, bool unknown);

    // A fresh process: flags cleared, every subscription dropped.
    static void resetForTests();
};

}  // namespace cs
