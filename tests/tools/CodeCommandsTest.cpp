// The level tool's code and daily commands: a record's code decodes to the same record with its
// optimum, an editor's board file has a code, refusals exit 2 and say which, and a date prints its
// board.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "levels/CodeCommands.h"
#include "parkingjam/board/BoardCode.h"
#include "parkingjam/board/Daily.h"

namespace cs::levels {
namespace {

namespace fs = std::filesystem;
// Built from this source file's path, so the tests need the source tree's content folder in place
// when they run.
const fs::path kContent = fs::path(__FILE__).parent_path() / "../../content/parkingjam";

// Drops trailing newlines first, so "a\nb\n" gives "b". With no newline left, rfind returns npos
// and npos + 1 wraps to 0, which returns the whole text.
std::string lastLine(const std::string& s) {
    std::string t = s;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t.substr(t.rfind('\n') + 1);
}

TEST(CodeCommands, EncodeThenDecodePrintsTheRecordAndItsOptimum) {
    std::ostringstream code, err, out;
    // The empty path means no board file is given, so record 12 comes from the pack.
    ASSERT_EQ(codeEncodeCommand(kContent / "levels.json", 12, {}, code, err), 0) << err.str();
    const std::string c = lastLine(code.str());
    const fs::path saved = fs::temp_directory_path() / "curbside-code-decode.json";
    ASSERT_EQ(codeDecodeCommand(kContent / "templates.json", c, saved, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("\"vehiclePrefabIndexArr\""), std::string::npos);
    // rfind with start position 0 can match only at the beginning, so this checks that the last
    // line starts with the label.
    EXPECT_EQ(lastLine(out.str()).rfind("optimum: ", 0), 0u) << out.str();
    const std::vector<LevelData> back = loadLevelPack(saved);
    // The decoded record is saved as a pack of one, which the normal pack loader can read back.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(pj::encodeBoardCode(back[0], loadTemplates(kContent / "templates.json")), c);
    fs::remove(saved);
}

TEST(CodeCommands, AnEditorBoardFileHasACode) {
    const std::vector<LevelData> pack = loadLevelPack(kContent / "levels.json");
    const fs::path file = fs::temp_directory_path() / "curbside-board-file.json";
    nlohmann::ordered_json j;
    j["title"] = "BOARD 1";
    j["record"] = nlohmann::ordered_json(pack[2]);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(file) << j.dump(2);
    std::ostringstream out, err;
    // Index 0 is passed along with the file, yet the code expected below is that of record 2: a
    // given file takes the place of the pack index.
    ASSERT_EQ(codeEncodeCommand(kContent / "levels.json", 0, file, out, err), 0) << err.str();
    EXPECT_EQ(lastLine(out.str()), pj::encodeBoardCode(pack[2], loadTemplates(kContent / "templates.json")));
    fs::remove(file);
}

TEST(CodeCommands, RefusedCodesAndBadDatesExitTwoAndSayWhy) {
    std::ostringstream out, err;
    EXPECT_EQ(codeDecodeCommand(kContent / "templates.json", "1ABCDEFGH", {}, out, err), 2);
    EXPECT_NE(err.str().find("refused (damaged code)"), std::string::npos) << err.str();
    // The date is well formed but February has no 30th day, so the calendar check has to refuse
    // it.
    EXPECT_EQ(dailyCommand(kContent / "templates.json", "2026-02-30", out, err), 2);
}

TEST(CodeCommands, DailyPrintsTheBoardOfTheDate) {
    std::ostringstream out, err;
    ASSERT_EQ(dailyCommand(kContent / "templates.json", "2026-12-25", out, err), 0) << err.str();
    const pj::DailyBoard b = pj::makeDailyBoard({2026, 12, 25}, loadTemplates(kContent / "templates.json"));
    EXPECT_EQ(lastLine(out.str()), "code: " + b.code);
    EXPECT_NE(out.str().find("optimum: " + std::to_string(b.optimum) + " moves"), std::string::npos);
}

}  // namespace
}  // namespace cs::levels
