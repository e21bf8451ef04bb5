// Board codes: every record of the pack survives encode -> decode with its board and optimum, a
// 12-vehicle board fits in 48 letters, and damaged, later-version and impossible codes are refused
// by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "parkingjam/board/Board.h"
#include "parkingjam/board/BoardCode.h"
#include "parkingjam/board/Solver.h"

namespace cs::pj {
namespace {

const std::filesystem::path kContent = std::filesystem::path(__FILE__).parent_path() / "../../content/parkingjam";

const Templates& templates() {
    static const Templates t = loadTemplates(kContent / "templates.json");
    return t;
}

const std::vector<LevelData>& pack() {
    static const std::vector<LevelData> p = loadLevelPack(kContent / "levels.json");
    return p;
}

// The board as a set: vehicles (template, facing, cells) and static cells, whatever their order.
auto boardKey(const Board& b) {
    std::vector<std::tuple<int, int, int, int>> vs;
    for (const BoardVehicle& v : b.vehicles) vs.emplace_back(v.row * b.cols + v.col, v.templateIndex, static_cast<int>(v.facing), v.cells);
    std::sort(vs.begin(), vs.end());
    return std::make_tuple(b.cols, b.rows, b.cells, vs);
}

// The record with its vehicles in cell order and its hurdles in cell order (train last): the form
// a decoded record takes.
LevelData inCellOrder(LevelData d, const Templates& t) {
    const Board b = boardFromLevel(d, t);
    std::vector<std::size_t> order(d.vehiclePrefabIndexArr.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return b.vehicles[x].row * b.cols + b.vehicles[x].col < b.vehicles[y].row * b.cols + b.vehicles[y].col;
    });
    LevelData s = d;
    for (std::size_t i = 0; i < order.size(); ++i) {
        s.vehiclePrefabIndexArr[i] = d.vehiclePrefabIndexArr[order[i]];
        s.vehiclePOSArr[i] = d.vehiclePOSArr[order[i]];
        s.vehicleROTArr[i] = d.vehicleROTArr[order[i]];
    }
    return s;
}

TEST(BoardCode, EveryPackRecordSurvivesTheRoundTripWithItsOptimum) {
    const Templates& t = templates();
    ASSERT_EQ(pack().size(), static_cast<std::size_t>(kLevelRecordCount));
    for (std::size_t i = 0; i < pack().size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const LevelData& rec = pack()[i];
        const std::string code = encodeBoardCode(rec, t);
        const DecodedBoard back = decodeBoardCode(code, t);
        ASSERT_TRUE(back.ok()) << back.message;
        LevelData want = inCellOrder(rec, t);
        // Flags, look, budget, hurdles, train and walks come back as they were; vehicles in cell order.
        EXPECT_EQ(back.level, want);
        const Board a = boardFromLevel(rec, t), b = boardFromLevel(back.level, t);
        EXPECT_EQ(boardKey(a), boardKey(b));
        const Goal goal = rec.isCarOutLevel ? Goal::CarOut : Goal::AllOut;
        EXPECT_EQ(solve(a, goal).moves, solve(b, goal).moves);
        EXPECT_EQ(encodeBoardCode(back.level, t), code) << "a decoded board must give its code again";
    }
}

TEST(BoardCode, TwelveVehicleBoardsFitInFortyEightLetters) {
    const Templates& t = templates();
    int checked = 0;
    for (const LevelData& rec : pack())
        if (rec.vehiclePrefabIndexArr.size() <= 12) {
            EXPECT_LE(encodeBoardCode(rec, t).size(), 48u);
            ++checked;
        }
    EXPECT_GT(checked, 50);
    // The hardest case for the cell-order gaps: twelve vehicles spread evenly over the largest
    // patch, with a boss budget, hurdles, a train and two walkers.
    const PatchTemplate& big = t.patches.back();
    LevelData d;
    d.envPatchIndex = big.index;
    d.isBossLevel = true;
    d.totalMoves = 200;
    for (int i = 0; i < 12; ++i) {
        const int c = (i % 3) * 3, r = (i / 3) * 3;
        d.vehiclePrefabIndexArr.push_back(i % 8);
        const int cells = t.vehicles[static_cast<std::size_t>(i % 8)].cells;
        d.vehiclePOSArr.push_back(vehicleCentre(big.cols, big.rows, c, r, cells, Facing::PosX));
        d.vehicleROTArr.push_back(rotationOf(Facing::PosX));
    }
    for (int i = 0; i < 3; ++i) {
        d.hurdlePrefabIndexArr.push_back(i);
        d.hurdlePOSArr.push_back(cellCentre(big.cols, big.rows, big.cols - 1, 2 + 4 * i));
        d.hurdleROTArr.push_back(rotationOf(Facing::NegX));
        d.hurdleSCLArr.push_back(glm::vec3(1.0f));
    }
    const std::string code = encodeBoardCode(d, t);
    EXPECT_LE(code.size(), 48u) << code;
    EXPECT_TRUE(decodeBoardCode(code, t).ok());
}

TEST(BoardCode, TheSameBoardGivesTheSameCodeWhateverTheVehicleOrder) {
    const Templates& t = templates();
    LevelData rec = pack()[40];
    const std::string code = encodeBoardCode(rec, t);
    std::reverse(rec.vehiclePrefabIndexArr.begin(), rec.vehiclePrefabIndexArr.end());
    std::reverse(rec.vehiclePOSArr.begin(), rec.vehiclePOSArr.end());
    std::reverse(rec.vehicleROTArr.begin(), rec.vehicleROTArr.end());
    EXPECT_EQ(encodeBoardCode(rec, t), code);
}

TEST(BoardCode, UsesOnlyReadAloudLettersAndForgivesHowPeopleTypeThem) {
    const Templates& t = templates();
    const std::string code = encodeBoardCode(pack()[7], t);
    EXPECT_EQ(code.find_first_of("ILOU"), std::string::npos);
    std::string typed;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (i && i % 4 == 0) typed += '-';
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
        if (c == '0') c = 'o';
        if (c == '1') c = 'l';
        typed += c;
    }
    const DecodedBoard back = decodeBoardCode(" " + typed + " ", t);
    ASSERT_TRUE(back.ok()) << back.message;
    EXPECT_EQ(encodeBoardCode(back.level, t), code);
}

TEST(BoardCode, EveryWrongOrSwappedLetterIsRefusedAsDamaged) {
    const Templates& t = templates();
    const std::string code = encodeBoardCode(pack()[120], t);
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    for (std::size_t i = 0; i < code.size(); ++i) {
        for (char c : alphabet) {
            if (c == code[i]) continue;
            std::string bad = code;
            bad[i] = c;
            EXPECT_EQ(decodeBoardCode(bad, t).problem, CodeProblem::Damaged) << bad;
        }
        if (i + 1 < code.size() && code[i] != code[i + 1]) {
            std::string swapped = code;
            std::swap(swapped[i], swapped[i + 1]);
            EXPECT_EQ(decodeBoardCode(swapped, t).problem, CodeProblem::Damaged) << swapped;
        }
    }
}

TEST(BoardCode, RefusalsSayWhichKindTheyAre) {
    const Templates& t = templates();
    const std::string good = encodeBoardCode(pack()[3], t);
    // Version 2 under a valid check: a later game's code, not damage.
    std::string later = good.substr(0, good.size() - 4);
    later[0] = '2';
    // Version 1, patch 0, look 0, no flags, two 2-cell cars facing +X both at cell 0 (gap 0 twice
    // would move on a cell; a second vehicle one cell on overlaps the first).
    // Bits: 00001 0000 0000 0000 | 000010 00 | 1 0000 00 (gap 0 -> "1") ... built below.
    auto body = [](const std::string& bits) {
        std::string padded = bits;
        while (padded.size() % 5) padded += '0';
        std::string out;
        const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
        for (std::size_t i = 0; i < padded.size(); i += 5) out += alphabet[std::stoi(padded.substr(i, 5), nullptr, 2)];
        return out;
    };
    const std::string header = "00001" "0000" "0000" "0000";
    // Two hatchbacks facing +X: cell 0, then the next cell (gap 0): they overlap.
    const std::string overlap = header + "000010" "00" "1" "0000" "01" "1" "0000" "01" "0000000" "00" "0" "00";
    // A vehicle of a template the game does not have.
    const std::string unknownKind = header + "000001" "00" "1" "1111" "01" "0000000" "00" "0" "00";
    // A hatchback facing +X in the board's last column runs off the edge.
    const std::string offEdge = header + "000001" "00" "00101" "0000" "01" "0000000" "00" "0" "00";
    const std::string noVehicles = header + "000000" "00" "0000000" "00" "0" "00";

    struct Case {
        std::string name, code;
        CodeProblem want;
    };
    const std::vector<Case> cases = {
        {"empty", "", CodeProblem::Damaged},
        {"not a letter", good.substr(0, 5) + "U" + good.substr(6), CodeProblem::Damaged},
        {"punctuation", good + "!", CodeProblem::Damaged},
        {"cut short", good.substr(0, good.size() - 1), CodeProblem::Damaged},
        {"a letter missing", good.substr(0, 3) + good.substr(4), CodeProblem::Damaged},
        {"a letter too many", good.substr(0, 3) + "7" + good.substr(3), CodeProblem::Damaged},
        {"too short", "1ABCD", CodeProblem::Damaged},
        {"later version", sealBoardCode(later), CodeProblem::UnknownVersion},
        {"vehicles overlap", sealBoardCode(body(overlap)), CodeProblem::ImpossibleBoard},
        {"unknown vehicle", sealBoardCode(body(unknownKind)), CodeProblem::ImpossibleBoard},
        {"off the edge", sealBoardCode(body(offEdge)), CodeProblem::ImpossibleBoard},
        {"no vehicles", sealBoardCode(body(noVehicles)), CodeProblem::ImpossibleBoard},
    };
    for (const Case& c : cases) {
        const DecodedBoard d = decodeBoardCode(c.code, t);
        EXPECT_EQ(d.problem, c.want) << c.name << ": " << d.message;
        EXPECT_FALSE(d.message.empty()) << c.name;
    }
    EXPECT_STREQ(codeProblemName(CodeProblem::Damaged), "damaged code");
    EXPECT_STREQ(codeProblemName(CodeProblem::UnknownVersion), "unknown code version");
    EXPECT_STREQ(codeProblemName(CodeProblem::ImpossibleBoard), "impossible board");
}

TEST(BoardCode, RecordsACodeCannotHoldAreRefusedWithTheReason) {
    const Templates& t = templates();
    LevelData scaled = pack()[60];
    ASSERT_FALSE(scaled.hurdleSCLArr.empty());
    scaled.hurdleSCLArr[0] = {2.0f, 1.0f, 1.0f};
    EXPECT_THROW(encodeBoardCode(scaled, t), BoardError);
    LevelData walker = pack()[15];
    ASSERT_TRUE(walker.hasCharactersInIt);
    walker.characterWPArr[0].waypointPOSArr[1].x += 0.5f;
    EXPECT_THROW(encodeBoardCode(walker, t), BoardError);
}

}  // namespace
}  // namespace cs::pj
