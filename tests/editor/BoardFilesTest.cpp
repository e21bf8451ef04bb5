// The player's boards on disk: one file each, numbered, read back whole; files it did not write or
// cannot read are left alone and skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/BoardFiles.h"
#include "engine/Log.h"

namespace cs::editor {
namespace {

namespace fs = std::filesystem;

struct BoardFilesTest : ::testing::Test {
    // The test's name is part of the folder name, so the tests in this fixture don't share a
    // folder.
    fs::path dir = fs::temp_directory_path() / ("curbside-boards-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers but does not create the folder, so the first saveBoard has to make it.
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

// One vehicle, with one entry in each of the three parallel arrays. Different x values make
// records that compare unequal, so a mix-up between boards would show.
LevelData smallRecord(int x) {
    LevelData d;
    d.dataAlreadyStored = true;
    d.vehiclePrefabIndexArr = {0};
    d.vehiclePOSArr = {{static_cast<float>(x), 0, 0}};
    d.vehicleROTArr = {{0, 0, 0}};
    return d;
}

TEST_F(BoardFilesTest, SavesNumberedFilesAndListsThemBack) {
    // An empty file name asks saveBoard for a new numbered file. The chosen name is written back
    // into the board, which is why the second save of b lands on board-002.json again.
    SavedBoard a{"", "BOARD 1", smallRecord(-4), 3, "1ABC"};
    SavedBoard b{"", "BOARD 2", smallRecord(0), -1, ""};
    ASSERT_TRUE(saveBoard(dir.string(), a));
    ASSERT_TRUE(saveBoard(dir.string(), b));
    EXPECT_EQ(a.file, "board-001.json");
    EXPECT_EQ(b.file, "board-002.json");
    b.title = "MY BOARD";
    ASSERT_TRUE(saveBoard(dir.string(), b));  // overwrites its own file
    EXPECT_FALSE(fs::exists(dir / "board-002.json.tmp"));
    const std::vector<SavedBoard> all = listBoards(dir.string());
    ASSERT_EQ(all.size(), 2u);
    // The list comes back in number order, so all[0] is a and all[1] is b.
    EXPECT_EQ(all[0].record, a.record);
    EXPECT_EQ(all[0].optimum, 3);
    EXPECT_EQ(all[0].code, "1ABC");
    EXPECT_EQ(all[1].title, "MY BOARD");
    EXPECT_TRUE(deleteBoard(dir.string(), "board-001.json"));
    EXPECT_EQ(listBoards(dir.string()).size(), 1u);
}

TEST_F(BoardFilesTest, BrokenAndForeignFilesAreSkippedAndNamesNeverLeaveTheFolder) {
    Debug::setEchoToStderr(false);
    fs::create_directories(dir);
    std::ofstream(dir / "board-007.json") << "{ not json";
    std::ofstream(dir / "notes.txt") << "keep me";
    SavedBoard ok{"", "BOARD", smallRecord(0), -1, ""};
    ASSERT_TRUE(saveBoard(dir.string(), ok));
    // Three files are in the folder, but only the one saveBoard wrote is listed.
    EXPECT_EQ(listBoards(dir.string()).size(), 1u);
    // A name that is already set is checked before use. This one would resolve to the parent
    // folder, so the save is refused and nothing is written there.
    SavedBoard escape{"../escape.json", "X", smallRecord(0), -1, ""};
    EXPECT_FALSE(saveBoard(dir.string(), escape));
    EXPECT_FALSE(deleteBoard(dir.string(), "notes.txt"));
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.json"));
    Debug::setEchoToStderr(true);
}

}  // namespace
}  // namespace cs::editor
