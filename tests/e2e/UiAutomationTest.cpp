// The real binary driven through its UI dump and input scripts, headless on the fixed clock: the
// menu's PLAY button is found in a dump, a script presses it and swipes level 1 clear with drags
// aimed from a board dump, bad scripts are refused up front, a waitFor that never comes fails the
// run, and a recorded autoplay replays to the very same save file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "e2e/GameRunSupport.h"
#include "engine/Resources.h"
#include "parkingjam/board/Board.h"
#include "parkingjam/board/Solver.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

using test::readAll;

class UiAutomationE2E : public test::GameRunFixture {
  protected:
    // The menu's PLAY button of the parking-jam card, as a dump shows it.
    json playButton(const json& dump) {
        for (const json& e : dump["elements"])
            if (e["kind"] == "button" && e["text"] == "PLAY" && e["interactable"] == true &&
                e["path"].get<std::string>().find("ParkingJamCard") != std::string::npos)
                return e;
        return nullptr;
    }
    std::string playPath() {
        EXPECT_EQ(run("--seconds 6 --ui-dump '" + dir + "/menu.json'", "menu").exitCode, 0);
        json b = playButton(loadJson("menu.json"));
        return b.is_null() ? "" : b["path"].get<std::string>();
    }
};

TEST_F(UiAutomationE2E, MenuDumpListsPlayWithItsLabelAndRect) {
    ASSERT_EQ(run("--seconds 6 --ui-dump '" + dir + "/menu.json'").exitCode, 0);
    const json d = loadJson("menu.json");
    EXPECT_EQ(d["scene"], "MainMenu");
    EXPECT_EQ(d["size"], json::array({540, 960}));
    const json b = playButton(d);
    ASSERT_FALSE(b.is_null()) << d.dump(1).substr(0, 2000);
    const auto r = b["rect"].get<std::vector<double>>();
    ASSERT_EQ(r.size(), 4u);
    // On screen, a finger's size, and y measured down from the top.
    EXPECT_GT(r[2], 40);
    EXPECT_GT(r[3], 30);
    EXPECT_GE(r[0], 0);
    EXPECT_LE(r[0] + r[2], 540);
    EXPECT_GE(r[1], 0);
    EXPECT_LE(r[1] + r[3], 960);
    // Paths are unique, so every one of them names exactly one element.
    std::set<std::string> paths;
    for (const json& e : d["elements"])
        EXPECT_TRUE(paths.insert(e["path"].get<std::string>()).second) << e["path"];
}

TEST_F(UiAutomationE2E, ScriptPlaysLevelOneFromTheMenuWithDragsAimedFromADump) {
    const std::string play = playPath();
    ASSERT_FALSE(play.empty());
    const std::string pause = "ParkingJamCanvas/HUD/PauseButton";
    const std::string opening = R"({"steps": [{"waitFor": ")" + play + R"("}, {"at": 0.3, "tap": ")" + play +
                                R"("}, {"waitFor": ")" + pause + R"(", "timeout": 20}]})";
    ASSERT_EQ(
        run("--input-script '" + file("open.json", opening) + "' --ui-dump '" + dir + "/board.json'", "probe")
            .exitCode,
        0);
    const json board = loadJson("board.json");
    ASSERT_EQ(board["scene"], "ParkingJam");
    std::vector<json> vehicles;
    for (const json& w : board["world"])
        if (w["tag"] == "Draggable") vehicles.push_back(w);

    // The order to clear level 1 in: the solver's plan over the record's vehicles, which the scene
    // builds in record order.
    const auto pack = loadLevelPack(Resources::path("parkingjam/levels.json"));
    const Templates templates = loadTemplates(Resources::path("parkingjam/templates.json"));
    const pj::SolveResult plan = pj::solve(pj::boardFromLevel(pack.at(0), templates), pj::Goal::AllOut);
    ASSERT_TRUE(plan.solved);
    ASSERT_EQ(vehicles.size(), pack.at(0).vehiclePrefabIndexArr.size());

    json steps = json::parse(opening)["steps"];
    for (const pj::Move& m : plan.plan) {
        const json& v = vehicles.at(static_cast<size_t>(m.vehicle));
        ASSERT_TRUE(v.contains("screen")) << v.dump();
        const double sx = v["screen"][0], sy = v["screen"][1];
        const double sign = m.forward ? 1.0 : -1.0;
        const double dx = v["screenForward"][0].get<double>() * 60 * sign,
                     dy = v["screenForward"][1].get<double>() * 60 * sign;
        steps.push_back({{"at", 1.5}, {"drag", {{sx, sy}, {sx + dx, sy + dy}}}, {"duration", 0.1}});
    }
    steps.push_back(
        {{"waitFor", "ParkingJamCanvas/CompletePanel/Card/LevelCompleteBtns/NextButton"}, {"timeout", 15}});
    steps.push_back(
        {{"at", 0.5}, {"tap", "ParkingJamCanvas/CompletePanel/Card/LevelCompleteBtns/NextButton"}});
    const std::string script = file("level1.json", json{{"steps", steps}}.dump(1));

    const test::GameRun r = run("--input-script '" + script + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json save = json::parse(readAll(dir + "/data/SavedGame.json"));
    EXPECT_EQ(save["ParkingLevel"], 2);
    EXPECT_GT(save["Coins"].get<int>(), 0);
}

TEST_F(UiAutomationE2E, WaitForThatNeverComesEndsTheRunWithStatusThree) {
    const std::string missing = "MenuCanvas/SafeArea/Content/NoSuchButton";
    const test::GameRun r = run(
        "--input-script '" + file("wait.json", R"([{"waitFor": ")" + missing + R"(", "timeout": 4}])") + "'");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("step 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("timed out"), std::string::npos) << r.err;
}

TEST_F(UiAutomationE2E, TapOnAMissingPathNamesWhatExistsUnderItsParent) {
    const std::string play = playPath();
    ASSERT_FALSE(play.empty());
    const std::string parent = play.substr(0, play.rfind('/'));
    const std::string script = R"([{"waitFor": ")" + play + R"("}, {"tap": ")" + parent + R"(/PlayButon"}])";
    const test::GameRun r = run("--input-script '" + file("tap.json", script) + "'");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("step 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(parent + "/PlayButton"), std::string::npos) << r.err;
}

TEST_F(UiAutomationE2E, MalformedScriptIsRefusedBeforeTheGameStarts) {
    const test::GameRun r =
        run("--input-script '" +
            file("bad.json", R"([{"at": 1, "tap": [10, 20]}, {"at": 1, "drag": [[1, 2]]}])") + "'");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("step 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"drag\""), std::string::npos) << r.err;
    // Refused before anything ran: no save file was made.
    EXPECT_FALSE(fs::exists(dir + "/data/SavedGame.json"));
}

TEST_F(UiAutomationE2E, RecordedAutoplayReplaysToTheSameSaveFile) {
    const std::string rec = dir + "/rec.json";
    ASSERT_EQ(run("--autoplay --levels 1-5 --record-input '" + rec + "'", "played").exitCode, 0);
    const json script = json::parse(readAll(rec));
    EXPECT_EQ(script["scene"], "ParkingJam");
    // Swipes for at least one vehicle per board plus the NEXT presses between the boards.
    EXPECT_GE(script["steps"].size(), 17u);

    const test::GameRun r = run("--input-script '" + rec + "'", "replayed");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string played = readAll(dir + "/played/SavedGame.json");
    EXPECT_EQ(json::parse(played)["ParkingLevel"], 6);
    EXPECT_EQ(readAll(dir + "/replayed/SavedGame.json"), played);
}

}  // namespace
}  // namespace cs
