// The parking-jam level builder: reads the level's record and builds the board in timed steps
// (camera, environment, vehicles one by one, hurdles, pedestrians), fills the level state and
// hands the board to the controller. It removes itself shortly after.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs {

class SwipeManager;
class ParkingJamLevel;
class SaveData;

class GenerateLevel : public Component {
public:
    std::int32_t levelNum = 0;
    Ref<GameObject> vehiclesContainerGO;
    Ref<GameObject> hurdlesContainerGO;
    Ref<GameObject> charactersContainerGO;
    Template tutorialPrefab;
    std::vector<Template> vehiclePrefabsArr;
    std::vector<Template> hurdlesPrefabsArr;
    std::vector<Template> characterPrefabsArr;
    std::vector<Template> patchPrefabsArr;
    std::vector<Pose> camTransformsArr;
    std::vector<float> camFieldOfViewArr;  // per patch, with camTransformsArr
    std::vector<LevelData> scrLevelsArr;
    // Per record, why the content checks refused it (empty: playable); a refused record is not built.
    std::vector<std::string> recordProblems;
    // The template lists as data, for the hint's board; null leaves the hint out.
    const Templates* boardTemplates = nullptr;
    Ref<SwipeManager> _swipeManager;
    Ref<ParkingJamLevel> _parkingJamLevel;
    double delay1 = 0.1;
    double delay01 = 0.01;

    // Set when the build stopped on broken content; the loading screen stays up.
    bool buildFailed = false;
    std::string buildFailReason;
    bool built = false;
    // The frame-rate guard asked for a smaller screen (the desktop keeps its window).
    bool lowFrameRateSwitch = false;

    void OnEnable() override;
    void DestroyGO();

private:
    // The build, in the order it runs; a step that meets broken content stops it (fail) and says why.
    Sequence build();
    const LevelData* pickRecord(SwipeManager& sm, const SaveData& save);
    bool placeCamera(SwipeManager& sm, const LevelData& rec);
    bool buildEnvironment(ParkingJamLevel& level, const LevelData& rec);
    bool placeVehicle(const LevelData& rec, size_t i);
    void addTutorial();
    bool placeHurdles(const LevelData& rec);
    void placePedestrians(const LevelData& rec);
    void applyLevelState(SwipeManager& sm, ParkingJamLevel& level, const LevelData& rec);
    void startPlay(SwipeManager& sm, ParkingJamLevel& level, const LevelData& rec, const SaveData& save);
    bool fail(const char* why);
    Ref<GameObject> walls_, path_;
};

}  // namespace cs
