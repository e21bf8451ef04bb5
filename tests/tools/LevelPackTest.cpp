// The generated pack: the generator is deterministic, the validator refuses each kind of broken
// record by name, and the committed pack passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "parkingjam/board/Generator.h"
#include "levels/Validator.h"

namespace cs::levels {
namespace {

using Json = nlohmann::ordered_json;

// Built from the path the compiler was given for this source file, so the tests read the content
// of the source tree. If that path is relative, they depend on the working directory.
const std::filesystem::path kContent = std::filesystem::path(__FILE__).parent_path() / "../../content/parkingjam";

// Loaded at the first call and then shared. Being a function and not a global, it lets a failing
// load show up inside a test instead of before main.
const Templates& templates() {
    static const Templates t = loadTemplates(kContent / "templates.json");
    return t;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which the JSON parser then rejects.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LevelPack, CommittedPackValidates) {
    const ValidationReport rep = validatePackFile(kContent / "levels.json");
    // Every problem becomes its own non-fatal failure, so one run lists all the broken records.
    for (const Problem& p : rep.problems) ADD_FAILURE() << recordName(p.record) << ": " << p.message;
    ASSERT_EQ(rep.levels.size(), static_cast<std::size_t>(kLevelRecordCount));
}

TEST(LevelPack, CommittedPackHasTheShapeOfTheCurve) {
    const ValidationReport rep = validatePackFile(kContent / "levels.json");
    // The limits below are checked only on a pack that validates; otherwise the summaries would be
    // judged on top of errors CommittedPackValidates already lists.
    ASSERT_TRUE(rep.ok());
    for (const LevelSummary& s : rep.levels) {
        if (s.challenge) {
            EXPECT_GE(s.optimal, 12) << recordName(s.record);
        } else if (s.level <= 10) {
            EXPECT_GE(s.vehicles, 3);
            EXPECT_LE(s.vehicles, 6);
            EXPECT_LE(s.optimal, 5) << recordName(s.record);
        }
        // Hurdles may appear from level 8 and pedestrians from level 16, which is record 15, since
        // records count from zero.
        if (!s.challenge && s.level < 8) {
            EXPECT_EQ(s.hurdles, 0) << recordName(s.record);
        }
        if (!s.challenge && s.level < 16) {
            EXPECT_EQ(s.pedestrians, 0) << recordName(s.record);
        }
        // A boss must need more moves than the level right after it. The lookup takes the record
        // number as the index into the summaries and adds one, so a boss may not be the last
        // record.
        if (s.boss) {
            EXPECT_GT(s.optimal, rep.levels[static_cast<std::size_t>(s.record + 1)].optimal) << recordName(s.record);
        }
    }
}

// Every record's bytes, for a sample that covers a plain level, a boss with an interlock, a
// water level, a pedestrian level and a challenge.
std::string sampleText(std::uint64_t seed) {
    std::vector<LevelData> levels;
    for (int rec : {0, 20, 21, 47, 159, 305})
        levels.push_back(generateLevel(planLevel(rec, templates()), templates(), seed).data);
    return levelPackToText(levels);
}

TEST(Generator, SameSeedSameBytes) {
    const std::string a = sampleText(7);
    // Generates the whole sample again, so state left behind by the first run would show as a
    // difference. The next line makes sure the seed has an effect at all.
    EXPECT_EQ(a, sampleText(7));
    EXPECT_NE(a, sampleText(8));
}

TEST(Generator, PlannedKindsAreWhereTheCurveWantsThem) {
    const Templates& t = templates();
    // Record 10 is level 11, the first boss; the level after it is a plain one again.
    EXPECT_TRUE(planLevel(10, t).boss);
    EXPECT_FALSE(planLevel(11, t).boss);
    // The size is tested first, so the element is not read from an empty list. Pedestrian kinds 0,
    // 1 and 2 are expected at records 15, 25 and 31.
    EXPECT_TRUE(planLevel(15, t).pedestrianKinds.size() == 1 && planLevel(15, t).pedestrianKinds[0] == 0);
    EXPECT_EQ(planLevel(25, t).pedestrianKinds.at(0), 1);
    EXPECT_EQ(planLevel(31, t).pedestrianKinds.at(0), 2);
    // Records 0 to 199, which are levels 1 to 200, may not plan a train; later ones are free to.
    for (int rec = 0; rec < kRegularLevelCount; ++rec) EXPECT_FALSE(planLevel(rec, t).train && rec + 1 <= 200);
    // Indexed by n % 3, with n counted from 1: the first challenge takes out the ambulance, the
    // second the police car, the third the police van, and then the cycle repeats.
    const char* kinds[3] = {"police van", "ambulance", "police car"};
    for (int n = 1; n <= kChallengeLevelCount; ++n) {
        const LevelPlan p = planLevel(kRegularLevelCount + n - 1, t);
        EXPECT_EQ(t.vehicles.at(static_cast<std::size_t>(p.carOutTemplate)).kind, kinds[n % 3]) << n;
    }
}

struct BrokenCase {
    const char* name;
    // Zero-based index into the pack, so 4 is level 5.
    int record;
    const char* message;  // part of the problem reported for that record
    void (*breakIt)(Json&);
};

class ValidatorRefuses : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(ValidatorRefuses, TheBrokenRecordByName) {
    // Parsed once and shared by all cases; each one breaks its own copy, so no damage carries over
    // to the next.
    static const Json pack = Json::parse(readFile(kContent / "levels.json"));
    Json broken = pack;
    const BrokenCase& c = GetParam();
    c.breakIt(broken[static_cast<std::size_t>(c.record)]);
    const ValidationReport rep = validatePackText(broken.dump(), templates());
    ASSERT_FALSE(rep.ok());
    bool found = false;
    for (const Problem& p : rep.problems) {
        // Blame must fall on the broken record alone, while the expected text may sit in any one
        // of its problems.
        EXPECT_EQ(p.record, c.record) << p.message;
        found = found || p.message.find(c.message) != std::string::npos;
    }
    EXPECT_TRUE(found) << "no problem mentions '" << c.message << "'; first: " << rep.problems.front().message;
}

// The list of name and value pairs makes nlohmann build an object, with the members in the order
// x, y, z.
Json vec(float x, float y, float z) { return Json{{"x", x}, {"y", y}, {"z", z}}; }

// Replaces the vehicles and hurdles as a whole, with parallel arrays of equal length, so that the
// record passes the layout checks and gets as far as the solver.
void wallInOneCar(Json& r) {
    // Level 5 is on the 5 x 5 patch: one car on (1,2)-(2,2) with hurdles on (0,2) and (3,2).
    r["vehiclePrefabIndexArr"] = {0};
    // Cell centres lie 2 units apart around the middle of the patch, so column c of 5 is at x = (c
    // - 2) * 2. Columns 1 and 2 are at -2 and 0, which puts the car's centre at -1; the hurdles in
    // columns 0 and 3 are at -4 and 2.
    r["vehiclePOSArr"] = Json::array({vec(-1, 0, 0)});
    r["vehicleROTArr"] = Json::array({vec(0, 90, 0)});
    r["hurdlePrefabIndexArr"] = {0, 0};
    r["hurdlePOSArr"] = Json::array({vec(-4, 0, 0), vec(2, 0, 0)});
    r["hurdleROTArr"] = Json::array({vec(0, 0, 0), vec(0, 0, 0)});
    r["hurdleSCLArr"] = Json::array({vec(1, 1, 1), vec(1, 1, 1)});
}

// The record is picked for the rule it breaks: 4 is an ordinary level, 10 and 21 are bosses, 11
// has water, 15 a pedestrian, 204 a train and 300 is the first challenge. A regenerated pack must
// keep these kinds in place or the edits lose their meaning.
INSTANTIATE_TEST_SUITE_P(
    LevelPack, ValidatorRefuses,
    ::testing::Values(
        BrokenCase{"MissingMember", 4, "totalMoves", [](Json& r) { r.erase("totalMoves"); }},
        BrokenCase{"NotStored", 4, "dataAlreadyStored", [](Json& r) { r["dataAlreadyStored"] = false; }},
        BrokenCase{"BadEnvNum", 4, "envNum", [](Json& r) { r["envNum"] = 10; }},
        BrokenCase{"UnknownPatch", 4, "envPatchIndex", [](Json& r) { r["envPatchIndex"] = 99; }},
        BrokenCase{"VehicleOffItsCells", 4, "not the centre", [](Json& r) { r["vehiclePOSArr"][0]["x"] = 0.5; }},
        BrokenCase{"UnsupportedYaw", 4, "no driving axis", [](Json& r) { r["vehicleROTArr"][0]["y"] = 45.0; }},
        BrokenCase{"ArraysDiffer", 4, "differ in length", [](Json& r) { r["vehicleROTArr"].erase(0); }},
        BrokenCase{"Unsolvable", 4, "unsolvable", wallInOneCar},
        BrokenCase{"BossBudgetBelowOptimum", 10, "below the optimum", [](Json& r) { r["totalMoves"] = 1; }},
        BrokenCase{"BossFlagOffTheEleventh", 11, "only every eleventh", [](Json& r) { r["isBossLevel"] = true; }},
        BrokenCase{"BossFlagMissing", 21, "every eleventh", [](Json& r) { r["isBossLevel"] = false; }},
        BrokenCase{"TutorialNeedsThree", 0, "three vehicles",
                   [](Json& r) {
                       // Drops the third entry from all three arrays, so that the vehicle count is
                       // at fault and not a difference in length.
                       for (const char* k : {"vehiclePrefabIndexArr", "vehiclePOSArr", "vehicleROTArr"}) r[k].erase(2);
                   }},
        BrokenCase{"RoutesMissing", 15, "one route per pedestrian", [](Json& r) { r["characterWPArr"] = Json::array(); }},
        BrokenCase{"PedestrianFlagWrong", 15, "hasCharactersInIt", [](Json& r) { r["hasCharactersInIt"] = false; }},
        BrokenCase{"RouteCountWrong", 15, "waypointsCount", [](Json& r) { r["characterWPArr"][0]["waypointsCount"] = 9; }},
        BrokenCase{"WaterFlagMissing", 11, "isWaterLevel", [](Json& r) { r["isWaterLevel"] = false; }},
        BrokenCase{"WaterFlagWithoutWater", 4, "no water", [](Json& r) { r["isWaterLevel"] = true; }},
        BrokenCase{"ChallengeNotCarOut", 300, "car-out level", [](Json& r) { r["isCarOutLevel"] = false; }},
        BrokenCase{"CarOutInRegular", 4, "car-out", [](Json& r) { r["isCarOutLevel"] = true; }},
        BrokenCase{"WrongCarOutKind", 300, "must take out the ambulance",
                   [](Json& r) {
                       // Bound by reference so that the new index lands in the record itself.
                       for (auto& ti : r["vehiclePrefabIndexArr"])
                           if (ti == 8) ti = 10;  // ambulance -> police van, both three cells
                   }},
        BrokenCase{"RouteThroughAVehicle", 15, "crosses a taken cell",
                   [](Json& r) {
                       // A straight walk from x = -20 to x = 20 at the first vehicle's own z has
                       // to run through that vehicle. The count of 2 matches the two waypoints,
                       // which keeps the waypointsCount check quiet.
                       const Json v = r["vehiclePOSArr"][0];
                       const float z = v["z"].get<float>();
                       r["characterWPArr"][0] = {{"waypointsCount", 2},
                                                 {"waypointPOSArr", Json::array({vec(-20, 0, z), vec(20, 0, z)})},
                                                 {"waypointROTArr", Json::array({vec(0, 90, 0), vec(0, 270, 0)})}};
                   }},
        BrokenCase{"TrainMarkerOffItsRow", 204, "not level with a board row",
                   [](Json& r) {
                       // Only hurdle entries with index 6 are moved. One unit is half a cell, so
                       // the marker ends up between two rows.
                       for (std::size_t k = 0; k < r["hurdlePrefabIndexArr"].size(); ++k)
                           if (r["hurdlePrefabIndexArr"][k] == 6) r["hurdlePOSArr"][k]["z"] = r["hurdlePOSArr"][k]["z"].get<double>() + 1.0;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Validator, PackOfWrongSizeIsRefused) {
    // A problem of the pack as a whole carries record -1. Text that does not parse must also come
    // back as a report and not as an exception.
    const ValidationReport rep = validatePackText("[]", templates());
    ASSERT_FALSE(rep.ok());
    EXPECT_EQ(rep.problems.front().record, -1);
    EXPECT_FALSE(validatePackText("{", templates()).ok());
}

}  // namespace
}  // namespace cs::levels
