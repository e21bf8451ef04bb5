// Hexa parking through the real binary, headless: the autoplayer wins every shipped level in the
// solver's number of taps from a fresh data folder; the dump lists the nodes as touchable world
// objects; and a player opens the mode from the three-mode menu, follows the tutorial's taps on
// level 1 through the node colliders and presses NEXT.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"
#include "engine/Resources.h"
#include "hexa/data/HexaLevelData.h"
#include "hexa/data/HexaSolver.h"

namespace cs {
namespace {
using json = nlohmann::json;
using test::readAll;

// Checks the hexa mode from outside, comparing what the binary reports, saves and dumps with the
// level pack that the test loads itself. Input scripts address nodes by their scene path, so taps
// go through the same objects the dump lists. Expected tap counts, tutorial steps and node counts
// come from the pack, and the wrong-tap test also plans its route with the solver. Results are
// read from the preferences, the save file and the UI dump once a run has ended.
class HexaE2E : public test::GameRunFixture {
  protected:
    std::vector<hexa::LevelRecord> pack() { return hexa::loadLevelPack(Resources::path("hexa/levels.json")); }
    // Returns just the integer section of the preferences, where the tests find level progress,
    // stars and best taps.
    json prefs(const std::string& data) {
        return json::parse(readAll(dir + "/" + data + "/prefs.json"))["ints"];
    }
};

TEST_F(HexaE2E, AutoplayWinsEveryLevelInTheOptimalNumberOfTaps) {
    const auto levels = pack();
    const std::string report = dir + "/report.json";
    const test::GameRun r = run("--autoplay --mode hexa --levels 1-" + std::to_string(levels.size()) +
                                " --report '" + report + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    const json rep = json::parse(readAll(report));
    // Stops the test on a mismatch, because the loop below indexes the report by the pack's
    // length.
    ASSERT_EQ(rep["levels"].size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        const json& l = rep["levels"][i];
        // The report counts levels from 1 and the pack from 0, so entry 0 must say level 1.
        EXPECT_EQ(l["level"], static_cast<int>(i) + 1);
        EXPECT_TRUE(l["won"].get<bool>()) << "level " << i + 1;
        EXPECT_EQ(l["taps"], levels[i].optimal) << "level " << i + 1;
        EXPECT_EQ(l["optimal"], levels[i].optimal);
    }
    const json ints = prefs("data");
    EXPECT_EQ(ints["UnlockedLevels"], static_cast<int>(levels.size()));
    const json save = json::parse(readAll(dir + "/data/SavedGame.json"));
    // A fresh folder starts without coins and each win pays 250, so four levels would give 1000.
    EXPECT_EQ(save["Coins"], 250 * static_cast<int>(levels.size()));
}

TEST_F(HexaE2E, DumpListsTheNodesAsTouchableWorldObjects) {
    ASSERT_EQ(run("--scene HPGamePlay --seconds 1 --ui-dump '" + dir + "/hexa.json'").exitCode, 0);
    const json d = loadJson("hexa.json");
    EXPECT_EQ(d["scene"], "HPGamePlay");
    int nodes = 0;
    for (const json& w : d["world"]) {
        if (w["tag"] != "HexaNode") continue;
        ++nodes;
        // Has to be fatal: reading a missing member of a const JSON object is undefined behaviour.
        ASSERT_TRUE(w.contains("screen")) << w.dump();
        EXPECT_GT(w["screen"][0].get<double>(), 0);
        EXPECT_LT(w["screen"][0].get<double>(), 540);
        EXPECT_GT(w["screen"][1].get<double>(), 96);  // below the HUD's top row
        // Together with the line above this keeps every node between 96 and 820 vertically.
        EXPECT_LT(w["screen"][1].get<double>(), 960 - 140);
    }
    EXPECT_EQ(nodes, static_cast<int>(pack().at(0).nodes.size()));
}

TEST_F(HexaE2E, MenuOpensTheModeAndTheTutorialIsPlayedByTappingNodes) {
    // A player who has beaten parking-jam level 50 and was given the three-mode menu.
    ASSERT_EQ(run("--autoplay --levels 1-50").exitCode, 0);
    // Exceptions are off, so unreadable text gives a discarded value instead of a throw, and the
    // empty sections are then built by hand.
    json stored = json::parse(readAll(dir + "/data/prefs.json"), nullptr, false);
    if (!stored.is_object())
        stored = {{"ints", json::object()}, {"floats", json::object()}, {"strings", json::object()}};
    stored["ints"]["ModePref"] = 1;
    stored["ints"]["ShowHexaMode"] = 1;
    file("data/prefs.json", stored.dump());
    // Taken after the fifty boards are played, as the baseline for the hexa reward checked at the
    // end.
    const int coins = json::parse(readAll(dir + "/data/SavedGame.json"))["Coins"];

    // This run only finds the path of the hexa card's play button, which the scripted run then
    // taps.
    const test::GameRun menuRun = run("--seconds 6 --ui-dump '" + dir + "/menu.json'");
    ASSERT_EQ(menuRun.exitCode, 0);
    const json menu = loadJson("menu.json");
    std::string play;
    for (const json& e : menu["elements"]) {
        const std::string path = e["path"];
        if (path.find("HexaCard") != std::string::npos && path.find("PlayButton") != std::string::npos &&
            e["kind"] == "button" && e["interactable"] == true)
            play = path;
    }
    ASSERT_FALSE(play.empty()) << "no open hexa card in the menu";

    const std::vector<int> steps = pack().at(0).tutorial;
    ASSERT_FALSE(steps.empty());
    json script = json::array({{{"waitFor", play}},
                               {{"at", 0.3}, {"tap", play}},
                               {{"waitFor", "HexaCanvas/HUD/PauseButton"}, {"timeout", 20}}});
    // The pack's tutorial numbers are used directly as the node numbers in the scene.
    for (int node : steps)
        script.push_back(
            {{"at", 1.0}, {"tap", "Levels/Level 1/NodesContainer/Node " + std::to_string(node)}});
    const std::string next = "HexaCanvas/CompletePanel/Card/LevelCompleteBtns/NextButton";
    script.push_back({{"waitFor", next}, {"timeout", 10}});
    script.push_back({{"at", 0.6}, {"tap", next}});
    // The house ads would cover the panel after the win; this test is about the hexa flow.
    const std::string settings = file("settings.json", R"({"adBackend": "none"})");
    const test::GameRun r = run("--settings '" + settings + "' --input-script '" +
                                file("tutorial.json", json{{"steps", script}}.dump(1)) + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    const json ints = prefs("data");
    // Winning level 1 unlocks level 2, and after NEXT the current level is 2 as well. Both values
    // count from 1.
    EXPECT_EQ(ints["UnlockedLevels"], 2);
    EXPECT_EQ(ints["CurrentLevelIndex"], 2);
    EXPECT_EQ(ints["HexaStars1"], 3);
    const json save = json::parse(readAll(dir + "/data/SavedGame.json"));
    EXPECT_EQ(save["Coins"], coins + 250);
}

TEST_F(HexaE2E, LevelTwoWithAWrongTapAndItsUndoStillWinsThreeStars) {
    const hexa::LevelRecord level = pack().at(1);
    const hexa::Graph g = hexa::makeGraph(level);
    const hexa::Arrangement start = hexa::startArrangement(level);
    // A tap whose car the very next tap sends straight back: the mistake and its undo.
    std::vector<int> taps;
    for (int node = 0; node < g.nodes && taps.empty(); ++node) {
        // Each candidate is tried on a copy, so the solver below still gets the untouched start.
        hexa::Arrangement a = start;
        const int to = hexa::tapTarget(g, a, node);
        // The order of the conditions matters: applyTap changes the copy, and only then can the
        // last one ask whether a tap on the target node returns the car to where it came from.
        if (to < 0 || !hexa::applyTap(g, a, node) || hexa::tapTarget(g, a, to) != node) continue;
        taps = {node, to};
    }
    ASSERT_EQ(taps.size(), 2u) << "level 2 has no tap a player can undo";
    const hexa::SolveResult plan = hexa::solve(g, start);
    ASSERT_TRUE(plan.solved);
    // The undo restores the start arrangement, so a plan solved from there is still valid after
    // the two extra taps.
    taps.insert(taps.end(), plan.plan.begin(), plan.plan.end());
    // With an optimum of 5 the list holds 7 taps. This also fails if the solver's plan and the
    // recorded optimum differ in length.
    ASSERT_EQ(static_cast<int>(taps.size()), level.optimal + 2);

    std::filesystem::create_directories(dir + "/data");
    // Starts the player at level 2 without having to play level 1 first.
    file("data/prefs.json",
         R"({"ints": {"UnlockedLevels": 2, "CurrentLevelIndex": 2}, "floats": {}, "strings": {}})");
    json script = json::array({{{"waitFor", "HexaCanvas/HUD/PauseButton"}, {"timeout", 20}}});
    for (int node : taps)
        script.push_back(
            {{"at", 1.3}, {"tap", "Levels/Level 2/NodesContainer/Node " + std::to_string(node)}});
    script.push_back(
        {{"waitFor", "HexaCanvas/CompletePanel/Card/LevelCompleteBtns/NextButton"}, {"timeout", 10}});
    const std::string settings = file("settings.json", R"({"adBackend": "none"})");
    const test::GameRun r =
        run("--scene HPGamePlay --settings '" + settings + "' --ui-dump '" + dir +
            "/won.json' --input-script '" + file("level2.json", json{{"steps", script}}.dump(1)) + "'");
    // Shows the last 1500 characters. The size test keeps the unsigned subtraction from wrapping
    // on shorter output.
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 1500 ? r.err.size() - 1500 : 0);
    const json ints = prefs("data");
    // Two taps over the optimum must still earn the full three stars.
    EXPECT_EQ(ints["HexaStars2"], 3);
    EXPECT_EQ(ints["HexaBestTaps2"], level.optimal + 2);
    // Both stay empty if the dump lacks their elements, and the comparisons below then fail.
    std::string moves, best;
    const json dump = loadJson("won.json");
    for (const json& e : dump["elements"]) {
        if (e["path"] == "HexaCanvas/CompletePanel/Card/MovesText") moves = e.value("text", "");
        if (e["path"] == "HexaCanvas/CompletePanel/Card/BestText") best = e.value("text", "");
    }
    EXPECT_EQ(moves, "COMPLETED IN " + std::to_string(level.optimal + 2) + " MOVES");
    // The prepared preferences hold no earlier best, so this run's count becomes the best. With an
    // optimum of 5 it reads 7 against a par of 5.
    EXPECT_EQ(best, "your best: " + std::to_string(level.optimal + 2) +
                        " \u00B7 par: " + std::to_string(level.optimal));
}

}  // namespace
}  // namespace cs
