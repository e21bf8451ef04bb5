// The slide rule and the optimal solver on boards small enough to count by hand, and against a
// plain breadth-first search over applyMove on random boards.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>

#include "BoardText.h"
#include "parkingjam/board/Solver.h"

namespace cs::pj {
namespace {

using test::boardFromText;
constexpr Facing PX = Facing::PosX, NX = Facing::NegX, PZ = Facing::PosZ, NZ = Facing::NegZ;

struct SlideCase {
    const char* name;
    std::vector<std::string> board;
    Facing facing;  // of vehicle A
    SlideKind forward, backward;
    int forwardCells, backwardCells;
};

class SlideRule : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlideRule, ForwardAndBackward) {
    const SlideCase& c = GetParam();
    const Board b = boardFromText(c.board, {{'A', c.facing}, {'B', NZ}});
    const SlideOutcome f = slideOutcome(b, {0, true});
    const SlideOutcome k = slideOutcome(b, {0, false});
    EXPECT_EQ(f.kind, c.forward);
    EXPECT_EQ(k.kind, c.backward);
    if (f.kind == SlideKind::Slide) {
        EXPECT_EQ(f.cells, c.forwardCells);
    }
    if (k.kind == SlideKind::Slide) {
        EXPECT_EQ(k.cells, c.backwardCells);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Board, SlideRule,
    ::testing::Values(
        SlideCase{"LeavesBothWays", {"....", ".AA."}, PX, SlideKind::Leave, SlideKind::Leave, 0, 0},
        SlideCase{"StopsBeforeHurdleAndVehicle", {"#.AA..B", "......B"}, PX, SlideKind::Slide, SlideKind::Slide, 2, 1},
        SlideCase{"FacingMinusXSwapsEnds", {"#.AA..B", "......B"}, NX, SlideKind::Slide, SlideKind::Slide, 1, 2},
        SlideCase{"BlockedBothWays", {"#AA#"}, PX, SlideKind::Blocked, SlideKind::Blocked, 0, 0},
        SlideCase{"WaterInTheLaneDrowns", {"~.AA.."}, PX, SlideKind::Leave, SlideKind::Drown, 0, 0},
        SlideCase{"WaterBeforeAHurdleStillDrowns", {"AA~.#"}, PX, SlideKind::Drown, SlideKind::Leave, 0, 0},
        SlideCase{"VerticalFacingMinusZ", {".", "A", "A", "#"}, NZ, SlideKind::Blocked, SlideKind::Leave, 0, 0},
        SlideCase{"VerticalFacingPlusZ", {"#", ".", "A", "A", "."}, PZ, SlideKind::Slide, SlideKind::Leave, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct SolveCase {
    const char* name;
    std::vector<std::string> board;
    std::map<char, Facing> facing;
    char carOut;
    Goal goal;
    int optimal;  // -1: proven unsolvable
};

class SolveOptimal : public ::testing::TestWithParam<SolveCase> {};

TEST_P(SolveOptimal, CountsAndReplays) {
    const SolveCase& c = GetParam();
    const Board b = boardFromText(c.board, c.facing, c.carOut);
    const SolveResult r = solve(b, c.goal);
    EXPECT_FALSE(r.limitReached);
    ASSERT_EQ(r.solved, c.optimal >= 0);
    if (!r.solved) return;
    EXPECT_EQ(r.moves, c.optimal);
    ASSERT_EQ(static_cast<int>(r.plan.size()), r.moves);
    Board replay = b;
    for (const Move& m : r.plan) ASSERT_TRUE(applyMove(replay, m));
    EXPECT_TRUE(goalReached(replay, c.goal));
}

// The interlock: nothing can leave at first; V slides up one cell against B, then H, W, B and V
// leave: five swipes for four vehicles.
const std::vector<std::string> kInterlock = {"....#.", ".#BBW.", "....W.", "..A...", "..AHH#", "..#..."};

INSTANTIATE_TEST_SUITE_P(
    Solver, SolveOptimal,
    ::testing::Values(
        SolveCase{"SingleVehicle", {"....", ".AA."}, {{'A', PX}}, 0, Goal::AllOut, 1},
        SolveCase{"ExitBehindWhenAheadIsWalled", {"#AA.", "...."}, {{'A', NX}}, 0, Goal::AllOut, 1},
        SolveCase{"BlockedBothWaysIsUnsolvable", {"#AA#"}, {{'A', PX}}, 0, Goal::AllOut, -1},
        SolveCase{"WaterOneSideHurdleOtherIsUnsolvable", {"~AA#"}, {{'A', PX}}, 0, Goal::AllOut, -1},
        SolveCase{"WaterIsNoExit",
                  // Down through the water would take one swipe; T has to wait for B instead.
                  {"BB.", "T..", "T..", "~.."},
                  {{'T', PZ}, {'B', PX}}, 'T', Goal::CarOut, 2},
        SolveCase{"WaitsForTheBlocker", {"...B", "#AAB", "...."}, {{'A', PX}, {'B', PZ}}, 0, Goal::AllOut, 2},
        SolveCase{"Interlock", kInterlock, {{'A', PZ}, {'B', PX}, {'H', NX}, {'W', NZ}}, 0, Goal::AllOut, 5},
        SolveCase{"CarOutIgnoresOthers",
                  // T leaves right once B has gone down; C never needs to move.
                  {"C..#", "C..#", "#TTB", "...B"},
                  {{'T', PX}, {'B', PZ}, {'C', PZ}}, 'T', Goal::CarOut, 2},
        SolveCase{"CarOutAllOutDiffers", {"C..#", "C..#", "#TTB", "...B"}, {{'T', PX}, {'B', PZ}, {'C', PZ}}, 'T',
                  Goal::AllOut, 3},
        SolveCase{"ASlideIntoTheLaneJustLeftIsKept",
                  // A leaves row 2 to the right, I and G drop into it and J is free: four swipes.
                  // I first would wall A in, so I's slide after A's is not one of a commuting
                  // pair the search may take in the other order.
                  {"..KEE#", ".~K.GI", "#JJ.GI", "..BAA.", "..B...", ".~.LLL"},
                  {{'A', PX}, {'B', PZ}, {'E', PX}, {'G', PZ}, {'I', PZ}, {'J', PX}, {'K', PZ}, {'L', NX}}, 'J',
                  Goal::CarOut, 4},
        SolveCase{"PinwheelDeadlock",
                  {"...#.", "#AAB.", ".D.B.", ".DCC#", ".#..."},
                  {{'A', PX}, {'B', PZ}, {'C', PX}, {'D', PZ}}, 0, Goal::AllOut, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Plain breadth-first search over the reference slide rule: slow, obviously right.
int referenceOptimum(const Board& start, Goal goal) {
    auto key = [](const Board& b) {
        std::vector<int> k;
        for (const BoardVehicle& v : b.vehicles) k.push_back(v.onBoard ? v.col * 16 + v.row : -1);
        return k;
    };
    std::set<std::vector<int>> seen{key(start)};
    std::deque<std::pair<Board, int>> q{{start, 0}};
    while (!q.empty()) {
        auto [b, d] = q.front();
        q.pop_front();
        if (goalReached(b, goal)) return d;
        for (int i = 0; i < static_cast<int>(b.vehicles.size()); ++i)
            for (bool f : {true, false}) {
                Board n = b;
                if (applyMove(n, {i, f}) && seen.insert(key(n)).second) q.emplace_back(n, d + 1);
            }
    }
    return -1;
}

Board randomBoard(std::mt19937& rng, int cols, int rows, int vehicles, int hurdles, int water) {
    Board b;
    b.cols = cols;
    b.rows = rows;
    b.cells.assign(static_cast<std::size_t>(cols * rows), Cell::Free);
    auto freeCell = [&](int c, int r) {
        return b.inside(c, r) && b.cell(c, r) == Cell::Free && b.vehicleAt(c, r) < 0;
    };
    std::uniform_int_distribution<int> col(0, cols - 1), row(0, rows - 1), face(0, 3), len(2, 3);
    for (int k = 0; k < hurdles + water; ++k) {
        const int c = col(rng), r = row(rng);
        if (freeCell(c, r)) b.cells[static_cast<std::size_t>(r * cols + c)] = k < hurdles ? Cell::Hurdle : Cell::Water;
    }
    for (int tries = 0; tries < 200 && static_cast<int>(b.vehicles.size()) < vehicles; ++tries) {
        BoardVehicle v;
        v.facing = static_cast<Facing>(face(rng));
        v.cells = len(rng);
        v.col = col(rng);
        v.row = row(rng);
        bool ok = true;
        for (int k = 0; k < v.cells; ++k)
            ok = ok && (v.horizontal() ? freeCell(v.col + k, v.row) : freeCell(v.col, v.row + k));
        if (ok) b.vehicles.push_back(v);
    }
    b.carOutVehicle = 0;
    b.carOutCount = 1;
    b.vehicles[0].isCarOutVehicle = true;
    return b;
}

// The solver's answer against the plain search's: the same count, and a plan that replays to the
// goal.
::testing::AssertionResult matchesReference(const Board& b, Goal goal, bool& solved) {
    const int expected = referenceOptimum(b, goal);
    const SolveResult r = solve(b, goal);
    solved = r.solved;
    if (r.limitReached) return ::testing::AssertionFailure() << "state limit reached";
    if ((r.solved ? r.moves : -1) != expected)
        return ::testing::AssertionFailure() << (r.solved ? r.moves : -1) << " swipes, expected " << expected;
    Board replay = b;
    for (const Move& m : r.plan)
        if (!applyMove(replay, m)) return ::testing::AssertionFailure() << "the plan does not replay";
    if (r.solved && !goalReached(replay, goal)) return ::testing::AssertionFailure() << "the plan misses the goal";
    return ::testing::AssertionSuccess();
}

TEST(Solver, AgreesWithPlainBreadthFirstSearchOnRandomBoards) {
    std::mt19937 rng(12345);
    int solvedCount = 0, searched = 0;
    for (int n = 0; n < 300; ++n) {
        const Board b = randomBoard(rng, 4 + n % 3, 4 + n % 2, 4 + n % 4, n % 4, n % 3 == 0 ? 1 : 0);
        for (Goal goal : {Goal::AllOut, Goal::CarOut}) {
            const int expected = referenceOptimum(b, goal);
            const SolveResult r = solve(b, goal);
            ASSERT_FALSE(r.limitReached);
            ASSERT_EQ(r.solved ? r.moves : -1, expected) << "board " << n;
            solvedCount += r.solved;
            searched += r.expanded > 0;
            if (!r.solved) continue;
            Board replay = b;
            for (const Move& m : r.plan) ASSERT_TRUE(applyMove(replay, m));
            ASSERT_TRUE(goalReached(replay, goal));
        }
    }
    // The sample must exercise both answers and the search, not just the greedy peel.
    EXPECT_GT(solvedCount, 100);
    EXPECT_GT(searched, 100);
}

// The train's row: crossing it is a swipe like any other, stopping on it is none.
TEST(TrainRow, ASlideThatWouldStopOnItIsNoMoveAndTheSolverWaitsInstead) {
    // Top row first: the track is row 3; A slides up against B and would stop across it.
    Board b = boardFromText({"#BB.", "....", ".A..", ".A..", ".#.."}, {{'A', PZ}, {'B', PX}});
    b.trackRow = 3;
    EXPECT_EQ(slideOutcome(b, {0, true}).kind, SlideKind::OnTrack);
    Board after = b;
    EXPECT_FALSE(applyMove(after, {0, true}));
    const SolveResult r = solve(b, Goal::AllOut);
    ASSERT_TRUE(r.solved);
    EXPECT_EQ(r.plan, (std::vector<Move>{{1, true}, {0, true}}));  // B first, then A leaves across
    b.trackRow = -1;
    EXPECT_EQ(slideOutcome(b, {0, true}).kind, SlideKind::Slide);
}

TEST(Solver, AgreesWithBreadthFirstSearchWithATrainRow) {
    std::mt19937 rng(777);
    int solvedCount = 0, stopsRefused = 0;
    for (int n = 0; n < 200; ++n) {
        Board b = randomBoard(rng, 4 + n % 3, 5 + n % 2, 4 + n % 3, 1 + n % 3, 0);
        b.trackRow = static_cast<int>(rng() % static_cast<unsigned>(b.rows));
        for (int v = 0; v < static_cast<int>(b.vehicles.size()); ++v)
            for (bool f : {true, false}) stopsRefused += slideOutcome(b, {v, f}).kind == SlideKind::OnTrack;
        bool solved = false;
        ASSERT_TRUE(matchesReference(b, Goal::AllOut, solved)) << "board " << n;
        solvedCount += solved;
    }
    EXPECT_GT(solvedCount, 50);
    EXPECT_GT(stopsRefused, 20);
}

// Past sixteen vehicles a state takes a second key word. Sixteen vehicles walled in by hurdles
// below the puzzle come first, so every vehicle that can move lives in the second word.
Board behindSixteenWalledIn(const Board& puzzle) {
    constexpr int kWidth = 13, kBelow = 5;  // four rows of "#AA#BB#CC#DD#" and a row of hurdles
    Board b;
    b.cols = kWidth;
    b.rows = puzzle.rows + kBelow;
    b.cells.assign(static_cast<std::size_t>(b.cols * b.rows), Cell::Free);
    for (int c = 0; c < kWidth; ++c) b.cells[static_cast<std::size_t>((kBelow - 1) * kWidth + c)] = Cell::Hurdle;
    for (int r = 0; r + 1 < kBelow; ++r)
        for (int k = 0; k < 4; ++k) {
            b.cells[static_cast<std::size_t>(r * kWidth + 3 * k)] = Cell::Hurdle;
            BoardVehicle v;
            v.facing = Facing::PosX;
            v.col = 3 * k + 1;
            v.row = r;
            b.vehicles.push_back(v);
        }
    b.cells[static_cast<std::size_t>(kWidth - 1)] = Cell::Hurdle;
    for (int r = 0; r + 1 < kBelow; ++r) b.cells[static_cast<std::size_t>(r * kWidth + kWidth - 1)] = Cell::Hurdle;
    for (int r = 0; r < puzzle.rows; ++r)
        for (int c = 0; c < puzzle.cols; ++c)
            b.cells[static_cast<std::size_t>((r + kBelow) * kWidth + c)] = puzzle.cell(c, r);
    b.carOutVehicle = static_cast<int>(b.vehicles.size()) + puzzle.carOutVehicle;
    b.carOutCount = 1;
    for (BoardVehicle v : puzzle.vehicles) {
        v.row += kBelow;
        b.vehicles.push_back(v);
    }
    return b;
}

TEST(Solver, AgreesWithBreadthFirstSearchPastSixteenVehicles) {
    std::mt19937 rng(2024);
    int solvedCount = 0;
    for (int n = 0; n < 60; ++n) {
        const Board b = behindSixteenWalledIn(randomBoard(rng, 4 + n % 3, 4 + n % 2, 4 + n % 3, n % 3, n % 4 == 0));
        ASSERT_GT(b.vehicles.size(), 16u);
        bool solved = false;
        ASSERT_TRUE(matchesReference(b, Goal::CarOut, solved)) << "board " << n;
        solvedCount += solved;
    }
    EXPECT_GT(solvedCount, 20);
}

TEST(Solver, StateLimitIsReportedNotMistakenForUnsolvable) {
    const Board b = boardFromText(kInterlock, {{'A', PZ}, {'B', PX}, {'H', NX}, {'W', NZ}});
    const SolveResult r = solve(b, Goal::AllOut, SolveOptions{2});
    EXPECT_FALSE(r.solved);
    EXPECT_TRUE(r.limitReached);
}

TEST(Peel, CountsRoundsAndFreeVehicles) {
    // A is free; B waits for A; C waits for B.
    const Board b = boardFromText({"#...", "BCC#", "B...", "A...", "A..."}, {{'A', NZ}, {'B', PZ}, {'C', PX}});
    const PeelResult p = greedyPeel(b);
    EXPECT_TRUE(p.cleared);
    EXPECT_EQ(p.freeAtStart, 1);
    EXPECT_EQ(p.rounds, 3);
    EXPECT_EQ(p.order.size(), 3u);
}

}  // namespace
}  // namespace cs::pj
