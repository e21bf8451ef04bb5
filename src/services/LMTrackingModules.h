// The tracking-authorisation area's modules: the manager that runs the consent flow once per
// process (ATT, location, GDPR, then OnInitialized), the ATT module, and the GDPR module with its
// dialog. The location comes from an IP-geolocation service ("geolocationUrl").
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "services/LMModule.h"
#include "services/LMTrackingAutorization.h"

namespace cs {

class Button;

class LocalisationUtils {
  public:
    // GET "geolocationUrl" off the main thread; the callback runs on the main thread, with an empty
    // Location when there is no address, no network or no usable answer.
    static void GetLocalisationCode(std::function<void(Location)> callback);
    // The country is in the GDPR list, or it is "US" with region "CA".
    static bool isGDPRApplied(const Location& location);
    static const std::vector<std::string>& GetCountryCodesGDPR();
    // {"countryCode": "DE", "region": "BE"} -> Location; false for anything unusable.
    static bool parseAnswer(const std::string& body, Location& out, std::string& why);
};

class LMTrackingAutorizationManager : public LMModuleMain<LMTrackingAutorizationManager> {
  public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "TrackingAuthorization"; }
    Color LogColor() const override { return LMDebugSettings::Get().colorFor("trackingAuthorization"); }
    void InitializeCallbacks() override;
    void OnAwake() override {}
    void OnStart() override;
    void Initialize() override;
    void OnDestroy() override;

  private:
    void onAtt(bool result);
    void onLocation(const Location& location);
    void onGdpr(bool result);
    std::vector<std::function<void()>> unsubscribe_;
    bool initialized_ = false;
};

class LMATTAbstract {
  public:
    virtual ~LMATTAbstract() = default;
    virtual void Request() = 0;
    virtual void ATTAnswered(bool result) = 0;
};

class LMPlatformATT : public LMModuleChild<LMPlatformATT>, public LMATTAbstract {
  public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "ATT"; }
    Color LogColor() const override { return LMDebugSettings::Get().colorFor("att"); }
    void InitializeCallbacks() override;
    void Initialize() override { Request(); }
    void Request() override;
    void ATTAnswered(bool result) override;
    void OnDestroy() override;

  private:
    int subscription_ = 0;
};

class LMGdprAbstract {
  public:
    virtual ~LMGdprAbstract() = default;
    virtual void ShowGDPR() = 0;
    virtual void GDPRAnswered(bool result) { GDPRAnswered(result, result, result); }
    virtual void GDPRAnswered(bool isGDPRCompliant, bool isCCPACompliant, bool isCOPPACompliant) = 0;
};

class LMGDPR : public LMModuleChild<LMGDPR>, public LMGdprAbstract {
  public:
    static constexpr int kTogglesNeeded = 3;
    Ref<GameObject> GPDR;    // the dialog
    Ref<Button> PlayButton;  // its confirm button
    int activeButton = 0;    // consent toggles switched on

    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override;
    Color LogColor() const override { return LMDebugSettings::Get().colorFor("gdpr"); }
    void InitializeCallbacks() override;
    void Initialize() override;
    void ShowGDPR() override;
    void ValidateGDPR();
    // The dialog's "no" path: answered false, stored, nothing tracked.
    void DeclineGDPR();
    void CheckToggle(bool value);
    using LMGdprAbstract::GDPRAnswered;
    void GDPRAnswered(bool isGDPRCompliant, bool isCCPACompliant, bool isCOPPACompliant) override;
    void OnDestroy() override;

  private:
    void buildDialog();  // GdprDialog.cpp
    void refreshPlayButton();
    void settleUnasked(bool compliant, bool unknown);
    void logResult();
    std::vector<int> subscriptions_;
};

}  // namespace cs
