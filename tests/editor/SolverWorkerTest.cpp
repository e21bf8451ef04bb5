// The solver off the main thread: the newest board's verdict is the one delivered, polling never
// waits, and a hopeless board's verdict names a vehicle that cannot get out and what holds it.
#include <gtest/gtest.h>

#include "editor/EditorBoard.h"
#include "editor/SharedCodes.h"
#include "editor/VerdictText.h"
#include "parkingjam/board/SolverWorker.h"

namespace cs::editor {
namespace {

const Templates& templates() { return boardTemplates(); }

TEST(SolverWorker, TheNewestBoardsVerdictIsTheOneDelivered) {
    pj::SolverWorker worker;
    EXPECT_FALSE(worker.poll().has_value());
    EditorBoard b(templates(), 2);
    ASSERT_TRUE(b.place(Piece::Kind::Vehicle, 0, 0, 0));
    worker.submit(b.board(), pj::Goal::AllOut);
    ASSERT_TRUE(b.place(Piece::Kind::Vehicle, 1, 0, 2));
    ASSERT_TRUE(b.place(Piece::Kind::Vehicle, 4, 3, 3));
    const std::uint64_t last = worker.submit(b.board(), pj::Goal::AllOut);
    const pj::Verdict v = worker.wait();
    EXPECT_EQ(v.request, last);
    EXPECT_EQ(v.kind, pj::Verdict::Kind::Solvable);
    EXPECT_EQ(v.moves, 3);
    EXPECT_EQ(verdictHeadline(v, b.board(), templates()), "Solvable in 3 moves");
    EXPECT_FALSE(worker.poll().has_value()) << "a verdict is handed out once";
}

TEST(SolverWorker, AHopelessBoardNamesTheVehicleAndWhatHoldsIt) {
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        const char* headline;
        const char* reason;
    };
    using K = Piece::Kind;
    // 6 x 6 board; the taxi (template 2) stands upright in column 2.
    const std::vector<Case> cases = {
        {"cones both ways",
         {{K::Vehicle, 2, pj::Facing::PosZ, 2, 2}, {K::Hurdle, 0, pj::Facing::PosZ, 2, 5}, {K::Hurdle, 0, pj::Facing::PosZ, 2, 0}},
         "No way out for the taxi", "A hurdle blocks its lane both ways"},
        {"water ahead, a cone behind",
         {{K::Vehicle, 2, pj::Facing::PosZ, 2, 2}, {K::Hurdle, 4, pj::Facing::PosZ, 2, 5}, {K::Hurdle, 0, pj::Facing::PosZ, 2, 0}},
         "No way out for the taxi", "A hurdle and water block its lane"},
    };
    for (const Case& c : cases) {
        EditorBoard b(templates(), 2);
        for (const Piece& p : c.pieces) ASSERT_TRUE(b.place(p.kind, p.templateIndex, p.col, p.row)) << c.name;
        pj::SolverWorker worker;
        worker.submit(b.board(), pj::Goal::AllOut);
        const pj::Verdict v = worker.wait();
        EXPECT_EQ(v.kind, pj::Verdict::Kind::NoWayOut) << c.name;
        EXPECT_TRUE(v.blockedForGood) << c.name;
        EXPECT_EQ(verdictHeadline(v, b.board(), templates()), c.headline) << c.name;
        EXPECT_EQ(verdictReason(v, b.board(), templates()), c.reason) << c.name;
    }
}

TEST(SolverWorker, NamesTheVehicleShutInForGoodRatherThanTheOneItHolds) {
    // 5 x 5: the sedan stands upright on (2,1)-(2,2) under a cone; below it the hatchback lies
    // sideways on (1,0)-(2,0) between two cones. The sedan waits for the hatchback, which never goes.
    EditorBoard b(templates(), 0);
    ASSERT_TRUE(b.place(Piece::Kind::Vehicle, 1, 2, 1));
    ASSERT_TRUE(b.place(Piece::Kind::Hurdle, 0, 2, 4));
    ASSERT_TRUE(b.place(Piece::Kind::Vehicle, 0, 1, 0));
    ASSERT_TRUE(b.turn(2));
    ASSERT_TRUE(b.place(Piece::Kind::Hurdle, 0, 0, 0));
    ASSERT_TRUE(b.place(Piece::Kind::Hurdle, 0, 3, 0));
    const pj::Board board = b.board();
    pj::SolverWorker worker;
    worker.submit(board, pj::Goal::AllOut);
    const pj::Verdict v = worker.wait();
    ASSERT_EQ(v.kind, pj::Verdict::Kind::NoWayOut);
    EXPECT_EQ(verdictHeadline(v, board, templates()), "No way out for the hatchback");
    EXPECT_EQ(verdictReason(v, board, templates()), "A hurdle blocks its lane both ways");
    // Take the right cone away and the hatchback leaves, then the sedan: solvable in 2.
    ASSERT_TRUE(b.remove(4));
    worker.submit(b.board(), pj::Goal::AllOut);
    EXPECT_EQ(worker.wait().moves, 2);
}

}  // namespace
}  // namespace cs::editor
