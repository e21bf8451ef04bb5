// Board codes and the daily board: encode and decode of pack records (the 12-vehicle boards and
// the largest), and the daily board made and proven from its date.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "parkingjam/board/BoardCode.h"
#include "parkingjam/board/Daily.h"
#include "parkingjam/board/SolverWorker.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace {

using namespace cs;

const std::filesystem::path kContent = std::filesystem::path(__FILE__).parent_path() / "../content/parkingjam";

const Templates& templates() {
    static const Templates t = loadTemplates(kContent / "templates.json");
    return t;
}

const LevelData& recordWithVehicles(std::size_t wanted) {
    static const std::vector<LevelData> pack = loadLevelPack(kContent / "levels.json");
    const LevelData* best = &pack.front();
    for (const LevelData& d : pack)
        if (d.vehiclePrefabIndexArr.size() == wanted) return d;
        else if (d.vehiclePrefabIndexArr.size() > best->vehiclePrefabIndexArr.size()) best = &d;
    return *best;
}

void BM_EncodeBoardCode(benchmark::State& state) {
    const LevelData& d = recordWithVehicles(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(pj::encodeBoardCode(d, templates()));
    state.counters["vehicles"] = static_cast<double>(d.vehiclePrefabIndexArr.size());
}

void BM_DecodeBoardCode(benchmark::State& state) {
    const LevelData& d = recordWithVehicles(static_cast<std::size_t>(state.range(0)));
    const std::string code = pj::encodeBoardCode(d, templates());
    for (auto _ : state) benchmark::DoNotOptimize(pj::decodeBoardCode(code, templates()));
    state.counters["letters"] = static_cast<double>(code.size());
}

// A week of dates, Monday to Sunday: the weekday sets the difficulty.
void BM_DailyBoardMadeAndProven(benchmark::State& state) {
    const pj::CalendarDate date{2027, 3, 1 + static_cast<int>(state.range(0))};
    int optimum = 0;
    for (auto _ : state) optimum = pj::makeDailyBoard(date, templates()).optimum;
    state.counters["weekday"] = pj::weekdayOf(date);
    state.counters["optimum"] = optimum;
}

// The editor's verdict: a board of 15 vehicles handed to the solver's thread, timed from the
// hand-over to the verdict, one edit after another (every other board with a vehicle taken off, as
// a drag off the grid would). Arg 0: the pack's 15-vehicle boards; arg 1: its boards of 14 to 16
// vehicles that the greedy peel does not clear, so the search runs.
void BM_EditorVerdict15Vehicles(benchmark::State& state) {
    static const std::vector<LevelData> pack = loadLevelPack(kContent / "levels.json");
    const bool searched = state.range(0) == 1;
    std::vector<pj::Board> boards;
    for (const LevelData& d : pack) {
        const std::size_t n = d.vehiclePrefabIndexArr.size();
        if (d.isCarOutLevel || (searched ? n < 14 || n > 16 : n != 15)) continue;
        pj::Board b = pj::boardFromLevel(d, templates());
        if (!searched || !pj::greedyPeel(b).cleared) boards.push_back(std::move(b));
    }
    pj::SolverWorker worker;
    std::size_t i = 0;
    int solved = 0;
    for (auto _ : state) {
        pj::Board b = boards[i++ % boards.size()];
        if (i % 2 == 0) b.vehicles.back().onBoard = false;
        worker.submit(std::move(b), pj::Goal::AllOut);
        solved += worker.wait().kind == pj::Verdict::Kind::Solvable;
    }
    state.counters["boards"] = static_cast<double>(boards.size());
    state.counters["solved"] = solved;
}

BENCHMARK(BM_EditorVerdict15Vehicles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeBoardCode)->Arg(12)->Arg(33)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeBoardCode)->Arg(12)->Arg(33)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DailyBoardMadeAndProven)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
