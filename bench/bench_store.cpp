// Frame cost of the menu's store on the GL renderer: the real menu scene with the store closed, on
// its vehicle tab (six turntable previews rendered into textures) and on its trail tab (six cars
// laying trails). Reports CPU and GPU milliseconds per frame and draw calls. Runs on the offscreen
// driver when there is no display.
#include <benchmark/benchmark.h>

#ifdef CURBSIDE_HAS_BACKENDS
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Quality.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/backends/WindowBackend.h"
#include "frontend/GSF_MainMenu.h"
#include "scenes/FrontendScenes.h"
#include "scenes/SceneBuilders.h"

namespace {

using namespace cs;
namespace fs = std::filesystem;

// state.range(0): -1 store closed, 0 vehicle tab, 1 trail tab.
void BM_StoreFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string tmpl = (fs::temp_directory_path() / "curbside-store-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Platform::setDataPath(tmpl);
    PlayerPrefs::Reload();
    QualitySettings::SetQualityLevel(2);
    Engine::reset();
    GameManager::resetForTests();
    SaveData::Instance.reset();
    SceneManager::clearRegistry();
    WindowOptions o;
    o.vsync = false;
    std::string err;
    auto window = createWindowBackend(o, &err);
    if (!window) {
        state.SkipWithError(("no GL context: " + err).c_str());
        return;
    }
    SceneManager::Register("MainMenu", buildMainMenuScene);
    registerFrontendScenes();
    SceneManager::LoadSceneNow("MainMenu");
    for (int i = 0; i < 90; ++i) Engine::frame(1.0f / 60.0f);  // past the set-up
    const int tab = static_cast<int>(state.range(0));
    if (tab >= 0) {
        GameObject::Find("MenuCanvas")->transform()->Find("StorePanel")->gameObject()->SetActive(true);
        GSF_MainMenu::instance->OpenStorePanel(tab);
    }
    for (int i = 0; i < 10; ++i) {
        Engine::frame(1.0f / 60.0f);
        window->present();
    }
    RenderStats::measureGpu = true;
    double cpu = 0, gpu = 0;
    long frames = 0;
    for (auto _ : state) {
        window->pumpEvents();
        Engine::frame(1.0f / 60.0f);
        window->present();
        cpu += RenderStats::last().cpuMs;
        gpu += RenderStats::last().gpuMs;
        ++frames;
    }
    state.counters["cpu_ms"] = cpu / static_cast<double>(frames);
    state.counters["cpu_gpu_ms"] = gpu / static_cast<double>(frames);
    state.counters["draw_calls"] = RenderStats::last().drawCalls;
    state.counters["cameras"] = static_cast<double>(Camera::allCameras().size());
    RenderStats::measureGpu = false;
    SceneManager::shutdown();
    SceneManager::clearRegistry();
    window.reset();
    std::error_code ec;
    fs::remove_all(tmpl, ec);
}
BENCHMARK(BM_StoreFrame)->Arg(-1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
#else
namespace {
void BM_StoreFrame(benchmark::State& state) {
    for (auto _ : state) {
    }
    state.SkipWithError("built without the device backends");
}
BENCHMARK(BM_StoreFrame);
}  // namespace
#endif

BENCHMARK_MAIN();
