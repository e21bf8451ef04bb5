// The small components that carry the power-ups' effects: the hammer's strike events, the crusher
// that drives through the board, the camera shake, and the purchase panel's swipe guard. The
// board controller runs the power-ups themselves (PowerUpFlow.cpp).
#pragma once
#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace cs {

class Rigidbody;
class ParkingJamLevel;
class SwipeManager;

// The power-ups, numbered as the purchase panel's `powerUpID`.
enum class PowerUp { Barrier = 1, Character = 2, Hammer = 3, Crusher = 4 };
inline constexpr int kPowerUpCount = 4;
const char* powerUpName(PowerUp p);  // "barrier", "character", "hammer", "crusher"

// Counts kept for the autoplayer's report (the game itself never reads them).
struct PowerUpTally {
    int used[kPowerUpCount] = {0, 0, 0, 0};
    int bought[kPowerUpCount] = {0, 0, 0, 0};
    static PowerUpTally& get();
};

// On the hammer: its strike animation is a sequence whose two events are these calls.
class HammerScript : public Component {
  public:
    Template explosion;
    Ref<GameObject> pivot;      // what swings
    float raisedAngle = 75.0f;  // degrees about the pivot's Z axis before the strike

    void Start() override;
    void ExplosionEffect();
    void FunctionalityAfterHammerAnimFinishes();

  private:
    Sequence strike();
};

class Crusher : public Component {
  public:
    float speed = 1000.0f;
    Ref<Rigidbody> rb;
    Template explosion;
    bool hasTraversed = false;
    Ref<ParkingJamLevel> _parkingJamLevel;
    Ref<SwipeManager> _swipeManager;
    int crushed = 0;  // vehicles removed on this run

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
};

// On the main camera, normally disabled; enabling it shakes the camera for a moment.
class CameraShake : public Component {
  public:
    Transform* camTransform = nullptr;
    float shakeDuration = 0.0f;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.0f;
    glm::vec3 originalPos{0.0f};

    void Awake() override;
    void OnEnable() override;
    void Update() override;
};

// On the purchase panel: swipes are off while it shows.
class PowerupsPanelMgr : public Component {
  public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace cs
