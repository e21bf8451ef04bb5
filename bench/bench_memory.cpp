// Memory over a long session: plays parking-jam records 1..N (default 300, CURBSIDE_MEM_BOARDS=N)
// in one process, the way the autoplayer does, and reports resident memory and heap in use after
// boards 1, 30, 100 and N, the growth per board from board 30 on (least squares, bytes per board)
// and the ratio of resident memory after N boards to after 30 (target: 1.2 or less).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MemoryStats.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "parkingjam/Autoplayer.h"
#include "core/AppOptions.h"
#include "scenes/ParkingJamScene.h"

namespace cs {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Text that is not a number becomes 0 through atoi and, like any value out of range, falls back to
// 300. The lower limit is 31 because the growth fit starts at board 30 and needs two points to
// have a slope.
int boardCount() {
    const char* env = std::getenv("CURBSIDE_MEM_BOARDS");
    const int n = env ? std::atoi(env) : 300;
    return n >= 31 && n <= kLevelRecordCount ? n : 300;
}

// Slope of y over x by least squares: bytes gained per board.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
    mx /= static_cast<double>(x.size());
    my /= static_cast<double>(y.size());
    double num = 0, den = 0;
    for (size_t i = 0; i < x.size(); ++i) num += (x[i] - mx) * (y[i] - my), den += (x[i] - mx) * (x[i] - mx);
    return den > 0 ? num / den : 0.0;
}

void BM_MemoryOverBoards(benchmark::State& state) {
    const int n = boardCount();
    for (auto _ : state) {
        Engine::reset();
        SceneManager::clearRegistry();
        Physics::resetSettings();
        const auto dir = std::filesystem::temp_directory_path() / "curbside-bench-memory";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Platform::setDataPath(dir.string());
        PlayerPrefs::Reload();
        GameManager::resetForTests();
        SaveData::Instance.reset();
        Debug::setEchoToStderr(false);
        registerParkingJamScene();
        SceneManager::Register("MainMenu", [](Scene&) {});
        // The frame loop below ends on this object's finished flag, so the run state is cleared
        // before the scene loads.
        AutoplayRun::get().reset();
        // Starts from default options so that nothing set earlier in the process carries over. The
        // options must be complete before the scene is loaded.
        AppOptions::get() = AppOptions{};
        AppOptions::get().autoplay = true;
        AppOptions::get().headless = true;
        AppOptions::get().levels = "1-" + std::to_string(n);
        SceneManager::LoadSceneNow("ParkingJam");
        while (!AutoplayRun::get().finished) Engine::frame(kDt);
    }
    const auto& results = AutoplayRun::get().results;
    // The code below takes entry i to be board i + 1. With a different number of entries the
    // figures would belong to the wrong boards, so an error is reported instead.
    if (static_cast<int>(results.size()) != n) {
        state.SkipWithError("the autoplayer did not play every board");
        return;
    }
    std::vector<double> x, rss, heap;
    // Index 29 is board 30; the earlier boards are left out because caches and pools filling up
    // would look like growth. A run of 300 gives 271 samples, turned from KB into bytes for the
    // fit.
    for (int i = 29; i < n; ++i) {
        x.push_back(i + 1);
        rss.push_back(static_cast<double>(results[static_cast<size_t>(i)].rssKb) * 1024.0);
        heap.push_back(static_cast<double>(results[static_cast<size_t>(i)].heapKb) * 1024.0);
    }
    // Takes a one-based board number, so at(30) reads entry 29.
    auto at = [&](int board) { return results[static_cast<size_t>(board - 1)]; };
    std::printf("%8s %10s %10s\n", "boards", "rss KB", "heap KB");
    for (int b : {1, 30, 100, n}) std::printf("%8d %10zu %10zu\n", b, at(b).rssKb, at(b).heapKb);
    int won = 0;
    for (const auto& r : results) won += r.won;
    state.counters["boards"] = n;
    state.counters["won"] = won;
    state.counters["rssKbAt30"] = static_cast<double>(at(30).rssKb);
    state.counters["rssKbAtN"] = static_cast<double>(at(n).rssKb);
    // For example, 120000 KB after the last board against 100000 KB after board 30 gives 1.2, just
    // within the target.
    state.counters["rssRatioNto30"] = static_cast<double>(at(n).rssKb) / static_cast<double>(at(30).rssKb);
    state.counters["rssBytesPerBoard"] = slope(x, rss);
    state.counters["heapBytesPerBoard"] = slope(x, heap);
    state.counters["cachedMeshes"] = static_cast<double>(Mesh::cachedCount());
    Engine::reset();
}
// Exactly one pass: a second one in the same process would start from memory the first had already
// grown.
BENCHMARK(BM_MemoryOverBoards)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace cs

BENCHMARK_MAIN();
