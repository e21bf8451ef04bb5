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

class LMTrackingAutorization {
  public:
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

    static bool HasFullConsent() {
        return isATTCompliant && isGDPRCompliant && isCCPACompliant && isCOPPACompliant;
    }

    // Reads the two stored GDPR answers, then raises Initialisation.
    static void Init();
    static void Initialized();
    static void InitializeAtt();
    static void AttInitialized(bool result);
    static void InitializeGDPR();
    static void GDPRInitialized(bool result) { GDPRInitialized(result, result, result); }
    // Stores "isGdrpAnswered" = 1 and "hasGdprConsent", sets the three flags, raises OnGDPRInitialized.
    static void GDPRInitialized(bool isGdprCompliant, bool isCCPACOmpliant, bool iCOPPACompliant);

    // A fresh process: flags cleared, every subscription dropped.
    static void resetForTests();
};

}  // namespace cs
