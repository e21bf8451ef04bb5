// The parking-jam vehicle: prepares itself when the builder activates it, drives along its own
// board axis once the board controller has picked a direction, resolves contacts with vehicles,
// hurdles, pedestrians, the train and water, and leaves the board along the exit road.
#pragma once
#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"

namespace cs {

class AudioClip;
class AudioSource;
class Collider;
class Rigidbody;
class SaveData;
class StayScript;
class SwipeManager;
class ParkingJamLevel;

class MovementScript : public Component {
  public:
    bool isCarOutVehicle = false;
    bool isNewModeVehicle = false;
    int prefabIndex = 0;
    int FirstPackMaterialIndex = 0;
    float speed = 1.0f;
    float reverseDistance = 0.35f;
    float frontExplosionEffectDist = 0.0f;
    float backExplosionEffectDist = 0.0f;
    bool forwardAlongPositiveX = false;
    bool forwardAlongNegativeX = false;
    bool forwardAlongPositiveZ = false;
    bool forwardAlongNegativeZ = false;
    bool MoveForward = false;
    bool MoveBackward = false;
    bool startMoving = false;
    Ref<GameObject> pointsObj;
    Ref<GameObject> arm;
    Ref<GameObject> explosionEffect;
    Ref<GameObject> tyresTrail;
    Ref<GameObject> bodyParent;
    Ref<GameObject> highlighterSprite;
    std::array<Ref<GameObject>, 4> waypointsArr;
    std::array<Ref<GameObject>, 2> points;
    std::array<Ref<GameObject>, 4> parkingWalls;
    Ref<GameObject> raycastPoint;
    bool isWaiting = false;
    bool boundaryFlag = false;
    std::vector<int> indexArr;
    std::vector<Ref<GameObject>> angryEmojies;
    std::vector<Ref<GameObject>> happyEmojies;
    std::vector<float> time1;
    std::vector<float> time2;
    int waypointIndex = 0;
    int timeIndex = 0;
    Ref<Rigidbody> rb;
    bool stayBool = true;
    Ref<GameObject> granny;
    glm::vec3 reSpawnPos{0.0f};
    glm::quat reSpawnRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float FrontBackpointDistance = 3.0f;
    float BackPointReverseDistance = 1.75f;
    float VehicleMoveSpeed = 18.0f;
    float VehicleMoveTime = 0.8f;
    int EngineAudioSrcIndex = 0;
    bool hasHitTheGranny = false;
    Ref<SwipeManager> _swipeManager;
    std::shared_ptr<SaveData> _saveData;
    Ref<ParkingJamLevel> _parkingJamLevel;
    Ref<StayScript> point0;
    Ref<StayScript> point1;
    bool isVehicleReady = false;
    bool movingVehicleLayerTag = false;
    Ref<GameObject> hurdle;

    // Crashes into a pedestrian, the train or water since the process started (for reports).
    static inline int crashCount = 0;

    void EnableFunction();
    // The train's box touches this vehicle: a swipeable vehicle on the board crashes, whether it
    // drove into the train or stood on the rails when it came.
    void HitByTrain(GameObject* train);
    void ResetPos();
    // Stops a crashed-into pedestrian until the crash is undone (hold false lets it walk on).
    static void holdWalker(GameObject* other, bool hold);
    void ReversingAfterCollision();
    // Null when the board or its pool is missing.
    AudioSource* AvailableAudioSrc();
    AudioSource* AvailableEngineSrc();
    void EnableHurdleColliderAgain();
    void HammerCompletionMethod();
    void DisableHammedUsed();
    void myMoveToPathForward();
    void myMoveToPathBackward();

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(Collider* other) override;
    void OnCollisionStay(Collider* other) override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

  private:
    void applySkins();
    void applyAxisConstraints();
    void placeExitPoints();
    void hitHurdle(GameObject* other);
    void bumpVehicle(GameObject* other);
    void crash(GameObject* other);
    void crashIfOnBoard(GameObject* other);
    void playImpactEffect();
    void playClip(const std::shared_ptr<const AudioClip>& clip);
    static void playRandomEmoji(const std::vector<Ref<GameObject>>& emojis);
    void takeCrashSnapshot(GameObject* other);
    void writeCounterLabel();
    void beginExit();
    void roadStep(const std::vector<float>& T, bool forward);
    void passExitGate();

    bool speedScaled_ = false;
};

}  // namespace cs
