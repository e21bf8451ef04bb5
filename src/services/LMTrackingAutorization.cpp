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
    OnInitialized.Raise();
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
    OnGDPRInitialized.Raise(isGdprCompliant);
}

void LMTrackingAutorization::resetForTests() {
    isGDPRAlreadyAnswered = isATTCompliant = isGDPRCompliant = isCCPACompliant = isCOPPACompliant = false;
    TcfV2String.clear();
    location = {};
    Initialisation.Clear();
    OnInitialized.Clear();
    ATTInitialisation.Clear();
    OnATTInitialized.Clear();
    GDPRInitialisation.Clear();
    OnGDPRInitialized.Clear();
}

}  // namespace cs
