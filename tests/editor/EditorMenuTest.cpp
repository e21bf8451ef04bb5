// The editor and the daily board on the menu: the editor's card stays locked until parking-jam
// level 10 is won and then leads to its scene; PLAY A CODE works either way; the daily card tells
// today's target.
#include <gtest/gtest.h>

#include "core/ModeRegistry.h"
#include "daily/DailyMode.h"
#include "daily/DailyRecord.h"
#include "engine/Clipboard.h"
#include "frontend/MenuFixture.h"

namespace cs {
namespace {

using EditorMenuTest = test::MenuFixture;

// Returns null if the card, its Blurb child or the Text component is missing.
Text* blurbOf(const std::string& card) {
    GameObject* c = GameObject::Find(card);
    if (!c) return nullptr;
    Transform* t = c->transform()->Find("Blurb");
    return t ? t->gameObject()->GetComponent<Text>() : nullptr;
}

TEST_F(EditorMenuTest, TheEditorOpensAfterLevelTenAndPlayACodeIsAlwaysThere) {
    struct Case {
        int parkingLevel;
        bool open;
    };
    // ParkingLevel is the level to play next: at 10 the tenth is still to be won, at 11 it has
    // been. The open case comes last because it ends in the editor's scene, away from the menu.
    for (const Case& c : {Case{10, false}, Case{11, true}}) {
        seed([&](SaveData& s) { s.ParkingLevel = c.parkingLevel; });
        openMenu();
        Button* play = menu()->modeButton("editor", false);
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->interactable, c.open) << "at level " << c.parkingLevel;
        EXPECT_EQ(lockShown(play), !c.open);
        GameObject* action = find("EditorCard")->transform()->Find("ActionButton")->gameObject();
        ASSERT_TRUE(action->GetComponent<Button>()->interactable);
        // Empties the clipboard so that no code from elsewhere affects the panel when it opens.
        Clipboard::setText("");
        tapOn(action->GetComponent<Button>());
        frames(2);
        EXPECT_NE(find("CodePanelCanvas"), nullptr) << "PLAY A CODE opens its panel at level " << c.parkingLevel;
        if (c.open) {
            // The code panel is removed, and a frame run, before PLAY is tapped, so that the panel
            // is not in the way of the tap.
            find("CodePanelCanvas")->Destroy();
            frames(1);
            tapOn(play);
            runSeconds(1.0);
            EXPECT_EQ(SceneManager::activeSceneName(), "BoardEditor");
        }
    }
}

TEST_F(EditorMenuTest, TheDailyCardSaysTodaysTargetThenTheStarsWon) {
    seed([](SaveData& s) { s.ParkingLevel = 3; });
    openMenu();
    Text* blurb = blurbOf("DailyCard");
    ASSERT_NE(blurb, nullptr);
    EXPECT_EQ(blurb->text.rfind("Solve it in ", 0), 0u) << blurb->text;
    EXPECT_NE(find("DailyCard")->transform()->Find("Tile")->Find("BoardPicture"), nullptr);
    // The line must be read before recordWin, because a win replaces the target with the stars.
    const std::string line = daily::cardLine(daily::today());
    // stoi stops at the first character that is not a digit, so the wording after the number
    // doesn't matter.
    const int optimum = std::stoi(line.substr(std::string("Solve it in ").size()));
    // Winning in exactly the optimum number of moves earns all three stars. With an optimum of 7,
    // the card reads best 7 of 7, and this single win makes the streak one day.
    daily::recordWin(daily::today(), optimum, daily::today());
    // The menu is opened again so that the card is filled from the new record.
    openMenu();
    EXPECT_EQ(blurbOf("DailyCard")->text,
              "★★★  best " + std::to_string(optimum) + " of " + std::to_string(optimum) + "  ·  1-day streak");
}

}  // namespace
}  // namespace cs
