// JSON form of the level records: lossless round trip, exact member names, and readers that name
// what is wrong with a broken record.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "parkingjam/data/LevelData.h"

namespace cs {
namespace {

using Json = nlohmann::ordered_json;

// Fills all 23 members of a record so that none can be lost unnoticed. The flags contradict each
// other as a level, which does no harm because nothing here plays it. Other tests lean on these
// values: the "6x8" text is searched for in PackErrorsNameTheRecord, and the broken cases edit the
// second vehicle and the first route.
LevelData sampleLevel() {
    LevelData d;
    d.dataAlreadyStored = true;
    d.gridSize = "6x8";
    d.envPatchIndex = 3;
    d.envNum = 7;
    d.hasCharactersInIt = true;
    d.isCarOutLevel = true;
    d.isAllSidesLevel = true;
    d.isWaterLevel = true;
    d.isBossLevel = true;
    d.totalMoves = 17;
    d.CameraPosition = {0.5f, 90.0f, -52.0f};
    d.CameraRotation = {60.0f, 0.0f, 0.0f};
    d.vehiclePrefabIndexArr = {0, 6};
    d.vehiclePOSArr = {{-5.0f, 0.0f, 3.0f}, {2.0f, 0.0f, -1.0f}};
    d.vehicleROTArr = {{0.0f, 270.0f, 0.0f}, {0.0f, -90.0f, 0.0f}};
    d.hurdlePrefabIndexArr = {4};
    d.hurdlePOSArr = {{1.0f, 0.0f, 1.0f}};
    d.hurdleROTArr = {{0.0f, 90.0f, 0.0f}};
    d.hurdleSCLArr = {{1.0f, 1.0f, 1.0f}};
    d.characterPrefabIndexArr = {1};
    d.characterPOSArr = {{-7.5f, 0.0f, 0.0f}};
    d.characterROTArr = {{0.0f, 0.0f, 0.0f}};
    d.characterWPArr = {WaypointInfo{2, {{-7.5f, 0.0f, 0.0f}, {7.5f, 0.0f, 0.0f}}, {{0, 90, 0}, {0, 270, 0}}}};
    return d;
}

TEST(LevelData, PackRoundTripsEveryField) {
    // The default-constructed record goes along so that untouched members must survive the trip as
    // well as filled ones.
    const std::vector<LevelData> pack = {sampleLevel(), LevelData{}};
    const std::string text = levelPackToText(pack);
    EXPECT_EQ(levelPackFromText(text), pack);
    // Writing a second time and comparing text also catches a difference that the records' own
    // equality might not look at.
    EXPECT_EQ(levelPackToText(levelPackFromText(text)), text);
}

TEST(LevelData, MembersAreTheFieldNamesInFieldOrder) {
    // The key order can be checked only because ordered_json keeps insertion order; the plain
    // nlohmann::json type would sort the names.
    Json j;
    to_json(j, sampleLevel());
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    const std::vector<std::string> expected = {
        "dataAlreadyStored", "gridSize", "envPatchIndex", "envNum", "hasCharactersInIt", "isCarOutLevel",
        "isAllSidesLevel", "isWaterLevel", "isBossLevel", "totalMoves", "CameraPosition", "CameraRotation",
        "vehiclePrefabIndexArr", "vehiclePOSArr", "vehicleROTArr", "hurdlePrefabIndexArr", "hurdlePOSArr",
        "hurdleROTArr", "hurdleSCLArr", "characterPrefabIndexArr", "characterPOSArr", "characterROTArr",
        "characterWPArr"};
    EXPECT_EQ(keys, expected);
    // Pins the vector form down to the characters: members in x, y, z order, and whole floats
    // written with ".0".
    EXPECT_EQ(j["vehiclePOSArr"][0].dump(), R"({"x":-5.0,"y":0.0,"z":3.0})");
    EXPECT_EQ(j["characterWPArr"][0].begin().key(), "waypointsCount");
}

TEST(LevelData, LevelInfoRouteListStaysAbsentUntilCaptured) {
    // A route list that was never captured and one that was captured empty are different states,
    // and both must come back as they went in. The first leaves the member out; after emplace()
    // the list exists with no entries, and the member must be written.
    LevelInfo info;
    info.vehiclePrefabIndexArr = {2};
    info.vehiclePOSArr = {{1, 0, 1}};
    info.vehicleROTArr = {{0, 0, 0}};
    Json j;
    to_json(j, info);
    EXPECT_FALSE(j.contains("characterWPArr"));
    EXPECT_EQ(levelInfoFromJson(j), info);
    info.characterWPArr.emplace();
    to_json(j, info);
    EXPECT_TRUE(j.contains("characterWPArr"));
    EXPECT_EQ(levelInfoFromJson(j), info);
}

struct BrokenCase {
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    const char* member;  // the member the message must name
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*breakIt)(Json&);
};

class BrokenRecord : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenRecord, IsRefusedNamingTheMember) {
    Json j;
    to_json(j, sampleLevel());
    // The case damages a freshly written good record, so its edit is the only thing the reader can
    // object to.
    GetParam().breakIt(j);
    try {
        // Only std::runtime_error is caught. An exception of nlohmann's own type, which does not
        // derive from it, would escape and fail the test, so the reader has to translate library
        // errors itself.
        levelDataFromJson(j);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().member), std::string::npos) << e.what();
    }
}

// Values must not be coerced: 1 is no bool and 2.5 no int. "Misspelt" adds a member while the
// correct one stays, so unknown names have to be refused too. "VectorAsArray" damages entry 1,
// which a check of the first entry alone would miss.
INSTANTIATE_TEST_SUITE_P(
    LevelData, BrokenRecord,
    ::testing::Values(
        BrokenCase{"Missing", "totalMoves", [](Json& j) { j.erase("totalMoves"); }},
        BrokenCase{"WrongType", "isBossLevel", [](Json& j) { j["isBossLevel"] = 1; }},
        BrokenCase{"FloatForInt", "envNum", [](Json& j) { j["envNum"] = 2.5; }},
        BrokenCase{"Misspelt", "hurldePOSArr", [](Json& j) { j["hurldePOSArr"] = Json::array(); }},
        BrokenCase{"VectorAsArray", "vehiclePOSArr", [](Json& j) { j["vehiclePOSArr"][1] = Json::array({1, 2, 3}); }},
        BrokenCase{"VectorWithoutZ", "CameraPosition", [](Json& j) { j["CameraPosition"].erase("z"); }},
        BrokenCase{"RouteCount", "waypointsCount", [](Json& j) { j["characterWPArr"][0].erase("waypointsCount"); }},
        BrokenCase{"IndexNotInteger", "hurdlePrefabIndexArr", [](Json& j) { j["hurdlePrefabIndexArr"][0] = "4"; }},
        BrokenCase{"GridSizeZero", "gridSize", [](Json& j) { j["gridSize"] = "0x0"; }},
        BrokenCase{"GridSizeText", "gridSize", [](Json& j) { j["gridSize"] = "abc"; }},
        BrokenCase{"GridSizeHuge", "gridSize", [](Json& j) { j["gridSize"] = "100000x100000"; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelData, PackErrorsNameTheRecord) {
    std::string text = levelPackToText({LevelData{}, sampleLevel()});
    // The searched text is 17 characters long, and its last match lies in the second record, which
    // counts as record 1 from zero. The string becomes the number 68, so the JSON still parses and
    // only the record reader can complain.
    text.replace(text.rfind("\"gridSize\": \"6x8\""), 17, "\"gridSize\": 68");
    try {
        levelPackFromText(text);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("record 1"), std::string::npos) << e.what();
    }
    // Valid JSON that is no array, and then text that is no JSON at all: both have to surface as
    // the same exception type.
    EXPECT_THROW(levelPackFromText("{}"), std::runtime_error);
    EXPECT_THROW(levelPackFromText("[{"), std::runtime_error);
}

}  // namespace
}  // namespace cs
