// The two challenge panels, menu and board, opened through their real buttons after 35 boards:
// the same tiles, the first three open with their numbers showing, the rest under a lock plate
// that names the level that opens them, and every tile priced 200 n + 200.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/GameRunSupport.h"

namespace cs {
namespace {

using json = nlohmann::json;

class ChallengePanelE2E : public test::GameRunFixture {};

TEST_F(ChallengePanelE2E, MenuAndBoardPanelsShowTheSameLocksAndPrices) {
    ASSERT_EQ(run("--autoplay --levels 1-35", "played").exitCode, 0);
    struct Panel {
        const char* scene;
        const char* opener;
        const char* tiles;  // path of the tiles' parent
    };
    const Panel panels[] = {
        {"MainMenu", "MenuCanvas/SafeArea/Content/Toolbar/Challenges/Button",
         "MenuCanvas/ChallangePanel/Card"},
        {"ParkingJam", "ParkingJamCanvas/HUD/ChallengesButton", "ParkingJamCanvas/ChallangeModePanel/Card"},
    };
    for (const Panel& p : panels) {
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::copy(dir + "/played", dir + "/data", std::filesystem::copy_options::recursive);
        const json script = {
            {"scene", p.scene},
            {"steps", {{{"waitFor", p.opener}, {"timeout", 20}}, {{"at", 0.3}, {"tap", p.opener}}}}};
        const test::GameRun r =
            run("--input-script '" + file("open.json", script.dump()) + "' --ui-dump '" + dir + "/ch.json'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json d = loadJson("ch.json");
        for (int n = 1; n <= 20; ++n) {
            const std::string tile = std::string(p.tiles) + "/Challenge " + std::to_string(n);
            const json b = element(d, tile);
            ASSERT_FALSE(b.is_null()) << p.scene << " " << tile;
            const bool open = n <= 3;  // level 36 is being played: levels 10, 20 and 30 are beaten
            EXPECT_EQ(b["interactable"], open) << p.scene << " " << n;
            EXPECT_EQ(element(d, tile + "/Lock").is_null(), open) << p.scene << " " << n;
            EXPECT_FALSE(element(d, tile + "/Number").is_null()) << p.scene << " " << n;
            EXPECT_EQ(element(d, tile + "/Price/Label")["text"], std::to_string(200 * n + 200))
                << p.scene << " " << n;
            if (!open) {
                EXPECT_EQ(element(d, tile + "/Lock/Need")["text"], "BEAT " + std::to_string(10 * n));
            }
        }
    }
}

}  // namespace
}  // namespace cs
