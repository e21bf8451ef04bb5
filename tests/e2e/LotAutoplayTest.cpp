// The lot mode end to end: the real binary plays headless from a save with the lot unlocked, and
// what it reports is what the save file holds, also after a restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/EngineFixture.h"

namespace cs {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

int run(const std::string& args) {
    const std::string bin = std::string(CURBSIDE_BINARY_DIR) + "/curbside";
    return std::system(("'" + bin + "' " + args + " >/dev/null 2>&1").c_str());
}

json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

TEST(LotAutoplayE2E, PlaysThreeLotsAndTheSaveFileMatchesTheReport) {
    const std::string dir = test::makeTempDir("lot-e2e");
    // A player who has opened the lot from the menu: the parking-jam progress unlocks it.
    {
        json seed = {{"ParkingLevel", 31}, {"isLotManagementUnlocked", true}};
        std::ofstream(fs::path(dir) / "SavedGame.json") << seed.dump(2);
    }
    const std::string report = dir + "/report.json";
    ASSERT_EQ(run("--headless --data-dir '" + dir + "' --autoplay --mode lot --seconds 1000 --report '" +
                  report + "'"),
              0);
    const json r = readJson(report);
    const json& lot = r["lot"];
    EXPECT_GE(lot["levelReached"].get<int>(), 3);
    // No two car bodies ever met; a car that waited too long in traffic gave its slot back now
    // and then, never more than one in fifty.
    EXPECT_EQ(lot["overlaps"]["episodes"], 0);
    EXPECT_GT(lot["carsParked"].get<int>(), 100);
    EXPECT_LE(lot["carsBlocked"].get<int>() * 50, lot["carsParked"].get<int>());
    EXPECT_GT(lot["purchases"].size(), 20u);
    ASSERT_TRUE(r["frameUs"].contains("p95"));

    const json save = readJson(fs::path(dir) / "SavedGame.json");
    EXPECT_EQ(save["LotManagementLevel"], lot["levelReached"]);
    EXPECT_EQ(save["Cash"], lot["cash"]);
    EXPECT_EQ(save["ParkingLotLevelData"], lot["ParkingLotLevelData"]);
    EXPECT_EQ(save["ParkingLevel"], 31);  // the other progress untouched

    // A restart into the lot keeps every purchase.
    ASSERT_EQ(run("--headless --data-dir '" + dir + "' --scene LotManagementAStar --seconds 1"), 0);
    const json again = readJson(fs::path(dir) / "SavedGame.json");
    EXPECT_EQ(again["ParkingLotLevelData"], save["ParkingLotLevelData"]);
    EXPECT_EQ(again["LotManagementLevel"], save["LotManagementLevel"]);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cs
