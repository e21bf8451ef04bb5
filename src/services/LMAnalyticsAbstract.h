// Base of the analytics service modules: subscribes the module to every hub event, with the log
// line each event leaves, and leaves the forwarding to the service to the concrete module.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "services/LMAnalytics.h"
#include "services/LMModule.h"

namespace cs {

// Connects an analytics module to the hub: InitializeCallbacks subscribes handlers that log an
// event or pass it to the virtual method the concrete module implements. It has to run before the
// hub raises Initialisation, since that event is what calls Initialize. keep() stores an undo step
// for each subscription and OnDestroy runs them all, so a module that overrides OnDestroy must
// still call this one; the handlers capture this and would otherwise outlive the module.
template <class T>
class LMAnalyticsAbstract : public LMModuleChild<T> {
  public:
    virtual void ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                  int score) = 0;
    virtual void DesignEventSimple(const std::string& eventId, float eventValue) = 0;
    virtual void DesignEventDictio(const std::string& eventId, const AnalyticsFields& fields,
                                   float eventValue) = 0;
    virtual void AdEvent(AdAction action, analytics::AdType type, const std::string& adSdkName,
                         const std::string& adPlacement) = 0;

    void InitializeCallbacks() override {
        auto& hub = LMAnalytics::Initialisation;
        // this-> is required on Log and Initialize: they come from a base that depends on T, where
        // an unqualified name is not looked up.
        keep(hub, hub.Subscribe([this] { this->Log("Initialization started"); }));
        keep(hub, hub.Subscribe([this] { this->Initialize(); }));
        auto& progression = LMAnalytics::ProgressionEvent;
        keep(progression, progression.Subscribe(
                              [this](LevelStatus s, const std::string& l, const std::string& sub, int score) {
                                  if (logging())
                                      this->Log("Progression Event triggered : { " + toString(s) + " ; " + l +
                                                " ; " + sub + " ; " + std::to_string(score) + "}");
                              }));
        // Inside this class the plain name is the module's own virtual method, not the hub event
        // of the same name.
        keep(progression,
             progression.Subscribe([this](LevelStatus s, const std::string& l, const std::string& sub,
                                          int score) { ProgressionEvent(s, l, sub, score); }));
        auto& design = LMAnalytics::DesignEventSimple;
        keep(design, design.Subscribe([this](const std::string& id, float v) {
            if (logging()) this->Log("Design Event triggered : {" + id + " ; " + floatText(v) + "}");
        }));
        keep(design, design.Subscribe([this](const std::string& id, float v) { DesignEventSimple(id, v); }));
        auto& dictio = LMAnalytics::DesignEventDictio;
        keep(dictio, dictio.Subscribe([this](const std::string& id, const AnalyticsFields& f, float v) {
            if (logging())
                this->Log("Design Event triggered : {" + id + " ; " + fieldsText(f) + " ; " + floatText(v) +
                          "}");
        }));
        keep(dictio, dictio.Subscribe([this](const std::string& id, const AnalyticsFields& f, float v) {
            DesignEventDictio(id, f, v);
        }));
        // Ad events are only forwarded; no "triggered" line is logged for them here.
        auto& ad = LMAnalytics::AdEvent;
        keep(ad, ad.Subscribe([this](AdAction a, analytics::AdType t, const std::string& sdk,
                                     const std::string& placement) { AdEvent(a, t, sdk, placement); }));
    }

    void OnDestroy() override {
        for (auto& undo : unsubscribe_) undo();
        // With the list empty, a second OnDestroy has nothing left to undo.
        unsubscribe_.clear();
    }

  protected:
    // The lines are built only when someone will read them: events are frequent.
    static bool logging() { return LMDebugSettings::Get().logEnabled; }
    // The undo step holds the event by reference, so the event must still exist when OnDestroy
    // runs; the hub's events are static members. std::function hides their differing types, so one
    // list can hold all the steps.
    template <class Event>
    void keep(Event& event, int id) {
        unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
    }

  private:
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace cs
