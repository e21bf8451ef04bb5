// Hexa parking costs: proving every shipped level with the solver (target: all 60 within 1 s), and
// one headless frame of the largest level at rest and while a car drives (target: 0.2 ms).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/GameManager.h"
#include "core/PlayerPrefHandler.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "hexa/HexaParkingLevel.h"
#include "hexa/HexaParkingManager.h"
#include "hexa/Node.h"
#include "hexa/data/HexaSolver.h"
#include "scenes/HexaParkingScene.h"

namespace cs {
namespace {

constexpr float kDt = 1.0f / 60.0f;

void BM_HexaSolveAllLevels(benchmark::State& state) {
    const auto pack = hexa::loadLevelPack(Resources::path("hexa/levels.json"));
    std::uint64_t expanded = 0;
    int taps = 0;
    for (auto _ : state) {
        expanded = 0;
        taps = 0;
        for (const auto& rec : pack) {
            const hexa::SolveResult r = hexa::solve(hexa::makeGraph(rec), hexa::startArrangement(rec));
            expanded += r.expanded;
            taps += r.taps;
            benchmark::DoNotOptimize(r.plan.data());
        }
    }
    state.counters["levels"] = static_cast<double>(pack.size());
    state.counters["expanded"] = static_cast<double>(expanded);
    state.counters["taps"] = taps;
}
BENCHMARK(BM_HexaSolveAllLevels)->Unit(benchmark::kMillisecond);

// The level with the most nodes (ties: the later one), opened in the real scene.
int openLargestLevel(const char* tag) {
    Engine::reset();
    SceneManager::clearRegistry();
    Physics::resetSettings();
    const auto dir = std::filesystem::temp_directory_path() / (std::string("curbside-bench-hexa-") + tag);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Platform::setDataPath(dir.string());
    PlayerPrefs::Reload();
    GameManager::resetForTests();
    SaveData::Instance.reset();
    Debug::setEchoToStderr(false);
    registerHexaParkingScene();
    const auto pack = hexa::loadLevelPack(Resources::path("hexa/levels.json"));
    int best = 0;
    for (int i = 0; i < static_cast<int>(pack.size()); ++i)
        if (pack[static_cast<size_t>(i)].nodes.size() >= pack[static_cast<size_t>(best)].nodes.size())
            best = i;
    PlayerPrefHandler::CurrentLevelIndex(best + 1);
    SceneManager::LoadSceneNow("HPGamePlay");
    for (int i = 0; i < 30; ++i) Engine::frame(kDt);
    return best + 1;
}

void BM_HexaFrameLargestLevelAtRest(benchmark::State& state) {
    const int level = openLargestLevel("rest");
    for (auto _ : state) Engine::frame(kDt);
    state.counters["level"] = level;
    state.counters["nodes"] =
        HexaParkingManager::Instance ? static_cast<double>(HexaParkingManager::Instance->nodes.size()) : 0;
    Engine::reset();
}
BENCHMARK(BM_HexaFrameLargestLevelAtRest)->Unit(benchmark::kMicrosecond);

// Frames while one car after another drives: whichever node can move is tapped as soon as input
// is back, so nearly every timed frame has a car on the road.
void BM_HexaFrameLargestLevelDriving(benchmark::State& state) {
    const int level = openLargestLevel("drive");
    HexaParkingManager* mgr = HexaParkingManager::Instance.get();
    int moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bool driving = false;
        for (const Ref<Node>& n : mgr->nodes) driving = driving || (n && n->driving());
        if (!driving && mgr->tappingEnabled)
            for (const Ref<Node>& n : mgr->nodes)
                if (n && n->vehicle && n->availableNode.node && n->tapCollider()->enabled()) {
                    n->OnTap();
                    ++moves;
                    break;
                }
        state.ResumeTiming();
        Engine::frame(kDt);
    }
    state.counters["level"] = level;
    state.counters["moves"] = moves;
    Engine::reset();
}
BENCHMARK(BM_HexaFrameLargestLevelDriving)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cs

BENCHMARK_MAIN();
