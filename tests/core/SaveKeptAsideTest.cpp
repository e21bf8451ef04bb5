// An unreadable save file that can be neither renamed nor copied aside stays as it is for the
// whole session: the log line says so, and it holds. Made to happen, for any user, root included,
// by a data folder so deep that the kept-aside name no longer fits in a path.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/SaveTestSupport.h"

namespace cs::savetest {
namespace {

class SaveKeptAsideTest : public SaveLoadTest {
  protected:
    // The save file's path ends up this long: its ".tmp" still fits in PATH_MAX, its
    // ".corrupt-<seconds>" name does not.
    static constexpr std::size_t kSavePathLength = PATH_MAX - 12;

    void SetUp() override {
        SaveLoadTest::SetUp();
        const std::size_t fileName = std::string("/SavedGame.json").size();
        fs::path deep = dir_;
        while (deep.string().size() + fileName < kSavePathLength) {
            const std::size_t left = kSavePathLength - fileName - deep.string().size() - 1;
            deep /= std::string(std::min<std::size_t>(left, 200), 'd');
        }
        fs::create_directories(deep);
        Platform::setDataPath(deep.string());
        ASSERT_EQ(savePath().size(), kSavePathLength);
    }
};

TEST_F(SaveKeptAsideTest, LaterSavesNeverOverwriteTheUnreadableFile) {
    const std::string garbage = "{\"Coins\": 900, \"ParkingLevel\": 1";  // truncated by a crash
    writeFile(savePath(), garbage);
    GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(log_.countContaining("this session is not saved over it"), 1);
    EXPECT_EQ(saveText(), garbage);

    live().Coins = 7;
    GSF_SaveLoad::SaveProgress();
    GSF_SaveLoad::SaveProgress();
    EXPECT_EQ(saveText(), garbage) << "the file the log promised to keep was overwritten";
    EXPECT_EQ(log_.countContaining("Progress not saved"), 2) << "each refused save is reported";

    // Once the player has let it go, saving works again.
    GSF_SaveLoad::DeleteProgress();
    GSF_SaveLoad::SaveProgress();
    EXPECT_EQ(Json::parse(saveText())["Coins"], 7);
    expectConsistentFile(saveText());
}

}  // namespace
}  // namespace cs::savetest
