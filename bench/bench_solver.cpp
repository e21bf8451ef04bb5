// Solve time of the whole committed level pack on one core, and the solver's expansion rate on the
// boards that need a search (the rest are proven by the greedy peel alone).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "parkingjam/board/Solver.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace {

using namespace cs;

// Holds the level pack as two parallel lists, where goals[i] belongs to boards[i], so both must
// grow together. pack loads it once and hands the same copy to every benchmark; solveBoards then
// picks the boards, solves them repeatedly and reports rates.
struct Pack {
    std::vector<pj::Board> boards;
    std::vector<pj::Goal> goals;
};

const Pack& pack() {
    static const Pack p = [] {
        // Found relative to this source file, so the content folder must stay beside bench in the
        // tree.
        const auto dir = std::filesystem::path(__FILE__).parent_path() / "../content/parkingjam";
        const Templates t = loadTemplates(dir / "templates.json");
        Pack out;
        for (const LevelData& d : loadLevelPack(dir / "levels.json")) {
            out.boards.push_back(pj::boardFromLevel(d, t));
            out.goals.push_back(d.isCarOutLevel ? pj::Goal::CarOut : pj::Goal::AllOut);
        }
        return out;
    }();
    return p;
}

void solveBoards(benchmark::State& state, bool searchedOnly) {
    const Pack& p = pack();
    std::vector<std::size_t> which;
    // This selecting pass solves each board once, untimed, and drops those with no expansions.
    for (std::size_t i = 0; i < p.boards.size(); ++i)
        if (!searchedOnly || pj::solve(p.boards[i], p.goals[i]).expanded > 0) which.push_back(i);
    std::uint64_t expanded = 0, stored = 0;
    for (auto _ : state) {
        for (std::size_t i : which) {
            const pj::SolveResult r = pj::solve(p.boards[i], p.goals[i]);
            // Keeps the compiler from discarding a result that is otherwise unused.
            benchmark::DoNotOptimize(r.moves);
            expanded += r.expanded;
            stored += r.stored;
        }
    }
    state.counters["boards"] = static_cast<double>(which.size());
    // The total covers all iterations and is divided by the measured time: 40000 expansions in 2 s
    // show as 20000.
    state.counters["expanded/s"] = benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
    state.counters["stored/s"] = benchmark::Counter(static_cast<double>(stored), benchmark::Counter::kIsRate);
}

void BM_SolveWholePack(benchmark::State& state) { solveBoards(state, false); }
void BM_SolveSearchedBoards(benchmark::State& state) { solveBoards(state, true); }

BENCHMARK(BM_SolveWholePack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveSearchedBoards)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
