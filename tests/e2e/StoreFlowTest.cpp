// The store through the real binary and its real buttons: from a save holding 20 000 coins a script
// opens the store, buys vehicle pack 3 (and switches to an owned pack and back for free), buys trail
// pack 2 and a barrier five-pack, then starts the next board. The save file must hold exactly that.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "engine/Platform.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

// Reads the whole file as bytes. A file that can't be opened gives an empty string, which
// json::parse then rejects by throwing, so a save or dump that was never written fails the test
// instead of passing as empty.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

constexpr const char* kStoreButton = "MenuCanvas/SafeArea/Content/Toolbar/Store/Button";
constexpr const char* kCard = "MenuCanvas/StorePanel/Card";

json tapStep(const std::string& path, double at = 0.3) {
    return {{"at", at}, {"tap", path}};
}
// The wait gives up after 10. A run whose wait is never met ends with a non-zero status, so a
// panel that fails to open shows up in the exit code the tests check.
json waitStep(const std::string& path) {
    return {{"at", 0.2}, {"waitFor", path}, {"timeout", 10}};
}

class StoreFlowE2E : public ::testing::Test {
  protected:
    void SetUp() override { dir = test::makeTempDir("storeflow"); }
    void TearDown() override {
        fs::remove_all(dir);
        // The instance is global to the test process, so it is dropped here to keep one test's
        // coins out of the next.
        SaveData::Instance.reset();
    }

    // A save file as the game writes it, holding `coins`.
    void seedSave(int coins) {
        // The path has to be set before SaveProgress, because run() hands this same folder to the
        // binary through --data-dir.
        Platform::setDataPath(dir + "/data");
        fs::create_directories(dir + "/data");
        SaveData::Instance = std::make_shared<SaveData>();
        SaveData::Instance->Coins = coins;
        GSF_SaveLoad::SaveProgress();
    }

    // Runs the game in a separate process and returns its exit code, or -1 when the shell did not
    // exit normally, which can't be mistaken for the 0 the tests expect. State passes between test
    // and game only through files under dir.
    int run(const json& script, double seconds, const std::string& extra = "") {
        const std::string scriptPath = dir + "/script.json";
        // The temporary stream closes at the end of this statement, so the script is completely on
        // disk before the binary reads it.
        std::ofstream(scriptPath) << script.dump(2);
        test::agreedEarlier(dir + "/data");
        const std::string bin = std::string(CURBSIDE_BINARY_DIR) + "/curbside";
        const std::string cmd = "'" + bin + "' --headless --data-dir '" + dir + "/data' --seconds " +
                                std::to_string(seconds) + " --input-script '" + scriptPath + "' --ui-dump '" +
                                dir + "/end.json' " + extra + " 2>'" + dir + "/stderr.txt' >/dev/null";
        const int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    std::string dir;
};

TEST_F(StoreFlowE2E, BuysPacksAndPowerUpsWithTheRealButtonsAndTheNextBoardStarts) {
    seedSave(20000);
    const std::string vehicles = std::string(kCard) + "/PanelVEHICLES/";
    const std::string trails = std::string(kCard) + "/PanelTRAILS/";
    // Each tab's tile is waited for before it is tapped, since its panel shows only after the tab
    // press. The last tap comes after Close, when the menu's own PLAY button can be reached again.
    const json steps = json::array({
        waitStep(kStoreButton),
        tapStep(kStoreButton),
        waitStep(vehicles + "VehiclePack3/Tile"),
        tapStep(vehicles + "VehiclePack3/Tile"),
        // An owned pack selects without paying; the bought one is then chosen again for free.
        tapStep(vehicles + "VehiclePack0/Tile"),
        tapStep(vehicles + "VehiclePack3/Tile"),
        tapStep(std::string(kCard) + "/TabTRAILS"),
        waitStep(trails + "TrailPack2/Tile"),
        tapStep(trails + "TrailPack2/Tile"),
        tapStep(std::string(kCard) + "/TabPOWER-UPS"),
        waitStep(std::string(kCard) + "/PanelPOWER-UPS/PowerUpBARRIER"),
        tapStep(std::string(kCard) + "/PanelPOWER-UPS/PowerUpBARRIER"),
        tapStep(std::string(kCard) + "/Close"),
        tapStep("MenuCanvas/SafeArea/Content/TripleModeScheme/ParkingJamCard/PlayButton", 0.5),
    });
    ASSERT_EQ(run(json{{"steps", steps}}, 20.0), 0) << readAll(dir + "/stderr.txt");

    const json save = json::parse(readAll(dir + "/data/SavedGame.json"));
    const int vehiclePrice = 5000, trailPrice = 2000, barrierFive = 3000;
    // 20000 - 5000 - 2000 - 3000 leaves 10000. Had choosing pack 3 again been charged, only 5000
    // would be left.
    EXPECT_EQ(save["Coins"], 20000 - vehiclePrice - trailPrice - barrierFive);
    EXPECT_EQ(save["currentVehiclePack"], 3);
    EXPECT_EQ(save["currentTrailPack"], 2);
    // These sizes are asserted, not just expected, because indexing a const json array past its
    // end is undefined.
    ASSERT_EQ(save["vehiclesPack"].size(), 6u);
    ASSERT_EQ(save["trailsPack"].size(), 6u);
    // A bought pack is stored with price 0, which is what makes choosing it again free. Pack 4
    // below keeps its 7500, so the purchase touched only its own entry.
    EXPECT_EQ(save["vehiclesPack"][3]["Price"], 0);
    EXPECT_EQ(save["trailsPack"][2]["Price"], 0);
    EXPECT_EQ(save["vehiclesPack"][4]["Price"], 7500);
    // The first menu start gives two of each; the five-pack comes on top.
    EXPECT_EQ(save["BarrierPowerUps"], 2 + 5);
    EXPECT_EQ(save["CharacterPowerUps"], 2);

    const json end = json::parse(readAll(dir + "/end.json"));
    EXPECT_EQ(end["scene"], "ParkingJam");
    EXPECT_FALSE(end["world"].empty());
}

TEST_F(StoreFlowE2E, TooFewCoinsBuysNothingAndSaysSo) {
    // One coin short of trail pack 2's price of 2000, the closest case that must still be refused.
    seedSave(1999);
    const std::string trails = std::string(kCard) + "/PanelTRAILS/";
    const json steps = json::array({
        waitStep(kStoreButton),
        tapStep(kStoreButton),
        tapStep(std::string(kCard) + "/TabTRAILS"),
        waitStep(trails + "TrailPack2/Tile"),
        tapStep(trails + "TrailPack2/Tile"),
    });
    // The toast may be gone by the end of the run, so the UI is also dumped every half second and
    // the toast may turn up in any of those dumps.
    ASSERT_EQ(run(json{{"steps", steps}}, 12.0, "--ui-dump-every 0.5"), 0) << readAll(dir + "/stderr.txt");
    bool toastSeen = false;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // rfind with position 0 matches only at the start of the name. This keeps the numbered
        // dumps and passes over end.json, script.json, stderr.txt and the data folder.
        if (entry.path().filename().string().rfind("end-", 0) != 0) continue;
        const json dump = json::parse(readAll(entry.path()));
        for (const json& e : dump["elements"])
            if (e["name"] == "Toast" && e["text"] == "NOT ENOUGH COINS") toastSeen = true;
    }
    EXPECT_TRUE(toastSeen);
    const json save = json::parse(readAll(dir + "/data/SavedGame.json"));
    EXPECT_EQ(save["Coins"], 1999);
    EXPECT_EQ(save["currentTrailPack"], 0);
    // The price still stands at 2000, so the pack was not marked as owned even though its tile was
    // tapped.
    EXPECT_EQ(save["trailsPack"][2]["Price"], 2000);
}

}  // namespace
}  // namespace cs
