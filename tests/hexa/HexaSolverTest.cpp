// The hexa records, their checks and the solver, without the engine: deterministic taps by link
// priority, the validator's refusals, forward proofs (including a start the goal cannot be reached
// from), and the shipped pack's proof and difficulty curve.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "hexa/HexaFixtures.h"
#include "hexa/data/HexaSolver.h"
#include "levels/HexaPack.h"

namespace cs {
namespace {

using namespace hexa;

// Checks the hexa rules on plain data. A LevelRecord is turned into a fixed Graph and a starting
// Arrangement; tapTarget picks where a tapped car would go, applyTap changes the arrangement, and
// solve looks for the shortest list of taps to the goal. On top of that, structuralProblems judges
// one record, validateHexaPack adds the solver's proof for a pack, and curveProblems takes that
// report to judge how difficulty rises. The later tests therefore validate the pack before they
// look at its curve.
TEST(HexaTaps, FirstEmptyLinkInPriorityOrderWins) {
    for (bool leftFirst : {true, false}) {
        const LevelRecord rec = test::forkLevel(leftFirst);
        const Graph g = makeGraph(rec);
        Arrangement a = startArrangement(rec);
        EXPECT_EQ(tapTarget(g, a, 0), leftFirst ? 1 : 2);
        ASSERT_TRUE(applyTap(g, a, 0));
        EXPECT_EQ(isGoal(g, a), leftFirst);
    }
}

TEST(HexaTaps, BoxedInVehicleAndEmptyNodeMoveNothing) {
    const LevelRecord rec = test::chainLevel();
    const Graph g = makeGraph(rec);
    Arrangement a = startArrangement(rec);
    // -1 stands for no move, whether the car is boxed in or the node has no car.
    EXPECT_EQ(tapTarget(g, a, 0), -1);  // red's only neighbour holds blue
    EXPECT_EQ(tapTarget(g, a, 2), -1);  // no vehicle
    EXPECT_FALSE(applyTap(g, a, 0));
    // A refused tap must leave the arrangement exactly as it was.
    EXPECT_EQ(a, startArrangement(rec));
    EXPECT_EQ(tapTarget(g, a, 1), 2);
}

TEST(HexaSolve, ProvesOptimalPlanForwards) {
    const LevelRecord rec = test::chainLevel();
    const SolveResult r = solve(makeGraph(rec), startArrangement(rec));
    ASSERT_TRUE(r.solved);
    EXPECT_EQ(r.taps, 2);
    // The plan lists the nodes to tap in order. Blue has to leave node 1 before red can enter it,
    // and each car must move once, so two taps is the least possible.
    EXPECT_EQ(r.plan, (std::vector<int>{1, 0}));
}

TEST(HexaSolve, StartWhoseGoalIsUnreachableIsRefused) {
    // Red on the hub wants the leaf "b"; the hub lists leaf "a" first and both leaves are empty, so
    // red always drives to "a", and from a leaf it can only come back. Swapping which leaf is red's
    // goal makes the same graph solvable: moves are not reversible in general.
    auto level = [](const char* leafA, const char* leafB) {
        return test::makeHexaLevel(1, {{"empty", 0, 0, {1, 2}}, {leafA, 3, 0, {0}}, {leafB, -3, 0, {0}}},
                                   {{"red", 0}});
    };
    const LevelRecord stuck = level("empty", "red");
    // The record passes the structural checks, so only a search can tell that it cannot be won.
    EXPECT_TRUE(structuralProblems(stuck).empty());
    const SolveResult r = solve(makeGraph(stuck), startArrangement(stuck));
    EXPECT_FALSE(r.solved);
    // The search did not stop at its limit, so the unsolved result means there is no way to the
    // goal, not that the solver gave up.
    EXPECT_FALSE(r.limitReached);
    const LevelRecord fine = level("red", "empty");
    EXPECT_EQ(solve(makeGraph(fine), startArrangement(fine)).taps, 1);
}

TEST(HexaValidate, RefusesBrokenRecords) {
    struct Case {
        const char* what;
        LevelRecord rec;
        const char* expect;  // part of a problem's text
    };
    LevelRecord dangling = test::chainLevel();
    // The chain's nodes end at index 2, so 7 points at nothing.
    dangling.nodes[2].links.push_back({7, 0});
    LevelRecord self = test::chainLevel();
    self.nodes[0].links.push_back({0, 0});
    LevelRecord duplicate = test::chainLevel();
    duplicate.vehicles[1].vehicleID = "red";
    LevelRecord vehicleOnEmptyGoal = test::chainLevel();
    vehicleOnEmptyGoal.nodes[1].nodeID = "empty";  // blue's goal gone: two empty goals for one free node
    LevelRecord oneWay = test::chainLevel();
    // Node 1 still links to node 2, which now has no road back.
    oneWay.nodes[2].links.clear();
    LevelRecord badStep = test::chainLevel();
    // Steps are counted from 1 in the message: the first, node 1, exists, and the second, node 9,
    // does not.
    badStep.tutorial = {1, 9};
    const Case cases[] = {{"dangling link", dangling, "does not exist"},
                          {"link to itself", self, "link to itself"},
                          {"duplicate vehicleID", duplicate, "duplicate vehicleID"},
                          {"goal count", vehicleOnEmptyGoal, "\"empty\" goal nodes"},
                          {"one-way road", oneWay, "no link back"},
                          {"tutorial step", badStep, "tutorial step 2"}};
    // The untouched chain has no problems, so what the cases report comes from the one edit made
    // to each.
    EXPECT_TRUE(structuralProblems(test::chainLevel()).empty());
    for (const Case& c : cases) {
        const auto problems = structuralProblems(c.rec);
        bool found = false;
        // One edit may raise several problems, so it is enough that one of them contains the
        // expected text.
        for (const auto& p : problems) found = found || p.find(c.expect) != std::string::npos;
        EXPECT_TRUE(found) << c.what;
        const levels::hexa::HexaReport rep = levels::hexa::validateHexaPack({c.rec});
        EXPECT_FALSE(rep.ok()) << c.what;
    }
}

TEST(HexaValidate, RefusesUnsolvableStartAndWrongRecordedOptimum) {
    LevelRecord wrong = test::chainLevel();
    // The chain takes two taps, so a recorded 3 must be refused even though the level can be won;
    // the same record passes with 2.
    wrong.optimal = 3;
    EXPECT_FALSE(levels::hexa::validateHexaPack({wrong}).ok());
    wrong.optimal = 2;
    EXPECT_TRUE(levels::hexa::validateHexaPack({wrong}).ok());
    // The graph from the unreachable-goal test again, now through the pack check, which must give
    // the reason in words.
    LevelRecord stuck = test::makeHexaLevel(
        1, {{"empty", 0, 0, {1, 2}}, {"empty", 3, 0, {0}}, {"red", -3, 0, {0}}}, {{"red", 0}});
    const auto rep = levels::hexa::validateHexaPack({stuck});
    ASSERT_FALSE(rep.ok());
    EXPECT_NE(rep.problems[0].find("cannot be reached"), std::string::npos);
}

TEST(HexaPackFile, MalformedTextGivesAClearError) {
    // The mistakes sit deeper each time: no JSON at all, a number in place of the list, a level
    // without its nodes, and a numeric nodeID. The caller gets the same exception type for all of
    // them.
    const char* cases[] = {"not json", "{\"levels\": 3}", "{\"levels\": [{\"level\": 1}]}",
                           "{\"levels\": [{\"level\": 1, \"nodes\": [{\"nodeID\": 5}], \"vehicles\": []}]}"};
    for (const char* text : cases) EXPECT_THROW(parseLevelPack(text), std::runtime_error) << text;
    const LevelRecord rec = test::chainLevel();
    // Writing and reading back must give an equal record, so no field that takes part in the
    // comparison may be lost on the way.
    EXPECT_EQ(parseLevelPack(levelPackToJson({rec})), std::vector<LevelRecord>{rec});
}

TEST(HexaPackFile, ShippedPackIsProvenAndRampsUp) {
    const auto pack = loadLevelPack(std::filesystem::path(CURBSIDE_SOURCE_DIR) / "content/hexa/levels.json");
    ASSERT_EQ(pack.size(), 60u);
    const levels::hexa::HexaReport rep = levels::hexa::validateHexaPack(pack);
    // Lists all the problems before the ASSERT below ends the test, so one run shows everything
    // that is wrong with the pack.
    for (const auto& p : rep.problems) ADD_FAILURE() << p;
    ASSERT_TRUE(rep.ok());
    for (const auto& p : levels::hexa::curveProblems(pack, rep)) ADD_FAILURE() << p;
    for (const auto& s : rep.levels) {
        EXPECT_GE(s.nodes, 6);
        EXPECT_LE(s.nodes, 24);
        EXPECT_GE(s.empties, 1);
        EXPECT_LE(s.empties, 3);
        if (s.level <= 5) {
            EXPECT_TRUE(s.optimal >= 2 && s.optimal <= 4) << "level " << s.level;
        }
        if (s.level > 50) {
            EXPECT_GE(s.optimal, 25) << "level " << s.level;
        }
    }
    EXPECT_FALSE(pack[0].tutorial.empty());
}

TEST(HexaPackFile, CurveCheckCatchesWhatTheGeneratorPromisesAgainst) {
    const auto shipped =
        loadLevelPack(std::filesystem::path(CURBSIDE_SOURCE_DIR) / "content/hexa/levels.json");
    const levels::hexa::HexaReport proven = levels::hexa::validateHexaPack(shipped);
    ASSERT_TRUE(proven.ok());
    struct Case {
        const char* what;
        int level, optimal;  // the proven optimum of `level` replaced
        const char* expect;
    };
    // Each replaced optimum breaks one promise: 36 at level 59 outdoes the finale, 20 at level 30
    // is outside its planned 14-15, 19 at level 31 is too far from a neighbour, and 5 at level 2
    // misses its planned 2. One change can trip further checks, so the test only looks for the
    // expected text.
    const Case cases[] = {{"finale not the peak", 59, 36, "the last level must be the peak"},
                          {"off the planned window", 30, 20, "planned 14-15"},
                          {"jump between neighbours", 31, 19, "a jump of more than 4"},
                          {"easy start", 2, 5, "planned 2"}};
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one changed optimum from leaking into the next.
        levels::hexa::HexaReport rep = proven;
        rep.levels[static_cast<std::size_t>(c.level - 1)].optimal = c.optimal;
        const auto problems = levels::hexa::curveProblems(shipped, rep);
        bool found = false;
        for (const auto& p : problems) found = found || p.find(c.expect) != std::string::npos;
        EXPECT_TRUE(found) << c.what;
    }
    std::vector<LevelRecord> deadEnd = shipped;
    // Index 9 is level 10. Cutting its node 3 to a single link while passing the unchanged report
    // leaves the road count as the only thing to complain about, hence exactly one problem.
    deadEnd[9].nodes[3].links.resize(1);
    const auto problems = levels::hexa::curveProblems(deadEnd, proven);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "level 10: spot 3 keeps only 1 road");
}

}  // namespace
}  // namespace cs
