// A small lot for frame-by-frame tests: two stands and four slots in one row (a plain slot, a
// number 3 slot that is also a petrol pump, a number 1 slot and a taxi bay), built by the real
// scene builder. Prices are small and round so the economy steps are easy to read.
#pragma once
#include <string>
#include <vector>

#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "engine/Audio.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "lot/CarHandler.h"
#include "lot/GameController.h"
#include "lot/LotContent.h"
#include "lot/LotInput.h"
#include "lot/LotNavigation.h"
#include "lot/LotPoints.h"
#include "lot/StartStandHandler.h"
#include "scenes/LotManagementScene.h"
#include "services/GSF_AdsManager.h"
#include "services/LMAnalytics.h"
#include "support/EngineFixture.h"

namespace cs::test {

// Builds a small lot as JSON text and a fixture that turns it into a running scene. SetUp clears
// the static state, parses the text into the lot content and registers the scene. A test then
// calls load(), which builds the scene and fills gc, supply and input, and the other helpers work
// only after that. Helpers reach stands and slots through gc's current level and tap by projecting
// world points to the screen, so input takes the same path as a player's touch.
inline std::string miniLotJson(int levels = 2) {
    // Rectangles are x and z of one corner, then of the opposite one. Each slot is centred between
    // its kerbs: the first two stand at x -5.8 and -2.9, so the car parks at -4.35, and z 3.05 is
    // the middle of 0.5 to 5.6. The entries at z -16 lie outside the walkable area, which starts
    // at -10. When kerbs move, the park points must move with them.
    std::string one = R"({
      "name": "Test Lot",
      "walkable": [[-6, -10, 6, -5], [-6, -5, 11, 0], [-6, 0, 6, 5.6], [6, -5, 11, 14]],
      "obstacles": [
        {"rect": [-6, -10, -4, -5.4], "kind": "booth"}, {"rect": [4, -10, 6, -5.4], "kind": "booth"},
        {"rect": [-0.08, -10, 0.08, -5.4], "kind": "kerb"},
        {"rect": [-5.88, 0.5, -5.72, 5.6], "kind": "kerb"}, {"rect": [-2.98, 0.5, -2.82, 5.6], "kind": "kerb"},
        {"rect": [-0.08, 0.5, 0.08, 5.6], "kind": "kerb"}, {"rect": [2.82, 0.5, 2.98, 5.6], "kind": "kerb"},
        {"rect": [5.72, 0.5, 5.88, 5.6], "kind": "kerb"}, {"rect": [-6, 5.52, 6, 5.68], "kind": "kerb"}],
      "stands": [
        {"stand": {"x": -2, "z": -7.2}, "entry": {"x": -2, "z": -16}, "price": 0},
        {"stand": {"x": 2, "z": -7.2}, "entry": {"x": 2, "z": -16}, "price": 50}],
      "slots": [
        {"park": {"x": -4.35, "z": 3.05}, "backOut": {"x": -4.35, "z": -2.5}, "price": 0},
        {"park": {"x": -1.45, "z": 3.05}, "backOut": {"x": -1.45, "z": -2.5}, "number": 3, "section": "pumps", "price": 30},
        {"park": {"x": 1.45, "z": 3.05}, "backOut": {"x": 1.45, "z": -2.5}, "number": 1, "price": 40},
        {"park": {"x": 4.35, "z": 3.05}, "backOut": {"x": 4.35, "z": -2.5}, "section": "taxi", "price": 60}],
      "exit": {"x": 8.5, "z": 12}, "outOfPlay": {"x": 0, "y": -30, "z": -60}, "nextLevelTag": {"x": 8.5, "z": -2.5},
      "nbrOfActiveStands": 1, "nbrOfActiveParkObjs": 1,
      "startPlacingNumCars": 2, "startPlacingOtherCars": 3, "MoveCamToNextPos": 3, "nextLevelPrice": 100,
      "camera": {"position": {"x": 2, "y": 38, "z": -26}, "euler": {"x": 58, "y": 0, "z": 0}, "fieldOfView": 40},
      "CamAni": {"position": {"x": 2, "y": 42, "z": -27}, "euler": {"x": 58, "y": 0, "z": 0}, "fieldOfView": 40, "seconds": 1},
      "supply": {"TimeToStartCounterForAllCars": 2, "SpeedToDecreaseFillerAtStand": 0.25, "SpeedToinreaseFillerAtPark": 0.5},
      "rewards": {"simple": 30, "numbered": 40, "special": 50}
    })";
    std::string all = "{\"levels\": [";
    // Puts a comma before each level but the first. The levels are identical copies, so a test
    // tells them apart by index or saved counts, and 0 levels gives an empty list.
    for (int i = 0; i < levels; ++i) all += (i ? "," : "") + one;
    return all + "]}";
}

class LotFixture : public EngineFixture {
  protected:
    // The base goes first. What follows is static and would carry over from the test before, such
    // as recorded events, haptic pulses and session counts. The content is set here, so a test
    // that wants other levels replaces it before load().
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
        Haptics::reset();
        Audio::resetForTests();
        LMAnalytics::clearRecorded();
        GSF_AdsManager::ClearRewardHandlers();
        GameController::onUpdateCashEventForPurchase.clear();
        LotSessionStats::get() = {};
        LotNavigation::probe().reset();
        setLotContent(parseLotLevels(miniLotJson()));
        registerLotManagementScene();
    }
    void TearDown() override {
        resetLotContent();
        // The event is static, so listeners left by this test's scene would otherwise still be
        // there for the next one.
        GameController::onUpdateCashEventForPurchase.clear();
        EngineFixture::TearDown();
    }

    // Builds the scene now; with supplyRuns false the supply waits for the test to drive it.
    void load(bool supplyRuns = true) {
        SceneManager::LoadSceneNow("LotManagementAStar");
        gc = GameController::instance.get();
        ASSERT_NE(gc, nullptr);
        // This flag and autoStart are set after the build and before the first frame, so the start
        // steps and the supply do not begin ahead of the test. A test that needs the start steps
        // has to build the scene itself.
        gc->runStartSteps = false;
        supply = gc->startPointRef.get();
        supply->autoStart = supplyRuns;
        input = InputTouchManager::instance.get();
        frames(1);
    }
    // Looks the save up at each call. A reference kept across a change of SaveData::Instance would
    // point to the old object.
    SaveData& save() { return *SaveData::Instance; }
    LevelInfo& L() { return *gc->level(); }
    // Counts from 0 with no range check: this lot has stands 0 and 1 and slots 0 to 3.
    StartPoint* stand(int i) { return L().standObjs[static_cast<size_t>(i)].get(); }
    DestinationHandler* slot(int i) { return L().parkObjs[static_cast<size_t>(i)].get(); }

    // A pool car put on stand i at once, as the supply's drive would leave it.
    CarHandler* carOnStand(int i, std::vector<Ref<CarHandler>>& pool, int k = 0) {
        CarHandler* car = pool[static_cast<size_t>(k)].get();
        // The move is given 0.05 and the six frames below let it finish, so the car can be
        // selected when this returns. The stand is marked filled by hand because the supply's own
        // drive is bypassed. Two cars in play at once need different values of k.
        supply->StartMoveToStand(car, stand(i), 0.05f);
        car->CarSituationState = CarSituationStates::Movning;
        stand(i)->CurrentCar = car;
        stand(i)->CurrentStandSituation = CurrentParkState::IsFilled;
        frames(6);
        return car;
    }
    // Uses the main camera as it stands now, so the point is worked out again for each tap and
    // stays right after the camera has moved. The depth in z is dropped.
    glm::vec2 screenOf(glm::vec3 world) {
        glm::vec3 p = Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    void tapWorld(glm::vec3 world) { tap(screenOf(world)); }
    // Aims 1 unit above the ground point of the stand; tapSlot uses 0.8. The ray takes what it
    // meets first, so a change of camera or car height can change what these taps hit.
    void tapStand(int i) { tapWorld(stand(i)->EndCarStandPos->position() + glm::vec3(0, 1, 0)); }
    void tapSlot(int i) { tapWorld(slot(i)->ParkingPointPos->position() + glm::vec3(0, 0.8f, 0)); }
    // The tag needs a child named Button and should be active, as the tap has to meet it on
    // screen.
    void tapPriceTag(GameObject* tag) { tapWorld(tag->transform()->Find("Button")->position()); }

    // None of these three owns its object. They are null until load() and out of date once the
    // scene is built again, until load() or the test sets them anew.
    GameController* gc = nullptr;
    StartStandHandler* supply = nullptr;
    InputTouchManager* input = nullptr;
};

}  // namespace cs::test
