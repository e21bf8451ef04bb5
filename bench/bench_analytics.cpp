// Main-thread cost of one analytics event through the hub to every module (cloud analytics, second
// service, tracking POST): the file writes happen on the analytics writer thread and the transfers on
// the HTTP worker, so what is measured here is the frame's share. Variants: module logging off and
// on (log kept off stderr), and tracking disabled, enabled with consent given (each event handed to
// the tracking worker, which batches, signs and POSTs) or offline (the worker queues it on disk). The
// sparse variants run one engine frame per event, so the module's per-frame share is counted too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/Settings.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "services/AnalyticsLogWriter.h"
#include "services/AnalyticsModules.h"
#include "services/HttpClient.h"
#include "services/LMAPIHelpers.h"
#include "services/LMAPIManager.h"
#include "services/LMAnalytics.h"
#include "services/LMDebug.h"
#include "services/LMTrackingAutorization.h"

namespace {
namespace fs = std::filesystem;

struct BenchFolder {
    BenchFolder() {
        std::string tmpl = (fs::temp_directory_path() / "curbside-analytics-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path = tmpl;
        cs::Platform::setDataPath(path.string());
        cs::PlayerPrefs::Reload();
    }
    ~BenchFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    fs::path path;
};

void BM_EventThroughHub(benchmark::State& state) {
    const bool logging = state.range(0) != 0;
    const int tracking = static_cast<int>(state.range(1));  // 0 off, 1 POST per event, 2 offline: queued
    BenchFolder folder;
    cs::Debug::setEchoToStderr(false);
    cs::LMDebugSettings s;
    s.logEnabled = logging;
    cs::LMDebugSettings::Override(s);
    cs::Settings::clear();
    if (tracking) {
        // Port 9 on loopback refuses at once; the POST is still built, signed and handed to the worker.
        cs::Settings::setString("trackingHost", "http://127.0.0.1:9");
        cs::Settings::setString("trackingKey", "bench-key-16chrs");
    }
    cs::Platform::setOffline(tracking == 2);
    cs::HttpClient client;  // never polled: answers pile up unseen, as they would between two frames
    cs::Engine::reset();
    cs::SceneManager::clearRegistry();
    cs::SceneManager::Register("First", [](cs::Scene&) { cs::createAnalyticsModules(); });
    cs::SceneManager::LoadSceneNow("First");
    if (auto* api = cs::FindObjectOfType<cs::LMAPIManager>()) api->client = &client;
    cs::Engine::frame(1.0f / 60.0f);
    cs::LMTrackingAutorization::isATTCompliant = cs::LMTrackingAutorization::isGDPRCompliant =
        cs::LMTrackingAutorization::isCCPACompliant = cs::LMTrackingAutorization::isCOPPACompliant = true;
    cs::LMTrackingAutorization::Initialized();
    cs::Engine::frame(1.0f / 60.0f);

    int level = 0;
    const bool sparse = state.range(2) != 0;
    for (auto _ : state) {
        if (sparse) {  // events a few milliseconds apart, as in play: the writer is asleep each time
            state.PauseTiming();
            // The frame after the last event, as in play; its share is BM_TrackingModuleFrame's.
            cs::Engine::frame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            state.ResumeTiming();
        }
        cs::LMAnalytics::NewProgressionEvent(cs::LevelStatus::Complete,
                                             "pj_level_" + std::to_string(++level % 300), "", -1);
    }
    state.SetItemsProcessed(state.iterations());
    cs::AnalyticsLogWriter::instance().flush();
    cs::Engine::reset();
    cs::LMAnalytics::resetForTests();
    cs::LMTrackingAutorization::resetForTests();
    cs::Platform::setOffline(false);
    cs::Debug::setEchoToStderr(true);
}
BENCHMARK(BM_EventThroughHub)
    ->ArgNames({"log", "tracking", "sparse"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 2, 0})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);
BENCHMARK(BM_EventThroughHub)
    ->ArgNames({"log", "tracking", "sparse"})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({0, 2, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);

// The tracking module's own per-frame share with tracking on and an event made in the frame: the
// consent check, the hand-over of the frame's events to the worker, the retry timer, the log lines.
void BM_TrackingModuleFrame(benchmark::State& state) {
    BenchFolder folder;
    cs::Debug::setEchoToStderr(false);
    cs::Settings::clear();
    cs::Settings::setString("trackingHost", "http://127.0.0.1:9");
    cs::Settings::setString("trackingKey", "bench-key-16chrs");
    cs::HttpClient client;
    cs::Engine::reset();
    cs::SceneManager::clearRegistry();
    cs::SceneManager::Register("First", [](cs::Scene&) { cs::createAnalyticsModules(); });
    cs::SceneManager::LoadSceneNow("First");
    auto* api = cs::FindObjectOfType<cs::LMAPIManager>();
    if (api) api->client = &client;
    cs::Engine::frame(1.0f / 60.0f);
    cs::LMTrackingAutorization::isATTCompliant = cs::LMTrackingAutorization::isGDPRCompliant =
        cs::LMTrackingAutorization::isCCPACompliant = cs::LMTrackingAutorization::isCOPPACompliant = true;
    cs::LMTrackingAutorization::Initialized();
    for (auto _ : state) {
        state.PauseTiming();
        if (api) api->NewEvent("Complete", "pj_level_12-1");
        state.ResumeTiming();
        if (api) api->Update();
    }
    cs::AnalyticsLogWriter::instance().flush();
    cs::Engine::reset();
    cs::LMAnalytics::resetForTests();
    cs::LMTrackingAutorization::resetForTests();
    cs::Debug::setEchoToStderr(true);
}
BENCHMARK(BM_TrackingModuleFrame)->Unit(benchmark::kMicrosecond);

// The request signature alone: HMAC-SHA256 and Base64 of a typical 250-byte record.
void BM_SignRecord(benchmark::State& state) {
    const std::string body(250, 'x');
    for (auto _ : state) benchmark::DoNotOptimize(cs::LMAPIHelpers::CreateToken(body, "bench-key-16chrs"));
}
BENCHMARK(BM_SignRecord)->Unit(benchmark::kMicrosecond);

// The HTTP client's share: one POST handed to its worker, events 2 ms apart as in play.
void BM_HandOffPostSparse(benchmark::State& state) {
    cs::HttpClient client;
    cs::HttpRequest req;
    req.url = "http://127.0.0.1:9/v1/tracking";
    req.method = "POST";
    req.body = std::string(250, 'x');
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client.poll();
        state.ResumeTiming();
        client.send(req, nullptr);
    }
}
BENCHMARK(BM_HandOffPostSparse)->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
