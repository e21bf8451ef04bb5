// The rewarded paths through the real binary and its house ads: the autoplayer skipping every
// fifth board through SKIP, and a player who drives a car into the water, taps REVIVE, watches the
// video to its end and plays on.
#include <gtest/gtest.h>

#include "e2e/GameRunSupport.h"
#include "engine/Resources.h"
#include "parkingjam/board/Board.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs {
namespace {

using json = nlohmann::json;

// Runs the game binary headless through its rewarded-video paths and judges each run by what it
// leaves behind: a report, the save file or a UI dump. The two autoplayer revive tests and the
// skip test read per-board rows of the report. The two scripted tests first prepare a save by
// autoplay in a "start" folder, then copy it for each later run, so that every run begins from the
// same progress. They learn what to swipe from a first run, a dump or a recording, and play it in
// a second. The level pack and templates, loaded afresh for each test, supply the expected
// figures.
class RewardedFlowE2E : public test::GameRunFixture {
  protected:
    std::vector<LevelData> pack = loadLevelPack(Resources::path("parkingjam/levels.json"));
    Templates templates = loadTemplates(Resources::path("parkingjam/templates.json"));
};

TEST_F(RewardedFlowE2E, SkippingEveryFifthBoardOfThirtyPaysOnlyTheWonOnes) {
    const test::GameRun r = run("--autoplay --skip 5 --levels 1-30 --report '" + dir + "/report.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json report = loadJson("report.json");
    int skipped = 0, coins = 0;
    // Multiples of five must be skipped and not won, the others won and not skipped: board 10 is a
    // skip, board 11 a win.
    for (const json& l : report["levels"]) {
        const int n = l["level"];
        EXPECT_EQ(l["skipped"].get<bool>(), n % 5 == 0) << "level " << n;
        EXPECT_EQ(l["won"].get<bool>(), n % 5 != 0) << "level " << n;
        skipped += l["skipped"].get<bool>();
        // Levels count from 1 and the pack from 0, hence n - 1. A won board pays 50 coins a
        // vehicle, so one with 12 vehicles adds 600; a skipped one adds nothing.
        if (l["won"].get<bool>())
            coins += 50 * static_cast<int>(pack.at(static_cast<size_t>(n - 1)).vehiclePOSArr.size());
    }
    EXPECT_EQ(skipped, 6);
    EXPECT_EQ(report["ads"]["rewardedShown"], 6);
    const json save = json::parse(test::readAll(dir + "/data/SavedGame.json"));
    // A skipped board moves progress on just as a won one does: thirty boards from level 1 leave
    // the save at 31, although only 24 were won.
    EXPECT_EQ(save["ParkingLevel"], 31);
    EXPECT_EQ(save["Coins"], coins);
}

TEST_F(RewardedFlowE2E, ACarDrivenIntoTheWaterIsRevivedThroughTheButtonAndPlayGoesOn) {
    // The first regular board with a swipe into the water, and that swipe.
    int level = 0;
    pj::Move drown;
    // Level 0 stands for "not found yet". Each loop tests it again because the inner ones cannot
    // break out of the outer ones, and a later match would overwrite the first.
    for (int n = 1; n <= 60 && level == 0; ++n) {
        if (n % 11 == 0) continue;
        const pj::Board b = pj::boardFromLevel(pack.at(static_cast<size_t>(n - 1)), templates);
        for (int v = 0; v < static_cast<int>(b.vehicles.size()) && level == 0; ++v)
            for (bool fwd : {true, false})
                if (level == 0 && pj::slideOutcome(b, {v, fwd}).kind == pj::SlideKind::Drown) {
                    level = n;
                    drown = {v, fwd};
                }
    }
    ASSERT_GT(level, 0) << "no board of the first sixty has a swipe into the water";
    // Clearing the boards before the chosen one leaves the "start" save on exactly that level, so
    // the scene opens on the board that was searched.
    ASSERT_EQ(run("--autoplay --levels 1-" + std::to_string(level - 1), "start").exitCode, 0);

    // Where the vehicle stands on screen, from a dump of the untouched board.
    // The skip offer shows once the board is built.
    json steps = json::array({{{"waitFor", "ParkingJamCanvas/HUD/SkipLevelButton"}, {"timeout", 20}}});
    // This tap in the corner is there for its delay: the dump follows the last step, so it is
    // taken half a second after the skip offer appears. The real run below reuses both steps and
    // so reaches the same moment before it drags.
    steps.push_back({{"at", 0.5}, {"tap", {1, 1}}});
    // The probe gets its own copy, since a run may write to its data folder and the real run must
    // start from the same save.
    std::filesystem::copy(dir + "/start", dir + "/probe", std::filesystem::copy_options::recursive);
    const test::GameRun probe =
        run("--input-script '" + file("probe.json", json{{"scene", "ParkingJam"}, {"steps", steps}}.dump()) +
                "' --ui-dump '" + dir + "/board.json'",
            "probe");
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    std::vector<json> vehicles;
    const json board = loadJson("board.json");
    for (const json& w : board["world"])
        if (w["tag"] == "Draggable") vehicles.push_back(w);
    ASSERT_GT(vehicles.size(), static_cast<size_t>(drown.vehicle)) << "the board is not in the dump";
    // The board's vehicle index is used on the dump's Draggable entries, so this holds only while
    // both list the vehicles in the same order.
    const json& v = vehicles.at(static_cast<size_t>(drown.vehicle));
    const double x = v["screen"][0], y = v["screen"][1];
    // The drag runs 60 screen units along the vehicle's heading, or against it for a reverse move.
    // With the vehicle at (200, 300), heading (0, -1) and a reverse move, s is -60 and the drag
    // ends at (200, 360).
    const double s = drown.forward ? 60.0 : -60.0;
    const double tx = x + double(v["screenForward"][0]) * s, ty = y + double(v["screenForward"][1]) * s;

    const std::string revive = "ParkingJamCanvas/RevivePanel/Card/ReviveToResetBtn";
    const std::string close = "HouseAds/HouseAdCard/Card/Close";
    steps.push_back({{"at", 0.2}, {"drag", {{x, y}, {tx, ty}}}, {"duration", 0.1}});
    steps.push_back({{"waitFor", revive}, {"timeout", 5}});
    steps.push_back({{"at", 0.5}, {"tap", revive}});
    steps.push_back({{"waitFor", close}, {"timeout", 5}});
    // Watched to its end (5 s), then closed.
    steps.push_back({{"at", 5.5}, {"tap", close}});
    steps.push_back({{"waitFor", "ParkingJamCanvas/HUD/PauseButton"}, {"timeout", 3}});
    // Holds the dump back three more seconds after the HUD is up again, so a failure that came
    // late would still show in it.
    steps.push_back({{"at", 3.0}, {"tap", {1, 1}}});
    std::filesystem::copy(dir + "/start", dir + "/data", std::filesystem::copy_options::recursive);
    const test::GameRun r =
        run("--input-script '" + file("revive.json", json{{"scene", "ParkingJam"}, {"steps", steps}}.dump()) +
            "' --ui-dump '" + dir + "/end.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json end = loadJson("end.json");
    EXPECT_TRUE(element(end, revive).is_null()) << "the revive panel is still up";
    EXPECT_TRUE(element(end, "ParkingJamCanvas/FailPanel/Card/Title").is_null()) << "the board failed";
    const int total = static_cast<int>(pack.at(static_cast<size_t>(level - 1)).vehiclePOSArr.size());
    // The drowned vehicle counts as gone after the revive: on a board of 12 the counter reads
    // "1/12" and 11 vehicles stay draggable.
    EXPECT_EQ(element(end, "ParkingJamCanvas/HUD/CounterBar/CounterText")["text"],
              "1/" + std::to_string(total));
    int draggable = 0;
    for (const json& w : end["world"]) draggable += w["tag"] == "Draggable";
    EXPECT_EQ(draggable, total - 1) << "the other vehicles can still be swiped";
}

TEST_F(RewardedFlowE2E, TheReviveAutoplayerCrashesOnPedestrianBoardsAndWinsEveryOne) {
    const test::GameRun r = run("--autoplay --revive --levels 16-26 --report '" + dir + "/report.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int revived = 0;
    const json report = loadJson("report.json");
    for (const json& l : report["levels"]) {
        const int n = l["level"];
        EXPECT_TRUE(l["won"].get<bool>()) << "level " << n;
        EXPECT_EQ(l["crashes"], l["revived"]) << "a crash left unrevived on level " << n;
        // One revive is the most a board with pedestrians may show, and a board without them must
        // show none. Not every pedestrian board has to produce a crash, so the total below is what
        // keeps the test from passing with no revive at all.
        EXPECT_LE(l["revived"].get<int>(), l["pedestrians"].get<int>() > 0 ? 1 : 0) << "level " << n;
        revived += l["revived"].get<int>();
    }
    EXPECT_GE(revived, 1);
}

TEST_F(RewardedFlowE2E, TheReviveAutoplayerCrashesIntoTheTrainOnceOnEveryTrainBoardAndWinsIt) {
    const test::GameRun r = run("--autoplay --revive --levels 205-217 --report '" + dir + "/report.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int trainBoards = 0;
    const json report = loadJson("report.json");
    for (const json& l : report["levels"]) {
        const int n = l["level"];
        EXPECT_TRUE(l["won"].get<bool>()) << "level " << n;
        EXPECT_EQ(l["crashes"], l["revived"]) << "a crash left unrevived on level " << n;
        // Boards without a train still had to be won with every crash revived; only the exact
        // count of one crash is limited to train boards.
        if (l["trains"].get<int>() == 0) continue;
        ++trainBoards;
        EXPECT_EQ(l["crashes"], 1) << "level " << n;
    }
    EXPECT_EQ(trainBoards, 3);  // 205, 211, 217
}

TEST_F(RewardedFlowE2E, AScriptThatCrashesACarIntoAWalkerOnLevelSixteenAndTapsReviveLeavesItPlayable) {
    // The crash itself is the autoplayer's, recorded; its replay is exact on the fixed clock.
    ASSERT_EQ(run("--autoplay --levels 1-15", "start").exitCode, 0);
    std::filesystem::copy(dir + "/start", dir + "/rec", std::filesystem::copy_options::recursive);
    ASSERT_EQ(run("--autoplay --revive --levels 16 --report '" + dir + "/rec.report.json' --record-input '" +
                      dir + "/rec.json'",
                  "rec")
                  .exitCode,
              0);
    // Without a revive in the recording there would be no crash to cut out and replay.
    ASSERT_EQ(loadJson("rec.report.json")["levels"][0]["revived"], 1)
        << "the autoplayer met no walker on level 16";
    const json recorded = loadJson("rec.json").at("steps");
    // Up to the drag that sent the car at the walker: the step before the first tap after a drag.
    json steps = json::array();
    // Taps before the first drag are kept. From steps wait, tap, drag, drag, tap, the first four
    // are copied; the last tap and all that follows give way to the revive steps added below.
    bool dragged = false;
    for (const json& st : recorded) {
        if (dragged && st.contains("tap")) break;
        dragged = dragged || st.contains("drag");
        steps.push_back(st);
    }
    const std::string revive = "ParkingJamCanvas/RevivePanel/Card/ReviveToResetBtn";
    const std::string close = "HouseAds/HouseAdCard/Card/Close";
    steps.push_back({{"waitFor", revive}, {"timeout", 5}});
    steps.push_back({{"at", 0.3}, {"tap", revive}});
    steps.push_back({{"waitFor", close}, {"timeout", 5}});
    steps.push_back({{"at", 5.5}, {"tap", close}});
    steps.push_back({{"waitFor", "ParkingJamCanvas/HUD/PauseButton"}, {"timeout", 3}});
    steps.push_back({{"at", 2.0}, {"tap", {1, 1}}});
    // Taken from "start" and not from "rec", whose save the recorded run has already played on:
    // the replay needs the state the recording began with.
    std::filesystem::copy(dir + "/start", dir + "/data", std::filesystem::copy_options::recursive);
    const test::GameRun r =
        run("--input-script '" + file("walker.json", json{{"scene", "ParkingJam"}, {"steps", steps}}.dump()) +
            "' --ui-dump '" + dir + "/end.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json end = loadJson("end.json");
    EXPECT_TRUE(element(end, revive).is_null()) << "the revive panel is still up";
    EXPECT_TRUE(element(end, "ParkingJamCanvas/FailPanel/Card/Title").is_null()) << "the board failed";
    EXPECT_EQ(element(end, "ParkingJamCanvas/HUD/LevelCard/LevelText")["text"], "LEVEL  #  16");
    int draggable = 0;
    for (const json& w : end["world"]) draggable += w["tag"] == "Draggable";
    // How many vehicles left before the crash depends on the recorded run, so only a remainder is
    // asked for, not an exact number.
    EXPECT_GT(draggable, 0) << "nothing left to swipe";
}

}  // namespace
}  // namespace cs
