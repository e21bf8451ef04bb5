// The player hears of a repaired or replaced progress file once, on the next menu.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/GSF_SaveLoad.h"
#include "core/GameManager.h"
#include "engine/Platform.h"
#include "frontend/MenuFixture.h"

namespace cs {
namespace {

// Puts a damaged or hand-edited file in the data folder, opens the menu and looks for the notice
// text. The file has to be in place before openMenu, because loading happens on the way to the
// menu. A notice counts as showing when its object is active and its text matches exactly.
class DamagedFileNotice : public test::MenuFixture {
  protected:
    void writeData(const std::string& name, const std::string& text) {
        std::ofstream(Platform::dataPath() + "/" + name, std::ios::binary) << text;
    }
    Text* notice() const { return menu() ? menu()->fileNotice.get() : nullptr; }
    bool showing() const {
        Text* t = notice();
        return t && t->gameObject()->activeSelf() && t->text == kDamagedFileNotice;
    }
};

TEST_F(DamagedFileNotice, ShowsOnceAfterAMemberWasRepaired) {
    // 1e400 is too large for a double, so Coins cannot be read while ParkingLevel still can.
    writeData("SavedGame.json", R"({"ParkingLevel": 12, "Coins": 1e400})");
    openMenu();
    EXPECT_EQ(SaveData::Instance->ParkingLevel, 12) << "the readable member is kept";
    EXPECT_TRUE(showing());
    runSeconds(6.0);
    EXPECT_FALSE(notice()->gameObject()->activeSelf());

    openMenu();
    EXPECT_FALSE(showing()) << "told once";
}

TEST_F(DamagedFileNotice, ShowsAfterUnreadablePreferencesWereKeptAside) {
    writeData("prefs.json", "{\"ints\": {\"UnlockedLevels\": 7");
    openMenu();
    EXPECT_TRUE(showing());
}

TEST_F(DamagedFileNotice, SaysNothingForAHandEditedButReadableFile) {
    seed([](SaveData& s) { s.Coins = 10; });
    // seed left the record in memory; both resets make the menu read the edited file.
    GameManager::resetForTests();
    SaveData::Instance.reset();
    std::string text;
    {
        std::ifstream in(GSF_SaveLoad::GetSavePath());
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // 11 is the length of "Coins": 10 with its quotes.
    writeData("SavedGame.json", text.replace(text.find("\"Coins\": 10"), 11, "\"Coins\": 1E3"));
    openMenu();
    EXPECT_EQ(SaveData::Instance->Coins, 1000);
    EXPECT_FALSE(showing());
}

}  // namespace
}  // namespace cs
