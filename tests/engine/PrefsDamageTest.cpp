// A prefs.json the game cannot fully read: what can be read is kept, what cannot is named, the file
// as it was is kept aside as prefs.json.corrupt-<unix seconds>, and the next save writes a good one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {
namespace fs = std::filesystem;

struct PrefsCase {
    const char* name;
    std::string text;
    int unlocked;         // UnlockedLevels read back (default 1)
    const char* consent;  // strings.consent read back (default "")
    const char* named;    // what the log names
};

class PrefsDamage : public ::testing::TestWithParam<PrefsCase> {
  protected:
    void SetUp() override {
        previous_ = Platform::dataPath();
        dir_ = test::makeTempDir("prefs");
        Platform::setDataPath(dir_);
        PlayerPrefs::Reload();
    }
    void TearDown() override {
        Platform::setDataPath(previous_);
        PlayerPrefs::Reload();
        fs::remove_all(dir_);
    }
    std::vector<fs::path> keptAside() const {
        std::vector<fs::path> found;
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().starts_with("prefs.json.corrupt-")) found.push_back(e.path());
        return found;
    }
    std::string path() const { return dir_ + "/prefs.json"; }
    std::string dir_, previous_;
    LogCapture log_;
};

TEST_P(PrefsDamage, KeepsWhatCanBeReadAndACopyOfTheRest) {
    const PrefsCase& c = GetParam();
    std::ofstream(path(), std::ios::binary) << c.text;

    EXPECT_EQ(PlayerPrefs::GetInt("UnlockedLevels", 1), c.unlocked);
    EXPECT_EQ(PlayerPrefs::GetString("consent", ""), c.consent);
    EXPECT_EQ(log_.countContaining(c.named), 1) << c.named;
    const auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readTextFile(aside[0]).value_or("?"), c.text) << "the copy is the file as it was";
    EXPECT_EQ(log_.countContaining(aside[0].string()), 1) << "the log names the copy";
    EXPECT_TRUE(PlayerPrefs::TakeDamageReport());
    EXPECT_FALSE(PlayerPrefs::TakeDamageReport()) << "reported once";

    // The next save writes a file the next start reads without a word.
    PlayerPrefs::Save();
    log_.clear();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("UnlockedLevels", 1), c.unlocked);
    EXPECT_EQ(PlayerPrefs::GetString("consent", ""), c.consent);
    EXPECT_EQ(log_.entries().size(), 0u);
    EXPECT_FALSE(PlayerPrefs::TakeDamageReport());
    EXPECT_EQ(keptAside().size(), 1u);
}

const std::string kGood = R"({"ints": {"UnlockedLevels": 7}, "floats": {}, "strings": {"consent": "yes"}})";

INSTANTIATE_TEST_SUITE_P(
    Files, PrefsDamage,
    ::testing::Values(
        // Unreadable as a whole: empty preferences, the file moved aside.
        PrefsCase{"Truncated", kGood.substr(0, 30), 1, "", "cannot be read"},
        PrefsCase{"NulByte", std::string("{\"ints\": {\"UnlockedLevels\": 7}\0}", 32), 1, "",
                  "cannot be read"},
        PrefsCase{"NotAnObject", "[1, 2]", 1, "", "holds no JSON object"},
        PrefsCase{"DeeplyNested", std::string(200000, '['), 1, "", "nested deeper than"},
        // Readable but for one part: the rest is kept, the part named.
        PrefsCase{"InvalidUtf8InAString",
                  R"({"ints": {"UnlockedLevels": 7}, "strings": {"consent": "y)"
                  "\xff"
                  R"("}})",
                  7, "", "strings.consent (invalid UTF-8)"},
        PrefsCase{"NumberBeyondDouble",
                  R"({"ints": {"UnlockedLevels": 7, "HexaStars1": 1e400}, "strings": {"consent": "yes"}})", 7,
                  "yes", "ints.HexaStars1 (number out of range"},
        PrefsCase{"SectionOfTheWrongType", R"({"ints": [7], "strings": {"consent": "yes"}})", 1, "yes",
                  "ints (not an object: [7])"},
        PrefsCase{
            "EntryOfTheWrongType",
            R"({"ints": {"UnlockedLevels": "7", "CurrentLevelIndex": 2}, "strings": {"consent": "yes"}})", 1,
            "yes", "ints.UnlockedLevels (not readable as ints: \"7\")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsDamage, IntegersInAnySpellingKeepTheirValue) {
    std::ofstream(path()) << R"({"ints": {"UnlockedLevels": 6.0, "CurrentLevelIndex": 1E2}})";
    EXPECT_EQ(PlayerPrefs::GetInt("UnlockedLevels", 1), 6);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevelIndex", 1), 100);
    EXPECT_TRUE(keptAside().empty());
    EXPECT_FALSE(PlayerPrefs::TakeDamageReport());
}

// A FIFO in its place would block the start for ever if it were opened for reading.
TEST_F(PrefsDamage, FifoIsRefusedAndMovedAside) {
    ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("UnlockedLevels", 1), 1);
    EXPECT_EQ(log_.countContaining("not a regular file (a FIFO)"), 1);
    EXPECT_EQ(keptAside().size(), 1u);
    PlayerPrefs::SetInt("UnlockedLevels", 3);
    PlayerPrefs::Save();
    EXPECT_TRUE(fs::is_regular_file(path()));
}

}  // namespace
}  // namespace cs
