// The level state of a parking-jam board: how many vehicles it has and how many have left, the
// moves left on a boss level, the level kinds, and the checks that end the level once.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/Object.h"
#include "engine/UI.h"

namespace cs {

class SaveData;
class SwipeManager;

class ParkingJamLevel : public Component {
public:
    static inline Ref<ParkingJamLevel> instance;

    std::int32_t totalVehicles = 0;
    std::int32_t vehiclesParked = 0;
    Ref<GameObject> countBar;
    Ref<Text> counterText;
    bool flag = false;  // the end of the level has been reported
    Ref<GameObject> hurldesParentObj;
    Ref<GameObject> characters;
    Ref<GameObject> vehiclesContainer;
    Ref<GameObject> crusherCubesContainer;
    Ref<GameObject> envGO;
    bool isBossLevel = false;
    bool isAllSidesLevel = false;
    bool isWaterLevel = false;
    std::int32_t totalMoves = 0;
    Ref<SwipeManager> _swipeManager;
    std::shared_ptr<SaveData> _saveData;

    void Awake() override;
    void Start() override;
    void Update() override;

    void CheckCompletionStatus();
    void CheckFailStatus();
    // Which of the four power-up buttons this board shows.
    void PowerUpBtnsActivation();
};

}  // namespace cs
