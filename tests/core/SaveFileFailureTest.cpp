// Save files that cannot be used and writes that fail: nothing the player had is overwritten and
// the game still starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/SaveTestSupport.h"

namespace cs::savetest {
namespace {

struct CorruptCase {
    // Becomes part of the test's name through the generator below, and GoogleTest accepts only
    // letters, digits and underscores there.
    const char* name;
    // A std::string rather than a C string, so that the contents may include zero bytes.
    std::string contents;
};

class SaveCorruptTest : public SaveLoadTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(SaveCorruptTest, IsKeptAsideAndReplacedByTheLiveRecord) {
    writeFile(savePath(), GetParam().contents);
    // Set in memory only. Finding 33 in the new file further down shows that it was written from
    // the live record and not from defaults.
    live().Coins = 33;
    GSF_SaveLoad::LoadProgress();

    const auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(aside[0].filename().string(), std::regex(R"(SavedGame\.json\.corrupt-\d+)")))
        << aside[0];
    EXPECT_EQ(readFile(aside[0]), GetParam().contents);
    // Exactly one warning, and not the one for a modified file: contents that cannot be used are a
    // case of their own.
    EXPECT_EQ(log_.count(LogType::Warning), 1);
    EXPECT_EQ(log_.countContaining(aside[0].string()), 1) << "the log names the kept file";
    EXPECT_EQ(log_.countContaining(kModifiedWarning), 0);

    EXPECT_EQ(live().Coins, 33);
    const std::string text = saveText();
    EXPECT_EQ(Json::parse(text)["Coins"], 33);
    expectConsistentFile(text);
}

// The cases fail at different points: text that is no JSON, an object cut off inside a key, no
// bytes at all, valid JSON that is not an object, and binary data. The last gives its length of 5
// explicitly, since a string built from the bare literal would end at the leading zero byte.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveCorruptTest,
    ::testing::Values(CorruptCase{"NotJson", "this is not json"},
                      CorruptCase{"Truncated", "{\n  \"playerName\": \"(No Name)\",\n  \"Coi"},
                      CorruptCase{"Empty", ""}, CorruptCase{"TopLevelArray", "[1, 2, 3]"},
                      CorruptCase{"BinaryBytes", std::string("\x00\xff\xfe\x01{", 5)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveLoadTest, UnreadableSavePath_IsKeptAsideAndReplaced) {
    // A folder at the save path cannot be read as a file whatever the user's rights. The file
    // inside shows that the folder is moved aside whole, not emptied or deleted.
    fs::create_directory(savePath());
    writeFile(fs::path(savePath()) / "inside", "keep me");
    GSF_SaveLoad::LoadProgress();

    const auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0] / "inside"), "keep me");
    EXPECT_TRUE(fs::is_regular_file(savePath()));
    expectConsistentFile(saveText());
}

TEST_F(SaveLoadTest, CorruptFile_NeverReplacesAFileKeptAsideEarlier) {
    // Earlier keepers for this second and the next few, so the new names must step around them.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::vector<std::pair<fs::path, std::string>> earlier;
    // Takes the names for now to now + 4, so a load within those seconds meets a name already in
    // use.
    for (int k = 0; k < 5; ++k) {
        fs::path p = savePath() + ".corrupt-" + std::to_string(now + k);
        earlier.emplace_back(p, "earlier " + std::to_string(k));
        writeFile(p, earlier.back().second);
    }

    // Two rounds in quick succession, so the second may also have to avoid the name the first has
    // just taken.
    for (const char* garbage : {"first garbage", "second garbage"}) {
        writeFile(savePath(), garbage);
        GSF_SaveLoad::LoadProgress();
    }

    for (const auto& [p, contents] : earlier) EXPECT_EQ(readFile(p), contents) << p;
    std::vector<std::string> kept;
    for (const auto& p : keptAside()) kept.push_back(readFile(p));
    // Five earlier files and two new ones make seven. Counting by contents avoids depending on the
    // order of the listing or on the names chosen.
    EXPECT_EQ(kept.size(), earlier.size() + 2);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "first garbage"), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "second garbage"), 1);
}

// Failures that hold for any user, root included: permissions are not relied on.
struct WriteFailure {
    const char* name;
    // Called inside the test rather than when the suite is set up, because the paths depend on the
    // fixture's own folder.
    std::function<void(const fs::path& dataDir)> arrange;
};

class SaveWriteFailureTest : public SaveLoadTest, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(SaveWriteFailureTest, LogsAnErrorNamingTheFileAndKeepsTheRecord) {
    GetParam().arrange(dir_);
    live().Coins = 6;
    GSF_SaveLoad::SaveProgress();
    EXPECT_EQ(log_.count(LogType::Error), 1);
    // GetSavePath() is asked after arrange, since one of the cases moves the data path.
    EXPECT_EQ(log_.countContaining(GSF_SaveLoad::GetSavePath()), 1);
    EXPECT_EQ(live().Coins, 6);

    // Cleared so that the error from the load is counted apart from the one the save has just
    // logged.
    log_.clear();
    GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(log_.count(LogType::Error), 1) << "a first start that cannot write still starts";
    EXPECT_EQ(live().Coins, 6);
}

INSTANTIATE_TEST_SUITE_P(Causes, SaveWriteFailureTest,
                         ::testing::Values(WriteFailure{"TemporaryNameIsAFolder",
                                                        [](const fs::path&) {
                                                            // A folder under the temporary name cannot be opened
                                                            // for writing as a file.
                                                            fs::create_directory(GSF_SaveLoad::GetSavePath() +
                                                                                 ".tmp");
                                                        }},
                                           WriteFailure{"DataFolderUnderARegularFile",
                                                        [](const fs::path& dir) {
                                                            // A regular file stands where a parent folder would
                                                            // be needed, so the data folder below it cannot be
                                                            // created.
                                                            writeFile(dir / "blocker", "x");
                                                            Platform::setDataPath(
                                                                (dir / "blocker" / "data").string());
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveLoadTest, FailedWrite_LeavesThePreviousFileIntact) {
    live().Coins = 5;
    GSF_SaveLoad::SaveProgress();
    // The whole text is kept, so the comparison after the failed save would notice a partial write
    // and not just a changed coin count.
    const std::string previous = saveText();

    fs::create_directory(savePath() + ".tmp");
    live().Coins = 6;
    GSF_SaveLoad::SaveProgress();
    EXPECT_EQ(saveText(), previous);
    EXPECT_EQ(log_.count(LogType::Error), 1);

    // With the obstacle gone the same live record, still at 6, is saved again without being set
    // anew: the failure left nothing behind that blocks later saves.
    fs::remove(savePath() + ".tmp");
    GSF_SaveLoad::SaveProgress();
    EXPECT_EQ(Json::parse(saveText())["Coins"], 6) << "the next save goes through";
}

}  // namespace
}  // namespace cs::savetest
