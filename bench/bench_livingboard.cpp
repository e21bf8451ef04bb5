// Living-board costs, headless: one frame of the heaviest board whose record holds pedestrians
// (walking, probing ahead every frame) and of the heaviest train board (the train on its loop).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "parkingjam/GenerateLevel.h"
#include "parkingjam/Hint.h"
#include "parkingjam/MovingObstacles.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/Waypoints.h"
#include "parkingjam/board/Solver.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"
#include "scenes/ParkingJamScene.h"

namespace cs {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The regular record with the most vehicles among those `keep` accepts.
int heaviest(const std::function<bool(const LevelData&, const Templates&)>& keep) {
    const auto pack = loadLevelPack(Resources::path("parkingjam/levels.json"));
    const Templates t = loadTemplates(Resources::path("parkingjam/templates.json"));
    int best = -1;
    for (int i = 0; i < kRegularLevelCount; ++i) {
        const auto& a = pack[static_cast<size_t>(i)];
        if (!keep(a, t)) continue;
        if (best < 0 ||
            a.vehiclePrefabIndexArr.size() > pack[static_cast<size_t>(best)].vehiclePrefabIndexArr.size())
            best = i;
    }
    return best + 1;
}

// Wipes the engine and session state, opens the given level and runs it until it is ready to be
// timed. The record facts go into the benchmark's counters here, while the scene still exists,
// because the callers end with Engine::reset.
void openBoard(benchmark::State& state, int level) {
    Engine::reset();
    SceneManager::clearRegistry();
    Physics::resetSettings();
    const auto dir = std::filesystem::temp_directory_path() / "curbside-bench-living";
    // The folder name is the same on each call, so it is emptied first; otherwise a save left by
    // the previous benchmark would be found again.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The path has to be set before the reload, so that the preferences are read from the empty
    // folder.
    Platform::setDataPath(dir.string());
    PlayerPrefs::Reload();
    GameManager::resetForTests();
    SaveData::Instance.reset();
    Debug::setEchoToStderr(false);
    registerParkingJamScene();
    SceneManager::Register("MainMenu", [](Scene&) {});
    // SaveData::Instance was reset above, so the session must be initialised before the next line
    // writes through it. The level in turn has to be in place before the scene loads.
    EnsureSessionInitialized();
    SaveData::Instance->ParkingLevel = level;
    SceneManager::LoadSceneNow("ParkingJam");
    // Building may spread over frames. The loop stops at the first frame that reports the board
    // built and gives up after 600, which is 10 simulated seconds at kDt.
    for (int i = 0; i < 600; ++i) {
        Engine::frame(kDt);
        auto* g = FindObjectOfType<GenerateLevel>();
        if (g && g->built) break;
    }
    // Another half second of frames lets the fresh board settle, so the timed loop does not start
    // on the build's aftermath.
    for (int i = 0; i < 30; ++i) Engine::frame(kDt);
    state.counters["level"] = level;
    state.counters["vehicles"] = ParkingJamLevel::instance ? ParkingJamLevel::instance->totalVehicles : 0;
    state.counters["walkers"] = static_cast<double>(FindObjectsOfType<PedestrianWalker>().size());
    state.counters["trains"] = static_cast<double>(FindObjectsOfType<TrainHurdle>().size());
}

void BM_PedestrianBoardFrame(benchmark::State& state) {
    openBoard(state, heaviest([](const LevelData& d, const Templates&) {
                  return !d.characterPrefabIndexArr.empty();
              }));
    for (auto _ : state) Engine::frame(kDt);
    Engine::reset();
}
BENCHMARK(BM_PedestrianBoardFrame)->Unit(benchmark::kMicrosecond);

void BM_TrainBoardFrame(benchmark::State& state) {
    openBoard(state, heaviest([](const LevelData& d, const Templates& t) {
                  // One hurdle tagged "train" is enough to accept the record. The indices refer to
                  // the template list, and at() throws on one that lies outside it.
                  for (int h : d.hurdlePrefabIndexArr)
                      if (t.hurdles.at(static_cast<size_t>(h)).tag == "train") return true;
                  return false;
              }));
    for (auto _ : state) Engine::frame(kDt);
    Engine::reset();
}
BENCHMARK(BM_TrainBoardFrame)->Unit(benchmark::kMicrosecond);

// The hint's answer on the board it takes longest to solve from its start (every record timed
// once, the slowest kept), the way the "?" button asks: read the live board, solve, take the first swipe.
void BM_HintOnTheHardestBoard(benchmark::State& state) {
    const auto pack = loadLevelPack(Resources::path("parkingjam/levels.json"));
    const Templates t = loadTemplates(Resources::path("parkingjam/templates.json"));
    int hardest = 1;
    // Starts below any possible duration, so the first record is always taken as the slowest so
    // far.
    double worst = -1.0;
    for (int i = 0; i < kRegularLevelCount; ++i) {
        const pj::Board b = pj::boardFromLevel(pack[static_cast<size_t>(i)], t);
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pj::solve(b, pj::Goal::AllOut));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > worst) {
            worst = ms;
            hardest = i + 1;
        }
    }
    // The board is opened only after the survey, so neither the survey nor the scene set-up falls
    // inside the timed loop.
    openBoard(state, hardest);
    auto* hint = SwipeManager::instance ? SwipeManager::instance->GetComponent<HintController>() : nullptr;
    // Collects the live vehicle objects once, from the container the opened board filled; this
    // needs openBoard to have run.
    std::vector<Ref<GameObject>> objs;
    for (auto* ch : ParkingJamLevel::instance->vehiclesContainer->transform()->children())
        objs.emplace_back(ch->gameObject());
    // `hardest` is a one-based level number, hence the minus one to get back to the pack index.
    const pj::Board initial = pj::boardFromLevel(pack[static_cast<size_t>(hardest - 1)], t);
    // No engine frame runs between iterations and the arguments stay the same, so each pass asks
    // about the same position.
    for (auto _ : state) benchmark::DoNotOptimize(nextSwipe(initial, objs, pj::Goal::AllOut));
    state.counters["hintReady"] = hint && hint->hintButton && hint->hintButton->activeSelf();
    Engine::reset();
}
BENCHMARK(BM_HintOnTheHardestBoard)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cs

BENCHMARK_MAIN();
