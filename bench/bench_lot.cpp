// Lot costs, headless: the navmesh build of each shipped lot (targets: at most 50 ms), one path
// query across the biggest lot (0.1 ms), and one whole frame of the biggest lot with 30 cars
// driving as crowd agents (0.5 ms).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "lot/CarHandler.h"
#include "lot/GameController.h"
#include "lot/LotContent.h"
#include "lot/LotNavigation.h"
#include "lot/StartStandHandler.h"
#include "scenes/LotManagementScene.h"

namespace cs {
namespace {

// Loaded on first use and kept for the life of the process, so references to its records stay
// valid and parsing happens once.
const std::vector<LotLevelRecord>& levels() {
    static const auto l = loadLotLevels(Resources::path("lot/levels.json"));
    return l;
}

// Gives each slot's bay a zone number from 1 to kMaxZones, never 0. Numbers repeat once the slots
// outnumber the zones: slot 0 gets 1, and so does slot kMaxZones.
std::vector<NavZone> zonesOf(const LotLevelRecord& L) {
    std::vector<NavZone> z;
    for (size_t i = 0; i < L.slots.size(); ++i)
        z.push_back({L.slots[i].bay, 1 + static_cast<int>(i) % kMaxZones});
    return z;
}

void BM_NavMeshBuild(benchmark::State& state) {
    const LotLevelRecord& L = levels()[static_cast<size_t>(state.range(0))];
    const auto zones = zonesOf(L);
    int polys = 0;
    for (auto _ : state) {
        // A new mesh per iteration makes each build start from nothing; its construction and
        // destruction are therefore part of the measured time, while the zone list is prepared
        // outside it.
        LotNavMesh nav;
        benchmark::DoNotOptimize(nav.build(L.walkable, L.obstacles, zones));
        polys = nav.polygonCount();
    }
    state.counters["slots"] = static_cast<double>(L.slots.size());
    state.counters["polygons"] = polys;
}
// The arguments are used directly as record indices, so the level file must hold at least eight
// records.
BENCHMARK(BM_NavMeshBuild)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_PathQueryAcrossTheBiggestLot(benchmark::State& state) {
    // The last record stands for the biggest lot, here and in the frame benchmark; reordering the
    // level file would change what both measure.
    const LotLevelRecord& L = levels().back();
    LotNavMesh nav;
    nav.build(L.walkable, L.obstacles, zonesOf(L));
    const glm::vec3 from = L.stands.front().stand.position, to = L.slots.back().park.position;
    size_t corners = 0;
    for (auto _ : state) {
        auto path = nav.findPath(from, to);
        corners = path.size();
        benchmark::DoNotOptimize(path);
    }
    state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_PathQueryAcrossTheBiggestLot)->Unit(benchmark::kMicrosecond);

void BM_LotFrameWith30CarsDriving(benchmark::State& state) {
    Engine::reset();
    SceneManager::clearRegistry();
    Physics::resetSettings();
    const auto dir = std::filesystem::temp_directory_path() / "curbside-bench-lot";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Platform::setDataPath(dir.string());
    PlayerPrefs::Reload();
    GameManager::resetForTests();
    // The session is put together by hand: a default save instead of one read from disk, and the
    // manager marked as initialised before the scene loads.
    SaveData::Instance = std::make_shared<SaveData>();
    GameManager::Instance().Initialized = true;
    Debug::setEchoToStderr(false);
    const int n = static_cast<int>(levels().size());
    // The cars below are placed with points from levels().back(), so the scene has to open that
    // same last record.
    SaveData::Instance->LotManagementLevel = n;
    registerLotManagementScene();
    SceneManager::LoadSceneNow("LotManagementAStar");
    GameController* gc = GameController::instance.get();
    // The supply stays idle, so the thirty cars are the bench's alone (none is sent to a stand).
    if (gc && gc->startPointRef) gc->startPointRef->autoStart = false;
    const LotLevelRecord& L = levels().back();
    // Thirty cars shuttle between the stand row's lane and the exit road, so they cross all the time.
    std::vector<NavAgent*> agents;
    for (CarHandler* car : FindObjectsOfType<CarHandler>(true)) {
        if (agents.size() == 30) break;
        // k is the car's index among those already taken. Start points wrap when there are fewer
        // slots than cars: with 20 slots, car 20 starts at slot 0. Odd cars head for the exit and
        // even ones for another slot, where the factor 7 scatters the targets: with 20 slots, car
        // 4 goes to slot 28 % 20 = 8.
        const size_t k = agents.size();
        const glm::vec3 p = L.slots[k % L.slots.size()].backOut;
        car->transform()->setPosition(p);
        NavAgent* a = car->agent();
        a->SetDestination(k % 2 ? L.exitPoint : L.slots[(k * 7) % L.slots.size()].backOut);
        a->setEnabled(true);
        a->setMayMove(true);
        agents.push_back(a);
    }
    // One untimed frame takes the first work after the cars are placed and given their
    // destinations.
    Engine::frame(1.0f / 60.0f);
    int active = 0;
    for (auto _ : state) {
        Engine::frame(1.0f / 60.0f);
        state.PauseTiming();
        // Turns arrived cars round so that the traffic never dies down: from the exit back to the
        // car's own slot, from anywhere else to the exit. The test compares exact positions, so
        // the exit must be set from the same L.exitPoint. This runs with the timer paused to keep
        // the upkeep out of the frame cost.
        for (size_t k = 0; k < agents.size(); ++k)
            if (agents[k]->reachedEnd())
                agents[k]->SetDestination(agents[k]->destination() == L.exitPoint
                                              ? L.slots[k % L.slots.size()].backOut
                                              : L.exitPoint);
        // Overwritten on each pass, so the counter shows the number of active agents after the
        // last frame only.
        active = gc && gc->navigation ? gc->navigation->activeAgents() : 0;
        state.ResumeTiming();
    }
    state.counters["agents"] = active;
    SceneManager::shutdown();
}
// The fixed count covers 50 simulated seconds, so runs compare the same stretch of traffic.
BENCHMARK(BM_LotFrameWith30CarsDriving)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
}  // namespace cs

BENCHMARK_MAIN();
