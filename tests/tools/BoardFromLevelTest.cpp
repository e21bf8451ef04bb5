// Reading a level record onto the grid: positions are centres of cells, yaws name facings, hurdles
// outside the board are decoration, and every kind of broken geometry is refused with a reason.
#include <gtest/gtest.h>

#include "parkingjam/board/Board.h"

namespace cs::pj {
namespace {

// Hurdle template 0 blocks a cell, 1 turns it to water and 2 marks the train. On the one patch, 6
// columns by 5 rows with cells 2 units wide, column centres are odd (x = 2c - 5, from -5 to 5) and
// row centres even (z = 2r - 4, from -4 to 4). The positions in these tests are worked out for
// that size.
Templates smallTemplates() {
    Templates t;
    t.vehicles = {{0, "car", "car", 2, false, 15, 0}, {1, "bus", "bus", 3, false, 11, 0},
                  {2, "ambulance", "ambulance", 3, true, 16, 0}};
    t.hurdles = {{0, "cone", "Hurdle"}, {1, "water", "stream"}, {2, "train track", "train"}};
    PatchTemplate p;
    p.cols = 6;
    p.rows = 5;
    t.patches = {p};
    return t;
}

// The valid record that the other tests start from. Each broken case spoils it in one way, so a
// refusal can be put down to that change.
LevelData oneCarLevel() {
    LevelData d;
    // A car covering cells (1,2)-(2,2) facing -X: centre x = (1.5 - 3 + 0.5) * 2 = -2, z = 0.
    d.vehiclePrefabIndexArr = {0};
    d.vehiclePOSArr = {{-2.0f, 0.0f, 0.0f}};
    d.vehicleROTArr = {{0.0f, -90.0f, 0.0f}};
    return d;
}

TEST(BoardFromLevel, PlacesVehiclesOnTheirCells) {
    LevelData d = oneCarLevel();
    d.vehiclePrefabIndexArr.push_back(1);
    // A bus covering (5,0)-(5,2) facing +Z: x = (5 - 3 + 0.5) * 2 = 5, z = (1 - 2.5 + 0.5) * 2 = -2.
    d.vehiclePOSArr.push_back({5.0f, 0.0f, -2.0f});
    d.vehicleROTArr.push_back({0.0f, 0.0f, 0.0f});
    const Board b = boardFromLevel(d, smallTemplates());
    ASSERT_EQ(b.vehicles.size(), 2u);
    EXPECT_EQ(b.vehicles[0].facing, Facing::NegX);
    EXPECT_EQ(b.vehicles[0].col, 1);
    EXPECT_EQ(b.vehicles[0].row, 2);
    EXPECT_EQ(b.vehicles[1].facing, Facing::PosZ);
    EXPECT_EQ(b.vehicles[1].col, 5);
    // The bus drives towards +Z, so its front is in row 2, yet row is 0: col and row name the
    // lowest cell a vehicle covers, not its front.
    EXPECT_EQ(b.vehicles[1].row, 0);
    EXPECT_EQ(b.vehicles[1].cells, 3);
    EXPECT_EQ(b.vehicleAt(5, 2), 1);
    EXPECT_EQ(b.vehicleAt(5, 3), -1);
    // The inverse used by the generator gives back the stored positions.
    EXPECT_EQ(vehicleCentre(6, 5, 1, 2, 2, Facing::NegX), d.vehiclePOSArr[0]);
    EXPECT_EQ(vehicleCentre(6, 5, 5, 0, 3, Facing::PosZ), d.vehiclePOSArr[1]);
}

TEST(BoardFromLevel, YawFormsNameTheSameFacing) {
    struct Case {
        float yaw;
        Facing facing;
    };
    for (const Case c : {Case{0, Facing::PosZ}, Case{90, Facing::PosX}, Case{-270, Facing::PosX},
                         Case{180, Facing::NegZ}, Case{-180, Facing::NegZ}, Case{270, Facing::NegX},
                         Case{-90, Facing::NegX}}) {
        EXPECT_EQ(facingFromRotation({0, c.yaw, 0}), c.facing) << c.yaw;
    }
    // No facing comes back for a yaw between the axes, for 360 although it points the same way as
    // 0, or for a tilt about x even when the yaw is a good 90.
    EXPECT_FALSE(facingFromRotation({0, 45, 0}));
    EXPECT_FALSE(facingFromRotation({0, 360, 0}));
    EXPECT_FALSE(facingFromRotation({10, 90, 0}));
}

TEST(BoardFromLevel, HurdlesOnCellsBlockAndOutsideAreDecoration) {
    LevelData d = oneCarLevel();
    d.hurdlePrefabIndexArr = {0, 1, 2, 0};
    // The first two are the centres of (5,4) and (0,0). The train at x = -12 and the second cone
    // at z = 30 lie beyond the grid, so they are accepted but mark no cell, hence one hurdle and
    // one water below.
    d.hurdlePOSArr = {{5, 0, 4}, {-5, 0, -4}, {-12, 0, 0}, {0, 0, 30}};
    d.hurdleROTArr.assign(4, {0, 0, 0});
    d.hurdleSCLArr.assign(4, {1, 1, 1});
    const Board b = boardFromLevel(d, smallTemplates());
    int hurdles = 0, water = 0;
    for (Cell c : b.cells) {
        hurdles += c == Cell::Hurdle;
        water += c == Cell::Water;
    }
    EXPECT_EQ(hurdles, 1);
    EXPECT_EQ(water, 1);
    EXPECT_EQ(b.cell(5, 4), Cell::Hurdle);
    EXPECT_EQ(b.cell(0, 0), Cell::Water);
}

struct GeometryCase {
    const char* name;
    const char* reason;  // part of the message
    void (*breakIt)(LevelData&);
};

class BrokenGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(BrokenGeometry, IsRefused) {
    LevelData d = oneCarLevel();
    GetParam().breakIt(d);
    try {
        boardFromLevel(d, smallTemplates());
        FAIL() << "accepted";
    } catch (const BoardError& e) {
        // Matching part of the message tells the refusals apart; otherwise a case could pass
        // because a different check refused the record.
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
    }
}

// Grows the four parallel hurdle arrays together, so that one index describes the same hurdle in
// each.
void addHurdle(LevelData& d, int tmpl, glm::vec3 p) {
    d.hurdlePrefabIndexArr.push_back(tmpl);
    d.hurdlePOSArr.push_back(p);
    d.hurdleROTArr.push_back({0, 0, 0});
    d.hurdleSCLArr.push_back({1, 1, 1});
}

// A two-cell car along x has its centre at x = 2c - 4, where c is its lowest column. OffCentre's
// -1 falls between two such centres; OffBoard's -6 is a proper centre for c = -1, so it tests the
// edge and not the alignment. HurdleOffCentre stays within the grid, since a hurdle outside would
// pass as decoration.
INSTANTIATE_TEST_SUITE_P(
    Board, BrokenGeometry,
    ::testing::Values(
        GeometryCase{"UnknownPatch", "envPatchIndex", [](LevelData& d) { d.envPatchIndex = 1; }},
        GeometryCase{"UnknownVehicleTemplate", "template index", [](LevelData& d) { d.vehiclePrefabIndexArr[0] = 9; }},
        GeometryCase{"ArraysDiffer", "differ in length", [](LevelData& d) { d.vehicleROTArr.clear(); }},
        GeometryCase{"DiagonalYaw", "no driving axis", [](LevelData& d) { d.vehicleROTArr[0].y = 45; }},
        GeometryCase{"OffCentre", "not the centre", [](LevelData& d) { d.vehiclePOSArr[0].x = -1.0f; }},
        GeometryCase{"OffBoard", "outside the board", [](LevelData& d) { d.vehiclePOSArr[0].x = -6.0f; }},
        GeometryCase{"Overlap", "overlaps vehicle 0",
                     [](LevelData& d) {
                         d.vehiclePrefabIndexArr.push_back(0);
                         // z = 1 is a proper centre for a vertical car whose lowest row is 2: (2 -
                         // 2.5 + 1) * 2 = 1. The cell it shares with vehicle 0 is (2,2).
                         d.vehiclePOSArr.push_back({-1.0f, 0, 1.0f});  // vertical on (2,2)-(2,3)
                         d.vehicleROTArr.push_back({0, 180, 0});
                     }},
        GeometryCase{"OnAHurdle", "stands on a hurdle", [](LevelData& d) { addHurdle(d, 0, {-1, 0, 0}); }},
        GeometryCase{"HurdleOffCentre", "not a cell centre", [](LevelData& d) { addHurdle(d, 0, {4, 0, 0.5f}); }},
        GeometryCase{"TwoHurdlesOneCell", "shares its cell",
                     [](LevelData& d) {
                         addHurdle(d, 0, {5, 0, 4});
                         addHurdle(d, 1, {5, 0, 4});
                     }},
        GeometryCase{"TrainOnTheBoard", "train track marker", [](LevelData& d) { addHurdle(d, 2, {5, 0, 4}); }},
        GeometryCase{"UnknownHurdleTemplate", "template index", [](LevelData& d) { addHurdle(d, 7, {5, 0, 4}); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cs::pj
