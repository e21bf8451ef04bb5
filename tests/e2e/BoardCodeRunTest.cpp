// Boards from outside the pack, through the real binary: a board built in the editor by an input
// script is proven on screen, shared, and its code played by the solver to the same optimum; codes
// that are damaged, of a later version or impossible are refused by name with status 2; the daily
// board of a date plays to its optimum and is recorded.
#include <regex>

#include "e2e/GameRunSupport.h"
#include "parkingjam/board/BoardCode.h"
#include "parkingjam/board/Daily.h"

namespace cs {
namespace {

using json = nlohmann::json;
using BoardCodeRun = test::GameRunFixture;

std::string textAt(const json& dump, const std::string& path) {
    for (const json& e : dump["elements"])
        if (e["path"] == path) return e.value("text", std::string());
    return {};
}

TEST_F(BoardCodeRun, ABoardBuiltInTheEditorIsProvenSharedAndPlaysToItsOptimum) {
    // Three vehicles on the 6 x 6 grid: a hatchback upright in the corner, a school bus upright in
    // the middle, a minivan turned sideways near the top; a cone in the far corner.
    const std::string cells = "EditorCanvas/Board/Cells/Cell_";
    const json steps = json::array({
        {{"at", 1.0}, {"tap", cells + "0_0"}},
        {{"at", 0.3}, {"tap", "EditorCanvas/PaletteVehicle_6"}},
        {{"at", 0.3}, {"tap", cells + "3_2"}},
        {{"at", 0.3}, {"tap", "EditorCanvas/PaletteHurdle_0"}},
        {{"at", 0.3}, {"tap", cells + "5_5"}},
        {{"at", 0.3}, {"tap", "EditorCanvas/PaletteVehicle_4"}},
        {{"at", 0.3}, {"tap", cells + "1_4"}},
        {{"at", 0.3}, {"tap", cells + "1_4"}},
        // SHARE is live only once the solver has proven this very board.
        {{"waitFor", "EditorCanvas/ShareButton"}, {"timeout", 10}},
        {{"at", 0.2}, {"tap", "EditorCanvas/ShareButton"}},
        {{"waitFor", "EditorCanvas/SharePanel/Card/CloseButton"}},
    });
    const std::string script = file("build.json", json{{"scene", "BoardEditor"}, {"steps", steps}}.dump(1));
    const test::GameRun built = run("--input-script '" + script + "' --ui-dump '" + dir + "/editor.json'");
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const json dump = loadJson("editor.json");
    const std::string verdict = textAt(dump, "EditorCanvas/VerdictCard/Verdict");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(verdict, m, std::regex("Solvable in (\\d+) moves"))) << verdict;
    const int optimum = std::stoi(m[1]);
    EXPECT_EQ(optimum, 3);
    const std::string code = textAt(dump, "EditorCanvas/SharePanel/Card/Code");
    ASSERT_FALSE(code.empty());
    EXPECT_NE(built.err.find("Board editor: shared " + code), std::string::npos);

    // The code, played by the solver through the real parking-jam scene.
    const test::GameRun played =
        run("--play-code " + code + " --autoplay --report '" + dir + "/report.json'", "player");
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const json report = loadJson("report.json");
    ASSERT_EQ(report["levels"].size(), 1u);
    EXPECT_TRUE(report["levels"][0]["won"]);
    EXPECT_EQ(report["levels"][0]["moves"], optimum);
    EXPECT_EQ(report["board"]["optimum"], optimum);
    EXPECT_EQ(report["board"]["code"], code);
}

TEST_F(BoardCodeRun, RefusedCodesSayWhyAndExitWithStatusTwo) {
    const Templates t = loadTemplates(std::string(CURBSIDE_SOURCE_DIR) + "/content/parkingjam/templates.json");
    const std::string good = pj::encodeBoardCode(
        loadLevelPack(std::string(CURBSIDE_SOURCE_DIR) + "/content/parkingjam/levels.json").at(20), t);
    std::string damaged = good;
    damaged[3] = damaged[3] == '7' ? '8' : '7';
    std::string later = good.substr(0, good.size() - 4);
    later[0] = '9';
    // A sideways hatchback on the last column of a 5 x 5 board runs off its edge.
    const std::string offEdge = pj::sealBoardCode("1000450G00");
    struct Case {
        std::string code, name;
    };
    for (const Case& c : {Case{damaged, "damaged code"}, Case{pj::sealBoardCode(later), "unknown code version"},
                          Case{offEdge, "impossible board"}}) {
        const test::GameRun r = run("--play-code " + c.code + " --autoplay");
        EXPECT_EQ(r.exitCode, 2) << c.code;
        EXPECT_NE(r.err.find("board code refused (" + c.name), std::string::npos) << r.err;
    }
}

TEST_F(BoardCodeRun, TheDailyBoardOfADatePlaysToItsOptimumAndIsRecorded) {
    const test::GameRun r = run("--daily 2027-01-04 --autoplay --report '" + dir + "/daily.json'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json report = loadJson("daily.json");
    const Templates t = loadTemplates(std::string(CURBSIDE_SOURCE_DIR) + "/content/parkingjam/templates.json");
    const pj::DailyBoard want = pj::makeDailyBoard({2027, 1, 4}, t);
    EXPECT_EQ(report["board"]["code"], want.code);
    EXPECT_EQ(report["board"]["optimum"], want.optimum);
    EXPECT_TRUE(report["levels"][0]["won"]);
    EXPECT_EQ(report["levels"][0]["moves"], want.optimum);
    const json prefs = json::parse(test::readAll(dir + "/data/prefs.json"));
    EXPECT_EQ(prefs["ints"]["DailyBest_2027-01-04"], want.optimum);
    EXPECT_EQ(run("--daily 2027-02-29").exitCode, 2);
}

}  // namespace
}  // namespace cs
