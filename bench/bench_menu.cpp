// Cost of the main menu headless: CPU time of one steady menu frame (backdrop animation, UI input
// step, controller), and the start-up from an empty process to the first menu frame (scene build,
// session initialisation with the save file, first Update).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/UISystem.h"
#include "frontend/GSF_MainMenu.h"
#include "scenes/FrontendScenes.h"
#include "scenes/SceneBuilders.h"

namespace {
namespace fs = std::filesystem;

struct BenchFolder {
    BenchFolder() {
        std::string tmpl = (fs::temp_directory_path() / "curbside-menu-bench-XXXXXX").string();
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

void registerMenu() {
    cs::SceneManager::Register("MainMenu", cs::buildMainMenuScene);
    cs::registerFrontendScenes();
}

void freshProcess() {
    cs::Engine::reset();
    cs::GameManager::resetForTests();
    cs::SaveData::Instance.reset();
}

constexpr float kDt = 1.0f / 60.0f;

void BM_MenuFrame(benchmark::State& state) {
    BenchFolder folder;
    registerMenu();
    freshProcess();
    cs::SceneManager::LoadSceneNow("MainMenu");
    for (int i = 0; i < 120; ++i) cs::Engine::frame(kDt);  // past the set-up, the layout choice, the cascade
    for (auto _ : state) cs::Engine::frame(kDt);
    state.counters["graphics"] = static_cast<double>(cs::UISystem::graphicsInDrawOrder().size());
    state.counters["objects"] = static_cast<double>(cs::SceneManager::activeScene()->objectCount());
    freshProcess();
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuStartUpToFirstFrame(benchmark::State& state) {
    BenchFolder folder;
    registerMenu();
    for (auto _ : state) {
        state.PauseTiming();
        freshProcess();
        state.ResumeTiming();
        cs::SceneManager::LoadSceneNow("MainMenu");
        cs::Engine::frame(kDt);
        benchmark::DoNotOptimize(cs::GSF_MainMenu::instance.get());
    }
    freshProcess();
}
BENCHMARK(BM_MenuStartUpToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
