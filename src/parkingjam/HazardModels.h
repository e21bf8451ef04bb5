// Procedural looks of the living board: pedestrians with a walk cycle, the train and its crossing,
// and the power-ups' hammer, crusher and explosion. Same object-tree conventions as the vehicles.
#pragma once
#include "engine/Object.h"
#include "engine/Scene.h"
#include "parkingjam/data/Templates.h"

namespace cs {

class TrainHurdle;

// Root with CharacterInfo; child 0 the walker (tagged "granny", its walker component, an animation
// controller with "Move", a collider, a forward probe and a crash-snapshot camera); child 1 the
// holder of its route points, empty until the builder fills it.
Template makeCharacterTemplate(const CharacterTemplate& t);

// The locomotive and carriages, under the track marker `parent`; returns the train object.
GameObject* buildTrain(Transform* parent);
// Crossing posts with lights beside the road on both sides of the board, under the marker.
void buildCrossing(TrainHurdle& train, Transform* marker, float halfWidth);

// The hammer: HammerScript with its strike animation (raise, swing down, strike, lift away).
Template makeHammerTemplate();
// The crusher: a road roller that drives along its forward axis through everything in its way.
Template makeCrusherTemplate();
// A one-shot explosion that removes itself.
Template makeExplosionTemplate();

// Swings a pedestrian's legs and arms while its animation bool "Move" is true.
class WalkCycle : public Component {
  public:
    Ref<GameObject> legL, legR, armL, armR;
    float stepsPerSecond = 2.2f;

    void Update() override;

  private:
    float phase_ = 0.0f;
    float amount_ = 0.0f;
};

// Removes an effect object once its particles are done.
class ExplosionTimer : public Component {
  public:
    double lifetime = 1.5;
    void Start() override;
};

// Makes the crusher's target blocks pulse while they are shown.
class BlockGlow : public Component {
  public:
    void Update() override;
};

}  // namespace cs
