// Parking-jam level records: one LevelData per board, the routes of its pedestrians, and the
// reference-board record of the authoring tools. Read-only while the game runs; the level pack
// stores them as a JSON array whose member names are the field names below.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

namespace cs {

struct WaypointInfo {
    std::int32_t waypointsCount = 0;
    std::vector<glm::vec3> waypointPOSArr;
    std::vector<glm::vec3> waypointROTArr;

    bool operator==(const WaypointInfo&) const = default;
};

struct LevelData {
    bool dataAlreadyStored = false;
    std::string gridSize;
    std::int32_t envPatchIndex = 0;
    std::int32_t envNum = 0;
    bool hasCharactersInIt = false;
    bool isCarOutLevel = false;
    bool isAllSidesLevel = false;
    bool isWaterLevel = false;
    bool isBossLevel = false;
    std::int32_t totalMoves = 0;
    glm::vec3 CameraPosition{0.0f};
    glm::vec3 CameraRotation{0.0f};
    std::vector<std::int32_t> vehiclePrefabIndexArr;
    std::vector<glm::vec3> vehiclePOSArr;
    std::vector<glm::vec3> vehicleROTArr;
    std::vector<std::int32_t> hurdlePrefabIndexArr;
    std::vector<glm::vec3> hurdlePOSArr;
    std::vector<glm::vec3> hurdleROTArr;
    std::vector<glm::vec3> hurdleSCLArr;
    std::vector<std::int32_t> characterPrefabIndexArr;
    std::vector<glm::vec3> characterPOSArr;
    std::vector<glm::vec3> characterROTArr;
    std::vector<WaypointInfo> characterWPArr;

    bool operator==(const LevelData&) const = default;
};

// LevelDataInfo.LevelInfo: the per-object collections of a reference board in local values.
// `characterWPArr` stays absent until a pedestrian is captured, so it is optional here.
struct LevelInfo {
    std::vector<std::int32_t> vehiclePrefabIndexArr;
    std::vector<glm::vec3> vehiclePOSArr;
    std::vector<glm::vec3> vehicleROTArr;
    std::vector<std::int32_t> hurdlePrefabIndexArr;
    std::vector<glm::vec3> hurdlePOSArr;
    std::vector<glm::vec3> hurdleROTArr;
    std::vector<glm::vec3> hurdleSCLArr;
    std::vector<std::int32_t> characterPrefabIndexArr;
    std::vector<glm::vec3> characterPOSArr;
    std::vector<glm::vec3> characterROTArr;
    std::optional<std::vector<WaypointInfo>> characterWPArr;

    bool operator==(const LevelInfo&) const = default;
};

// Entries 0..299 are regular levels 1..300, entries 300..319 challenge levels 1..20.
inline constexpr int kRegularLevelCount = 300;
inline constexpr int kChallengeLevelCount = 20;
inline constexpr int kLevelRecordCount = kRegularLevelCount + kChallengeLevelCount;

// JSON: vectors as {"x","y","z"}; member order is the field order. Readers throw
// std::runtime_error naming the offending member when a member is missing or mistyped.
void to_json(nlohmann::ordered_json& j, const glm::vec3& v);
void to_json(nlohmann::ordered_json& j, const WaypointInfo& w);
void to_json(nlohmann::ordered_json& j, const LevelData& d);
void to_json(nlohmann::ordered_json& j, const LevelInfo& d);
glm::vec3 vec3FromJson(const nlohmann::ordered_json& j);
WaypointInfo waypointInfoFromJson(const nlohmann::ordered_json& j);
LevelData levelDataFromJson(const nlohmann::ordered_json& j);
LevelInfo levelInfoFromJson(const nlohmann::ordered_json& j);

// The pack as text: one member per line inside each record, so a diff shows which field of which
// level changed. Deterministic for equal input.
std::string levelPackToText(const std::vector<LevelData>& levels);
std::vector<LevelData> levelPackFromText(const std::string& text);  // throws std::runtime_error

// File forms of the two above; the error message of a failed load names the file.
std::vector<LevelData> loadLevelPack(const std::filesystem::path& path);
void saveLevelPack(const std::filesystem::path& path, const std::vector<LevelData>& levels);

}  // namespace cs
