// The car supply: fixed pools of cars, one per kind, and the loop that keeps every bought stand
// supplied. Simple cars always come; numbered and special cars only for what bought slots show,
// and only from the level's thresholds on. A car leaves a pool only while it is out of play.
#pragma once
#include <vector>

#include "engine/Object.h"

namespace cs {

class StartPoint;
class CarHandler;
class GameController;

class StartStandHandler : public Component {
  public:
    std::vector<Ref<StartPoint>> AllAvailableStands;
    std::vector<Ref<CarHandler>> SimpleCars;
    std::vector<Ref<CarHandler>> NumCars;
    std::vector<Ref<CarHandler>> PetrolPumpCars, PowerUpCars, disableSignCars, TaxiCars, AmbulanceCars;
    float TimeToStartCounterForAllCars = 4.0f;
    float SpeedToDecreaseFillerAtStand = 0.05f;
    float SpeedToinreaseFillerAtPark = 0.25f;
    float poolingSpeedTime = 3.0f;
    Ref<GameController> GcRef;
    std::vector<int> numCountList;
    std::vector<int> otherAllTypeofPointList;
    std::vector<int> noOfAvailaleSlots;
    bool startPlacingNumCars = false;
    bool startPlacingOtherCars = false;
    int temp = 0;
    int simpleCarIndex = 0, numCarIndex = 0, index = 0;
    int currentDisableCarNum = 0, currentPowerCarNum = 0, currentPumpCarNum = 0, currentTaxiCarNum = 0,
        currentAmbulanceNum = 0;
    int CountToPlaceNextOtherCar = 0;
    // Off in tests that drive the supply by hand.
    bool autoStart = true;

    void Start() override;
    void SearchforAvailableStandsPoints();
    void starter();
    void PlaceSimpleCars(StartPoint* stand);
    void placeNumCars(StartPoint* stand);
    bool placeOtherCars(StartPoint* stand);
    int getNumCarPrabalityCount() const;
    bool checkToPlaceotherCar();
    void StartMoveToStand(CarHandler* objTomove, StartPoint* currentStartPoint, float time);

  private:
    Sequence starterSeq();
    Sequence startPlacingCarForAvailableStandSlots();
    Sequence moveToStand(Ref<CarHandler> car, Ref<StartPoint> stand, float time);
    StartPoint* head() const;
    void send(CarHandler* car, StartPoint* stand);
};

}  // namespace cs
