// One lot car: its wait on a stand with a patience bar, its drive to a slot as a path agent, its
// parking bar and pay-out, the back-out and the drive off the lot. CarPathWatcher reports the
// arrival in the slot and frees a car whose path stays blocked.
#pragma once
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "lot/LotPoints.h"
#include "lot/LotTraffic.h"
#include "lot/LotTypes.h"

namespace cs {

class GameController;
class InputTouchManager;
class DestinationHandler;
class StartPoint;
class NavAgent;

class CarHandler : public Component {
  public:
    CarSituationStates CarSituationState = CarSituationStates::IsFreenNow;
    Cartype CarType = Cartype::simple;
    Ref<GameObject> Fillertimer;
    Color startFiller = Color(0, 1, 0, 1);
    Color mediumFiller = Color(1, 0, 1, 1);
    Color EndFiller = Color(1, 0, 0, 1);
    Ref<GameObject> priceObj;
    int rewardedCash = 10;
    Ref<GameController> GCRef;
    Ref<InputTouchManager> InputRef;
    Ref<DestinationHandler> CurrentDesScript;
    Ref<Image> FillerImage;
    Ref<Text> Reward;
    float ParkCompleteFillerSpeed = 0.25f;
    bool playHorn = true;
    // Cosmetic: the "+cash" that rises from the car when it pays (its holder follows the car).
    Ref<Text> payoutText;
    // Where a car out of play waits, below the lot.
    glm::vec3 outOfPlayPos{0.0f, -30.0f, -80.0f};

    void Start() override;
    void starter();
    void onStartStandReached(float StartTimerTime, float DecreaseSpeed, float increaseSpeed,
                             StartPoint* currentPoint);
    void stopTimerCorotine();
    void ParkingDoneAtPlace();
    // A car whose path never reaches its slot: the slot is freed and the car drives off.
    void onPathBlocked();

    NavAgent* agent() const;
    float fill() const;
    // Moves the car one step under the lot's traffic rule; false when another car is in the way.
    bool stepTo(const glm::vec3& pos, const glm::quat& rot);
    // The lane in front of the slot that a car backing out of it needs to itself.
    static GroundBox backOutLane(const DestinationHandler& slot);

  private:
    Sequence StartTimer(float StartTimerTime, float DecreaseSpeed, float increaseSpeed,
                        Ref<StartPoint> currentPoint);
    Sequence moveBackToStart(TransformRef backPos, float time, Ref<StartPoint> stand);
    Sequence SmoothSetRotation(Ref<DestinationHandler> currnetDes, float time);
    Sequence afterParkingComplete();
    Sequence exitToPos(glm::vec3 pos, float time);
    Sequence driveOff(float seconds);
    void putOutOfPlay();
    void setFill(float f, Color c);
    void showPayout(int amount);
};

class CarPathWatcher : public Component {
  public:
    bool isReachedParkingDes = false;
    // Game seconds without getting closer before a path counts as blocked.
    float blockedAfter = 10.0f;

    void OnEnable() override;
    void Update() override;
    void armed();

  private:
    bool wasAtEnd_ = false;
    float best_ = 0.0f;
    float sinceProgress_ = 0.0f;
    bool replanned_ = false;
};

}  // namespace cs
