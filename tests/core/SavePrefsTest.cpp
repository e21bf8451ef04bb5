// The hexa-parking preferences: their defaults on a new device and that a write outlives the
// in-memory copy of the preferences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/PlayerPrefHandler.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"

namespace cs {
namespace {
namespace fs = std::filesystem;

// Each test works in its own empty data folder, and the preferences are reloaded after every
// change of path because they keep values in memory.
class PlayerPrefHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousDataPath_ = Platform::dataPath();
        std::string tmpl = (fs::temp_directory_path() / "curbside-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        Platform::setDataPath(dir_.string());
        // Has to follow setDataPath, or the test would begin with values held from the previous
        // folder.
        PlayerPrefs::Reload();
    }
    void TearDown() override {
        // The old path is restored and reloaded before the folder is deleted, so the preferences
        // no longer refer to it by then.
        Platform::setDataPath(previousDataPath_);
        PlayerPrefs::Reload();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    std::string previousDataPath_;
};

struct PrefProperty {
    const char* key;
    // Getter and setter share one overloaded name in the table; these pointer types select the
    // overload.
    int (*get)();
    void (*set)(int);
};

const PrefProperty kProperties[] = {
    {"CurrentLevelIndex", &PlayerPrefHandler::CurrentLevelIndex, &PlayerPrefHandler::CurrentLevelIndex},
    {"UnlockedLevels", &PlayerPrefHandler::UnlockedLevels, &PlayerPrefHandler::UnlockedLevels},
};

TEST_F(PlayerPrefHandlerTest, ReadsOneWhenNeverWritten) {
    for (const auto& p : kProperties) EXPECT_EQ(p.get(), 1) << p.key;
}

TEST_F(PlayerPrefHandlerTest, WriteIsStoredUnderItsKeyAndPersisted) {
    int value = 7;
    // Stores 7 and then 8, so two properties that shared a key would be caught.
    for (const auto& p : kProperties) p.set(value++);

    PlayerPrefs::Reload();
    value = 7;
    for (const auto& p : kProperties) {
        EXPECT_EQ(p.get(), value) << p.key;
        EXPECT_EQ(PlayerPrefs::GetInt(p.key, -1), value) << p.key;
        ++value;
    }
}

}  // namespace
}  // namespace cs
