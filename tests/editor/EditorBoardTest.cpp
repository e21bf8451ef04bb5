// The editor's board: placing, turning, moving and deleting pieces, refusals that change nothing,
// undo and redo, and the record it reads out as.
#include <gtest/gtest.h>

#include "editor/EditorBoard.h"
#include "editor/SharedCodes.h"
#include "parkingjam/board/BoardCode.h"
#include "parkingjam/board/Solver.h"

namespace cs::editor {
namespace {

const Templates& templates() { return boardTemplates(); }

constexpr int kHatchback = 0;  // 2 cells
constexpr int kBus = 6;        // 3 cells
constexpr int kCone = 0;

TEST(EditorBoard, PlacesUprightOrSidewaysWhereItFitsAndRefusesOtherwise) {
    EditorBoard b(templates(), 0);  // 5 x 5
    ASSERT_EQ(b.cols(), 5);
    EXPECT_TRUE(b.place(Piece::Kind::Vehicle, kBus, 0, 0));
    EXPECT_EQ(b.pieces()[0].facing, pj::Facing::PosZ);
    EXPECT_EQ(b.pieceAt(0, 2), 0);
    // Top row: no room upright, so sideways.
    EXPECT_TRUE(b.place(Piece::Kind::Vehicle, kHatchback, 2, 4));
    EXPECT_EQ(b.pieces()[1].facing, pj::Facing::PosX);
    const std::uint64_t rev = b.revision();
    EXPECT_FALSE(b.place(Piece::Kind::Vehicle, kHatchback, 0, 1));  // on the bus
    EXPECT_FALSE(b.place(Piece::Kind::Vehicle, kHatchback, 4, 4));  // neither way fits
    EXPECT_FALSE(b.place(Piece::Kind::Hurdle, kCone, 5, 0));        // off the board
    EXPECT_EQ(b.revision(), rev);
    EXPECT_EQ(b.pieces().size(), 2u);
}

TEST(EditorBoard, TurnMoveAndDeleteUndoAndRedoInOrder) {
    EditorBoard b(templates(), 2);  // 6 x 6
    ASSERT_TRUE(b.place(Piece::Kind::Vehicle, kHatchback, 1, 1));
    ASSERT_TRUE(b.place(Piece::Kind::Hurdle, kCone, 4, 4));
    ASSERT_TRUE(b.turn(0));
    EXPECT_EQ(b.pieces()[0].facing, pj::Facing::PosX);
    EXPECT_EQ(b.pieceAt(2, 1), 0);
    ASSERT_TRUE(b.moveTo(0, 3, 0));
    EXPECT_FALSE(b.moveTo(0, 5, 0));  // would hang off the edge
    ASSERT_TRUE(b.remove(1));
    const auto after = b.pieces();

    ASSERT_TRUE(b.undo());  // the cone is back
    EXPECT_EQ(b.pieces().size(), 2u);
    ASSERT_TRUE(b.undo());  // back where it was turned
    EXPECT_EQ(b.pieces()[0].col, 1);
    ASSERT_TRUE(b.undo());  // upright again
    EXPECT_EQ(b.pieces()[0].facing, pj::Facing::PosZ);
    ASSERT_TRUE(b.redo());
    ASSERT_TRUE(b.redo());
    ASSERT_TRUE(b.redo());
    EXPECT_FALSE(b.redo());
    EXPECT_EQ(b.pieces(), after);
    // A new edit after an undo drops what could have been redone.
    ASSERT_TRUE(b.undo());
    ASSERT_TRUE(b.place(Piece::Kind::Hurdle, kCone, 0, 5));
    EXPECT_FALSE(b.canRedo());
}

TEST(EditorBoard, AnotherSizeOnlyWhileEveryPieceStillFits) {
    EditorBoard b(templates(), 8);  // 10 x 12
    ASSERT_TRUE(b.place(Piece::Kind::Vehicle, kHatchback, 8, 9));
    EXPECT_FALSE(b.setPatch(0));
    ASSERT_TRUE(b.moveTo(0, 0, 0));
    EXPECT_TRUE(b.setPatch(0));
    EXPECT_EQ(b.cols(), 5);
}

TEST(EditorBoard, ReadsOutAsARecordThatCodesAndReadsBack) {
    EditorBoard b(templates(), 2);
    ASSERT_TRUE(b.place(Piece::Kind::Vehicle, kHatchback, 0, 0));
    ASSERT_TRUE(b.place(Piece::Kind::Vehicle, kBus, 2, 2));
    ASSERT_TRUE(b.turn(1));
    ASSERT_TRUE(b.place(Piece::Kind::Hurdle, kCone, 0, 4));
    const LevelData rec = b.record();
    EXPECT_EQ(rec.vehiclePrefabIndexArr.size(), 2u);
    EXPECT_EQ(rec.hurdlePrefabIndexArr.size(), 1u);
    const pj::DecodedBoard back = pj::decodeBoardCode(pj::encodeBoardCode(rec, templates()), templates());
    ASSERT_TRUE(back.ok()) << back.message;
    const auto again = EditorBoard::fromRecord(back.level, templates());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->patch(), 2);
    EXPECT_EQ(again->vehicleCount(), 2);
    EXPECT_EQ(pj::solve(again->board(), pj::Goal::AllOut).moves, pj::solve(b.board(), pj::Goal::AllOut).moves);
}

}  // namespace
}  // namespace cs::editor
