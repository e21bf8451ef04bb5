// Content the loaders parse but the game cannot play must not hang it: the real binary, given a
// content folder with one broken board or template, names the file, the record and the field,
// reports the board as not won with that reason and plays on. A board that is playable but never
// finishes runs out of its budget instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Physics.h"
#include "engine/Resources.h"
#include "parkingjam/Autoplayer.h"
#include "parkingjam/LevelPackSupport.h"
#include "parkingjam/data/ContentCheck.h"
#include "core/AppOptions.h"
#include "scenes/ParkingJamScene.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct BrokenContent {
    const char* name;
    const char* file;                 // under parkingjam/
    std::function<void(Json&)> edit;  // of that file
    const char* field;                // what the message must name
    bool firstBoardToo;               // a template fault reaches every board using it
};

class ContentGuard : public ::testing::TestWithParam<BrokenContent> {};

TEST_P(ContentGuard, NamesTheFaultAndPlaysOn) {
    const BrokenContent& c = GetParam();
    const fs::path dir = test::makeTempDir("content");
    fs::copy(Resources::contentRoot(), dir / "content", fs::copy_options::recursive);
    const fs::path file = dir / "content" / "parkingjam" / c.file;
    Json j = Json::parse(readAll(file));
    c.edit(j);
    std::ofstream(file, std::ios::binary) << j.dump();

    const std::string bin = std::string(CURBSIDE_BINARY_DIR) + "/curbside";
    const fs::path report = dir / "report.json", log = dir / "run.log";
    // The timeout turns a hang into a failure rather than a stuck suite.
    const std::string cmd = "CURBSIDE_CONTENT='" + (dir / "content").string() + "' timeout 300 '" + bin +
                            "' --headless --data-dir '" + (dir / "data").string() +
                            "' --autoplay --levels 1-3 --report '" + report.string() + "' --log '" +
                            log.string() + "' 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1) << "not every board was won, and the exit code says so";

    const std::string text = readAll(log);
    EXPECT_NE(text.find(file.string()), std::string::npos) << "the message names the file\n" << text;
    EXPECT_NE(text.find(c.field), std::string::npos) << "the message names the field\n" << text;

    const Json r = Json::parse(readAll(report));
    ASSERT_EQ(r["levels"].size(), 3u) << "the run went on past the broken board";
    const Json& second = r["levels"][1];
    EXPECT_FALSE(second["won"].get<bool>());
    EXPECT_NE(second.value("reason", "").find(c.field), std::string::npos) << second.dump();
    EXPECT_NE(second.value("reason", "").find("record 1"), std::string::npos) << second.dump();
    EXPECT_EQ(r["levels"][0]["won"].get<bool>(), !c.firstBoardToo);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, ContentGuard,
    ::testing::Values(
        BrokenContent{"TenThousandVehicles", "levels.json",
                      [](Json& pack) {
                          Json& rec = pack[1];
                          const Json first = rec["vehiclePOSArr"][0], rot = rec["vehicleROTArr"][0];
                          rec["vehiclePrefabIndexArr"] = Json::array();
                          rec["vehiclePOSArr"] = Json::array();
                          rec["vehicleROTArr"] = Json::array();
                          for (int i = 0; i < 10000; ++i) {
                              rec["vehiclePrefabIndexArr"].push_back(0);
                              rec["vehiclePOSArr"].push_back(first);
                              rec["vehicleROTArr"].push_back(rot);
                          }
                      },
                      "vehiclePrefabIndexArr: 10000 vehicles do not fit", false},
        BrokenContent{"VehicleUnderTheGround", "levels.json",
                      [](Json& pack) { pack[1]["vehiclePOSArr"][0]["y"] = -5; }, "vehiclePOSArr[0].y", false},
        BrokenContent{"VehicleOffTheBoard", "levels.json",
                      [](Json& pack) { pack[1]["vehiclePOSArr"][0]["x"] = 500; }, "vehiclePOSArr[0]", false},
        BrokenContent{"MissingTemplate", "levels.json",
                      [](Json& pack) { pack[1]["vehiclePrefabIndexArr"][0] = 42; },
                      "vehiclePrefabIndexArr[0]", false},
        BrokenContent{"TemplateSpeedZero", "templates.json",
                      [](Json& t) {
                          // Every board from the second on uses the hatchback; the first does too.
                          t["vehicles"][0]["speed"] = 0;
                      },
                      "(\"hatchback\") cannot drive", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentChecks, TheShippedContentPassesThem) {
    const std::string levels = Resources::path("parkingjam/levels.json");
    if (!fs::exists(levels)) GTEST_SKIP() << "no level pack";
    const Templates t = loadTemplates(Resources::path("parkingjam/templates.json"));
    EXPECT_TRUE(checkTemplates(t, "templates.json").empty());
    const auto problems = checkLevelPack(loadLevelPack(levels), t, "levels.json");
    ASSERT_EQ(problems.size(), static_cast<size_t>(kLevelRecordCount));
    for (size_t i = 0; i < problems.size(); ++i) EXPECT_EQ(problems[i], "") << "record " << i;
}

// A board that is valid but never finishes: a vehicle so slow it cannot leave within the budget.
class AutoplayBudget : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
        registerParkingJamScene();
        SceneManager::Register("MainMenu", [](Scene&) {});
        AutoplayRun::get().reset();
        AppOptions::get() = AppOptions{};
        AppOptions::get().autoplay = true;
        AppOptions::get().headless = true;
    }
    void TearDown() override {
        resetParkingJamContent();
        AppOptions::get() = AppOptions{};
        AutoplayRun::get().reset();
        EngineFixture::TearDown();
    }
};

TEST_F(AutoplayBudget, ABoardThatNeverEndsIsReportedAndTheRunGoesOn) {
    // Every board of the hand-made pack is the same; only the first keeps the crawling sedan
    // (template 1), the others get the hatchback of the same length in its place.
    Templates t = test::shippedTemplates();
    t.vehicles[1].speed = 0.02f;
    std::vector<LevelData> pack = test::handMadePack();
    for (size_t r = 1; r < pack.size(); ++r)
        for (auto& ti : pack[r].vehiclePrefabIndexArr)
            if (ti == 1) ti = 0;
    setParkingJamContent(t, pack);

    AutoplayRun::get().levelTimeout = 8.0;
    AppOptions::get().levels = "1-2";
    SceneManager::LoadSceneNow("ParkingJam");
    ASSERT_GT(framesUntil([] { return AutoplayRun::get().finished; }, 60 * 60), 0)
        << "the run did not end: the budget did not hold";

    const auto& results = AutoplayRun::get().results;
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].won);
    EXPECT_NE(results[0].reason.find("game-time budget"), std::string::npos) << results[0].reason;
    EXPECT_LT(results[0].simSeconds, 8.0 + 1.0);
    EXPECT_TRUE(results[1].won) << results[1].reason;
    EXPECT_EQ(AutoplayRun::get().exitCode, 1);
}

}  // namespace
}  // namespace cs
