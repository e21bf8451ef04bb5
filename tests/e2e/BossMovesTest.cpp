// A boss board whose moves are all spent on a vehicle boxed in at both ends, through the real touch
// input: the extra-moves offer comes, and declining it ends the board with the cause named.
#include <gtest/gtest.h>

#include "e2e/GameRunSupport.h"
#include "engine/Resources.h"
#include "parkingjam/board/Board.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs {
namespace {

using json = nlohmann::json;

// Picks a vehicle that cannot leave in either direction, then spends the whole move budget swiping
// it. The choice is made on a board model built from the level data, while its screen position
// comes from a dump of the running game. Three runs are chained: one plays up to the boss level,
// one probes the board, and one performs the swipes and dumps the end state.
class BossMovesE2E : public test::GameRunFixture {};

TEST_F(BossMovesE2E, SpentMovesBringTheOfferAndDecliningNamesTheCause) {
    const auto pack = loadLevelPack(Resources::path("parkingjam/levels.json"));
    const Templates templates = loadTemplates(Resources::path("parkingjam/templates.json"));
    const LevelData& rec = pack.at(10);  // level 11, the first boss board
    ASSERT_TRUE(rec.isBossLevel);
    const pj::Board board = pj::boardFromLevel(rec, templates);
    // Stays -1 until a vehicle is found that is blocked both forwards and backwards. A vehicle
    // free at either end could drive off, and later swipes would miss it.
    int boxed = -1;
    for (int v = 0; v < static_cast<int>(board.vehicles.size()) && boxed < 0; ++v)
        if (pj::slideOutcome(board, {v, true}).kind == pj::SlideKind::Blocked &&
            pj::slideOutcome(board, {v, false}).kind == pj::SlideKind::Blocked)
            boxed = v;
    ASSERT_GE(boxed, 0) << "level 11 has no vehicle boxed in at both ends";

    ASSERT_EQ(run("--autoplay --levels 1-10", "start").exitCode, 0);
    const std::string close = "ParkingJamCanvas/BossLevelPopup/Card/CloseButton";
    // The probe and the final run both begin with these steps, so the dumped positions belong to
    // the state in which the swiping starts.
    json steps = json::array({{{"waitFor", close}, {"timeout", 20}}, {{"at", 0.3}, {"tap", close}}});
    // The probe works on a copy, leaving the progress in the start folder untouched for the final
    // run.
    std::filesystem::copy(dir + "/start", dir + "/probe", std::filesystem::copy_options::recursive);
    ASSERT_EQ(
        run("--input-script '" + file("probe.json", json{{"scene", "ParkingJam"}, {"steps", steps}}.dump()) +
                "' --ui-dump '" + dir + "/board.json'",
            "probe")
            .exitCode,
        0);
    std::vector<json> vehicles;
    const json dump = loadJson("board.json");
    // The index found on the model is reused here, so the draggable objects must be dumped in the
    // order of the board's vehicles.
    for (const json& w : dump["world"])
        if (w["tag"] == "Draggable") vehicles.push_back(w);
    const json& v = vehicles.at(static_cast<size_t>(boxed));
    const double x = v["screen"][0], y = v["screen"][1];
    const double fx = v["screenForward"][0], fy = v["screenForward"][1];
    // More swipes than the budget: some come while the vehicle is still settling and do not count.
    for (int i = 0; i < rec.totalMoves + 8; ++i) {
        // Swipes alternate along the vehicle's own axis. With x = 270, fx = 1 and fy = 0, the
        // first drag ends at 320 and the second at 220.
        const double s = (i % 2 ? -50.0 : 50.0);
        steps.push_back({{"at", 0.05}, {"drag", {{x, y}, {x + fx * s, y + fy * s}}}, {"duration", 0.05}});
    }
    steps.push_back({{"waitFor", "ParkingJamCanvas/RevivePanel/Card/ReviveForMovesBtn"}, {"timeout", 5}});
    steps.push_back({{"at", 0.3}, {"tap", "ParkingJamCanvas/RevivePanel/Card/NoThanksButton"}});
    steps.push_back(
        {{"waitFor", "ParkingJamCanvas/FailPanel/Card/LevelFailButtons/RetryButton"}, {"timeout", 5}});
    // The name matters: run() uses the data folder when it is given no other.
    std::filesystem::copy(dir + "/start", dir + "/data", std::filesystem::copy_options::recursive);
    const test::GameRun r =
        run("--input-script '" + file("boss.json", json{{"scene", "ParkingJam"}, {"steps", steps}}.dump()) +
            "' --ui-dump '" + dir + "/end.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json end = loadJson("end.json");
    EXPECT_EQ(element(end, "ParkingJamCanvas/HUD/MovesPanel/MovesText")["text"], "0");
    EXPECT_EQ(element(end, "ParkingJamCanvas/FailPanel/Card/Comment")["text"], "OUT OF MOVES!");
}

}  // namespace
}  // namespace cs
