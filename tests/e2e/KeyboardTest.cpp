// Desktop keys through input scripts on the real scenes: Escape and P pause every mode and bring
// it back, Escape closes the topmost menu panel before it would reach the exit dialog.
#include <gtest/gtest.h>

#include "e2e/GameRunSupport.h"

namespace cs {
namespace {

using json = nlohmann::json;

class KeyboardE2E : public test::GameRunFixture {
  protected:
    // Runs the steps in a scene and returns the dump taken when they are done.
    json after(const std::string& scene, const json& steps) {
        const json script = {{"scene", scene}, {"steps", steps}};
        const test::GameRun r =
            run("--input-script '" + file("keys.json", script.dump()) + "' --ui-dump '" + dir + "/end.json'");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return loadJson("end.json");
    }
    static bool shown(const json& dump, const std::string& path) { return !element(dump, path).is_null(); }
};

// Every mode pauses the same way: what to wait for before the keys, and the pause panel's RESUME.
struct ModeKeys {
    const char* scene;
    const char* ready;
    const char* resume;
};
const ModeKeys kModes[] = {
    {"ParkingJam", "ParkingJamCanvas/HUD/PauseButton", "ParkingJamCanvas/PausePanel/Card/ResumeButton"},
    {"LotManagementAStar", "LotCanvas/TopBar/HomeButton", "LotCanvas/PausePanel/Card/ResumeButton"},
    {"HPGamePlay", "HexaCanvas/HUD/PauseButton", "HexaCanvas/PausePanel/Card/ResumeButton"},
};

TEST_F(KeyboardE2E, EscapeAndPPauseEveryModeAndBringItBack) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        bool paused;
    };
    const Case cases[] = {
        {"Escape pauses", {"Escape"}, true},
        {"Escape again resumes", {"Escape", "Escape"}, false},
        {"P pauses", {"P"}, true},
        {"P again resumes", {"P", "P"}, false},
        {"Escape on the pause panel, then P pauses again", {"P", "Escape", "P"}, true},
    };
    for (const ModeKeys& m : kModes)
        for (const Case& c : cases) {
            json steps = json::array({{{"waitFor", m.ready}, {"timeout", 20}}});
            for (const std::string& k : c.keys) steps.push_back({{"at", 0.5}, {"key", k}});
            const json d = after(m.scene, steps);
            EXPECT_EQ(shown(d, m.resume), c.paused) << m.scene << ": " << c.name;
        }
}

TEST_F(KeyboardE2E, EscapeClosesTheTopmostMenuPanelBeforeTheExitDialog) {
    const std::string settings = "MenuCanvas/SafeArea/Content/Toolbar/Settings/Button";
    const json d = after("MainMenu", json::array({{{"waitFor", settings}},
                                                  {{"at", 0.3}, {"tap", settings}},
                                                  {{"waitFor", "MenuCanvas/SettingsPanel/Card/Close"}},
                                                  {{"at", 0.5}, {"key", "Escape"}}}));
    EXPECT_FALSE(shown(d, "MenuCanvas/SettingsPanel"));
    EXPECT_FALSE(shown(d, "MenuCanvas/ExitDialogue"));
    // With nothing open, Escape asks whether to leave; asked again, it takes the question back.
    const json once =
        after("MainMenu", json::array({{{"waitFor", settings}}, {{"at", 0.3}, {"key", "Escape"}}}));
    EXPECT_TRUE(shown(once, "MenuCanvas/ExitDialogue"));
    const json twice = after("MainMenu", json::array({{{"waitFor", settings}},
                                                      {{"at", 0.3}, {"key", "Escape"}},
                                                      {{"at", 0.5}, {"key", "Escape"}}}));
    EXPECT_FALSE(shown(twice, "MenuCanvas/ExitDialogue"));
}

}  // namespace
}  // namespace cs
