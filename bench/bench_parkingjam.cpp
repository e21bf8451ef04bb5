// Parking-jam board costs, headless: one frame of the heaviest board at rest and while a vehicle
// drives, one physics step of that board, and autoplay speed over a range of records as a multiple
// of real time (counter "realtimeX"; "realtimeXcpu" against CPU time). The autoplay range defaults
// to 1-300 (PJ_BENCH_LEVELS=A-B). PJ_BENCH_FRAMES=N runs the frame benchmarks for exactly N frames,
// so instruction counts under a profiler compare between builds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Render.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "parkingjam/Autoplayer.h"
#include "parkingjam/GenerateLevel.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/data/LevelData.h"
#include "core/AppOptions.h"
#include "scenes/ParkingJamScene.h"

namespace cs {
namespace {

constexpr float kDt = 1.0f / 60.0f;

void freshProcess(const char* tag) {
    Engine::reset();
    SceneManager::clearRegistry();
    Physics::resetSettings();
    const auto dir = std::filesystem::temp_directory_path() / (std::string("curbside-bench-") + tag);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Platform::setDataPath(dir.string());
    PlayerPrefs::Reload();
    GameManager::resetForTests();
    SaveData::Instance.reset();
    Debug::setEchoToStderr(false);
    // As a headless run of the game: nothing draws the particles or the scenery.
    Looks::drawn = false;
    registerParkingJamScene();
    SceneManager::Register("MainMenu", [](Scene&) {});
}

// The regular record with the most vehicles (ties: the larger board).
int heaviestLevel() {
    const auto pack = loadLevelPack(Resources::path("parkingjam/levels.json"));
    int best = 0;
    for (int i = 1; i < kRegularLevelCount; ++i) {
        const auto& a = pack[static_cast<size_t>(i)];
        const auto& b = pack[static_cast<size_t>(best)];
        if (a.vehiclePrefabIndexArr.size() > b.vehiclePrefabIndexArr.size() ||
            (a.vehiclePrefabIndexArr.size() == b.vehiclePrefabIndexArr.size() && a.envPatchIndex > b.envPatchIndex))
            best = i;
    }
    return best + 1;
}

// The heaviest board built and handed over for play.
void openHeaviestBoard(benchmark::State& state) {
    freshProcess("frame");
    const int level = heaviestLevel();
    EnsureSessionInitialized();
    SaveData::Instance->ParkingLevel = level;
    SceneManager::LoadSceneNow("ParkingJam");
    for (int i = 0; i < 600; ++i) {
        Engine::frame(kDt);
        auto* g = FindObjectOfType<GenerateLevel>();
        if (g && g->built) break;
    }
    for (int i = 0; i < 30; ++i) Engine::frame(kDt);
    if (SwipeManager::instance && SwipeManager::instance->bossLevelPopup)
        SwipeManager::instance->CheckOnPopUpClosed(SwipeManager::instance->bossLevelPopup.get());
    state.counters["level"] = level;
    state.counters["vehicles"] = ParkingJamLevel::instance ? ParkingJamLevel::instance->totalVehicles : 0;
}

void BM_HeaviestBoardFrameAtRest(benchmark::State& state) {
    openHeaviestBoard(state);
    for (auto _ : state) Engine::frame(kDt);
    Engine::reset();
}

// A vehicle kept driving into its neighbour: contacts, set-backs and velocity every frame.
void BM_HeaviestBoardFrameWhileDriving(benchmark::State& state) {
    openHeaviestBoard(state);
    std::vector<MovementScript*> vs;
    for (auto* ch : ParkingJamLevel::instance->vehiclesContainer->transform()->children())
        if (auto* m = ch->gameObject()->GetComponent<MovementScript>()) vs.push_back(m);
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Keep one vehicle on board driving; pick the next one when it has stopped or left.
        MovementScript* m = vs.empty() ? nullptr : vs[next % vs.size()];
        if (m && !m->startMoving && !m->isWaiting) {
            m->MoveForward = true;
            m->startMoving = true;
        } else if (m && (m->isWaiting || !m->startMoving)) {
            ++next;
        }
        state.ResumeTiming();
        Engine::frame(kDt);
    }
    Engine::reset();
}

void BM_HeaviestBoardPhysicsStep(benchmark::State& state) {
    openHeaviestBoard(state);
    Physics::autoSimulation = false;
    for (auto _ : state) Physics::Simulate(Time::fixedDeltaTime);
    Physics::autoSimulation = true;
    Engine::reset();
}

void BM_AutoplayRange(benchmark::State& state) {
    const char* env = std::getenv("PJ_BENCH_LEVELS");
    const std::string levels = env ? env : "1-300";
    double sim = 0, wall = 0, cpu = 0;
    int won = 0, played = 0;
    for (auto _ : state) {
        freshProcess("autoplay");
        AutoplayRun::get().reset();
        AppOptions::get() = AppOptions{};
        AppOptions::get().autoplay = true;
        AppOptions::get().headless = true;
        AppOptions::get().levels = levels;
        const auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        const double s0 = Time::time;
        SceneManager::LoadSceneNow("ParkingJam");
        while (!AutoplayRun::get().finished) Engine::frame(kDt);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        sim += Time::time - s0;
        for (const auto& r : AutoplayRun::get().results) won += r.won;
        played += static_cast<int>(AutoplayRun::get().results.size());
        Engine::reset();
    }
    state.counters["realtimeX"] = sim / wall;
    // The same against this process's CPU time: on a shared machine the wall clock also counts
    // the time other programs held the cores.
    state.counters["realtimeXcpu"] = cpu > 0 ? sim / cpu : 0.0;
    state.counters["won"] = won;
    state.counters["played"] = played;
    state.counters["simSeconds"] = sim;
}
}  // namespace
}  // namespace cs

int main(int argc, char** argv) {
    using namespace cs;
    const char* frames = std::getenv("PJ_BENCH_FRAMES");
    const long fixed = frames ? std::strtol(frames, nullptr, 10) : 0;
    auto frameBench = [&](const char* name, void (*fn)(benchmark::State&), long defaultIterations) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMicrosecond);
        if (fixed > 0)
            b->Iterations(fixed);
        else if (defaultIterations > 0)
            b->Iterations(defaultIterations);
    };
    frameBench("BM_HeaviestBoardFrameAtRest", BM_HeaviestBoardFrameAtRest, 0);
    // A fixed count keeps the driving sequence the same from run to run.
    frameBench("BM_HeaviestBoardFrameWhileDriving", BM_HeaviestBoardFrameWhileDriving, 600);
    frameBench("BM_HeaviestBoardPhysicsStep", BM_HeaviestBoardPhysicsStep, 0);
    benchmark::RegisterBenchmark("BM_AutoplayRange", BM_AutoplayRange)->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
