// The lot levels as shipped in content/lot/levels.json: the ground and obstacles the navmesh is
// built from, stands, slots, prices, thresholds, supply settings and the two camera poses. The
// loader checks every record and says which one is broken; the scene builds objects from these.
#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "lot/LotTypes.h"

namespace cs {

// An axis-aligned rectangle on the ground (x, z).
struct LotRect {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

struct LotObstacle {
    LotRect rect;
    float height = 1.0f;
    std::string
        kind;  // "kerb" (painted line the cars keep off), "planter", "kiosk", "pump", "charger", "booth"
};

struct LotPose {
    glm::vec3 position{0.0f};
    float yaw = 0.0f;  // degrees about +Y; 0 faces +Z
};

struct LotStandRecord {
    LotPose stand;  // EndCarStandPos
    LotPose entry;  // StartMovingPos
    int price = 0;
};

struct LotSlotRecord {
    LotPose park;             // ParkingPointPos: the spot and the parked car's heading
    glm::vec3 backOut{0.0f};  // ExitBackwordPos
    Destinationtype number = Destinationtype::None;
    Destinationtype section = Destinationtype::None;
    DestinationSides side = DestinationSides::None;
    int price = 0;
    LotRect bay;  // the bay's ground, from the spot, its heading and the level's bay size
};

struct LotCameraPose {
    glm::vec3 position{0.0f, 60.0f, -30.0f};
    glm::vec3 euler{60.0f, 0.0f, 0.0f};
    float fieldOfView = 40.0f;
};

struct LotLevelRecord {
    std::string name;
    float PoolingSpeed = 3.0f;
    glm::vec2 baySize{2.9f, 5.6f};  // a bay's width and depth; the spot sits 0.25 behind its middle
    std::vector<LotRect> walkable;
    std::vector<LotObstacle> obstacles;
    std::vector<LotStandRecord> stands;
    std::vector<LotSlotRecord> slots;
    glm::vec3 exitPoint{0.0f};  // AfterParkSituationComPos of every slot
    glm::vec3 outOfPlay{0.0f};  // initialStartingPos of every slot
    glm::vec3 nextLevelTag{0.0f};
    int nbrOfActiveStands = 1;
    int nbrOfActiveParkObjs = 1;
    int startPlacingNumCars = 0;
    int startPlacingOtherCars = 0;
    int MoveCamToNextPos = 0;
    int nextLevelPrice = 0;
    LotCameraPose camera;
    LotCameraPose camAni;  // where "CamAni" takes the camera
    float camAniSeconds = 1.5f;
    float TimeToStartCounterForAllCars = 4.0f;
    float SpeedToDecreaseFillerAtStand = 0.05f;
    float SpeedToinreaseFillerAtPark = 0.25f;
    int simpleReward = 10;
    int numberedReward = 20;
    int specialReward = 30;
    glm::vec3 tint{0.55f, 0.58f, 0.62f};  // asphalt colour of this lot
};

// Throws std::runtime_error naming the level and member on malformed content.
std::vector<LotLevelRecord> loadLotLevels(const std::string& path);
std::vector<LotLevelRecord> parseLotLevels(const std::string& jsonText);

}  // namespace cs
