// Cost of the service layer: one main-menu frame with the service modules in place, idle and while
// every remote fetch hangs on a server that never answers (the two must match: the fetch is on the
// worker), and one ad request or revenue event through the facade and the hubs.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "core/Settings.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "scenes/FrontendScenes.h"
#include "scenes/SceneBuilders.h"
#include "services/GSF_AdsManager.h"
#include "services/HttpClient.h"
#include "services/LMDebug.h"
#include "services/LMMax.h"
#include "services/LMMediation.h"
#include "services/LMTrackingAutorization.h"
#include "services/ServiceModules.h"

namespace {
namespace fs = std::filesystem;
// Measures the service layer by running the real main menu in-process against a throwaway data
// folder. Each benchmark creates a BenchFolder, lets menuWithServices load the scene, install the
// modules and run them in, times one operation, then calls freshProcess so that global managers do
// not carry over into the next case. The hanging-fetch case also points the remote URLs at a
// SilentServer before the set-up.
constexpr float kDt = 1.0f / 60.0f;

// Declared first in each benchmark, so it is destroyed last and the files outlive everything else
// local. Preferences are reloaded after the path changes, otherwise values read from the former
// folder could linger.
struct BenchFolder {
    BenchFolder() {
        std::string tmpl = (fs::temp_directory_path() / "curbside-services-bench-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so path is copied from tmpl only after
        // the call succeeds.
        if (::mkdtemp(tmpl.data())) path = tmpl;
        cs::Platform::setDataPath(path.string());
        cs::PlayerPrefs::Reload();
    }
    ~BenchFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!path.empty()) fs::remove_all(path, ec);
    }
    fs::path path;
};

// Listens and never reads or answers.
struct SilentServer {
    // The port stays zero in the bind, so the system picks a free one, and getsockname reads back
    // which. The kernel completes connections up to the backlog without any accept, so clients
    // connect and then wait.
    SilentServer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd); }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    int fd = -1;
    int port = 0;
};

void freshProcess() {
    cs::Engine::reset();
    cs::GameManager::resetForTests();
    cs::SaveData::Instance.reset();
    cs::LMMediation::resetForTests();
    cs::LMTrackingAutorization::resetForTests();
}

// Scenes are registered before the load that looks them up, and the modules are installed once the
// menu exists. The 120 frames are two seconds of game time for start-up work to settle untimed.
void menuWithServices() {
    cs::LMDebugSettings quiet;
    quiet.logEnabled = false;
    cs::LMDebugSettings::Override(quiet);
    cs::SceneManager::Register("MainMenu", cs::buildMainMenuScene);
    cs::registerFrontendScenes();
    freshProcess();
    cs::SceneManager::LoadSceneNow("MainMenu");
    cs::installServiceModules();
    for (int i = 0; i < 120; ++i) cs::Engine::frame(kDt);
}

void BM_MenuFrameServicesIdle(benchmark::State& state) {
    BenchFolder folder;
    menuWithServices();
    for (auto _ : state) cs::Engine::frame(kDt);
    freshProcess();
}
BENCHMARK(BM_MenuFrameServicesIdle)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameWhileFetchesHang(benchmark::State& state) {
    BenchFolder folder;
    SilentServer silent;
    cs::Settings::setString("remoteSettingsUrl", silent.url("/remote"));
    cs::Settings::setString("cloudRemoteUrl", silent.url("/cloud"));
    cs::Settings::setString("geolocationUrl", silent.url("/geo"));
    menuWithServices();
    for (auto _ : state) cs::Engine::frame(kDt);
    // Shows how many requests are still pending after the loop; zero would mean that the case was
    // not measuring hanging fetches.
    state.counters["inFlight"] = cs::HttpClient::shared().pending();
    // Settings are global, so the URLs must go before another benchmark sets up its menu.
    cs::Settings::clear();
    freshProcess();
}
BENCHMARK(BM_MenuFrameWhileFetchesHang)->Unit(benchmark::kMicrosecond);

void BM_InterstitialRequestThroughHubs(benchmark::State& state) {
    BenchFolder folder;
    menuWithServices();  // consent settled, the house service loaded
    // No engine frame runs between calls, so only the synchronous part of a request is timed.
    for (auto _ : state) cs::GSF_AdsManager::ShowInterstitial(0, "Gamplay");
    freshProcess();
}
BENCHMARK(BM_InterstitialRequestThroughHubs)->Unit(benchmark::kNanosecond);

void BM_RevenueEventThroughHub(benchmark::State& state) {
    BenchFolder folder;
    menuWithServices();
    // Built once outside the loop, leaving its string construction out of the timing.
    const cs::LMadInfo info("house-android-interstitial", "INTER", "House", "house_INTER", "", "house-1",
                            0.004, "exact");
    for (auto _ : state) cs::LMMediation::OnInterAdRevenuePaidEvent.Raise("INTER", info);
    freshProcess();
}
BENCHMARK(BM_RevenueEventThroughHub)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
