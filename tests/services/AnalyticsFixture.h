// Shared set-up of the analytics tests: a fresh engine and data folder, hubs without subscribers,
// no settings, logging on, and helpers to start the modules ("a start") and read the local logs.
#pragma once
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "engine/Files.h"
#include "services/AnalyticsDevice.h"
#include "services/AnalyticsLogWriter.h"
#include "services/AnalyticsModules.h"
#include "services/LMAnalytics.h"
#include "services/LMCloudAnalytics.h"
#include "services/LMDebug.h"
#include "services/LMMMP.h"
#include "services/LMMediation.h"
#include "services/LMTrackingAutorization.h"
#include "support/EngineFixture.h"

namespace cs::test {

class AnalyticsFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ::unsetenv("CURBSIDE_TRACKING_KEY");
        Settings::clear();
        LMDebugSettings s;
        s.logEnabled = true;
        LMDebugSettings::Override(s);
        resetHubs();
        SceneManager::Register("First", [](Scene&) { createAnalyticsModules(); });
    }
    void TearDown() override {
        Engine::reset();
        AnalyticsLogWriter::instance().flush();
        resetHubs();
        AnalyticsDevice::setClock({});
        Settings::clear();
        LMDebugSettings::Reload();
        EngineFixture::TearDown();
    }
    static void resetHubs() {
        LMAnalytics::resetForTests();
        LMMediation::resetForTests();
        LMTrackingAutorization::resetForTests();
        LMMMP::resetForTests();
        LMCloudAnalytics::resetForTests();
    }

    // The process ends (modules destroyed, files flushed) and a new one starts in the same data folder.
    void restart() {
        Engine::reset();
        AnalyticsLogWriter::instance().flush();
        resetHubs();
        PlayerPrefs::Reload();
    }
    // Loads the first scene: modules are created, analytics start on the first frame.
    void start() {
        SceneManager::LoadSceneNow("First");
        frames(1);
    }

    // The consent flow ends in this process with the given answer (as the dialog or a non-GDPR
    // region would give it).
    static void settleConsent(bool granted) {
        LMTrackingAutorization::isATTCompliant = LMTrackingAutorization::isGDPRCompliant =
            LMTrackingAutorization::isCCPACompliant = LMTrackingAutorization::isCOPPACompliant = granted;
        LMTrackingAutorization::Initialized();
    }

    // Every line of analytics/<service>.jsonl, parsed with its member order kept.
    std::vector<nlohmann::ordered_json> lines(const std::string& service, int generation = 0) {
        AnalyticsLogWriter::instance().flush();
        std::vector<nlohmann::ordered_json> out;
        auto text = readTextFile(AnalyticsLogWriter::logPath(dataDir, service, generation));
        if (!text) return out;
        size_t at = 0;
        while (at < text->size()) {
            size_t nl = text->find('\n', at);
            if (nl == std::string::npos) nl = text->size();
            if (nl > at) out.push_back(nlohmann::ordered_json::parse(text->substr(at, nl - at)));
            at = nl + 1;
        }
        return out;
    }
};

}  // namespace cs::test
