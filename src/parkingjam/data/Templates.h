// The parking-jam template lists the level records index into: vehicles, hurdles, pedestrians and
// environment patches (board size, camera pose, walls, exit road, ten themed variants). Read from
// content/parkingjam/templates.json by the level builder and the level tool alike.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

namespace cs {

struct VehicleTemplate {
    std::int32_t index = 0;
    std::string name;
    std::string kind;  // "car", "van", "bus", "ambulance", "police car", "police van"
    std::int32_t cells = 2;
    bool isCarOutVehicle = false;
    float speed = 1.0f;
    std::int32_t FirstPackMaterialIndex = 0;
};

struct HurdleTemplate {
    std::int32_t index = 0;
    std::string name;
    std::string tag;  // "Hurdle" blocks its cell, "stream" drowns, "train" marks a track row off the board
};

struct CharacterTemplate {
    std::int32_t index = 0;
    std::string name;
    std::string walker;  // "Waypoints" or "Waypoints1"
    float speed = 1.0f;
    std::int32_t introducedAtLevel = 0;
};

struct Pose {
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
};

struct WallTemplate {
    std::string side;  // "+Z", "-Z", "-X", "+X": the order of `parkingWalls`
    glm::vec3 position{0.0f};
    glm::vec3 size{0.0f};
};

struct PatchVariant {
    std::int32_t index = 0;
    std::string theme;
    std::string ground;  // colours as "#rrggbb"
    std::string road;
    std::string accent;
    std::string bossDecoration;
    std::string carOutDecoration;
};

struct PatchTemplate {
    std::int32_t index = 0;
    std::string name;
    std::int32_t cols = 0;
    std::int32_t rows = 0;
    Pose camera;
    float fieldOfView = 16.0f;
    std::vector<WallTemplate> walls;     // 4: children of "PARKING WALLS"
    std::vector<Pose> exitRoad;          // 4: children of "LEVEL PATH"
    std::vector<glm::vec3> crusherBlocks;  // children of "CUBES" child 0
    std::vector<PatchVariant> variants;  // 10
};

struct Templates {
    std::vector<VehicleTemplate> vehicles;
    std::vector<HurdleTemplate> hurdles;
    std::vector<CharacterTemplate> characters;
    std::vector<PatchTemplate> patches;
};

inline constexpr int kPatchVariantCount = 10;

// Throws std::runtime_error naming the list, entry and member that is missing or mistyped, or an
// `index` that differs from the entry's position.
Templates templatesFromJson(const nlohmann::ordered_json& j);
Templates loadTemplates(const std::filesystem::path& path);

}  // namespace cs
