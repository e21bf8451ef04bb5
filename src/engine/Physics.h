// Rigid bodies, box colliders, layers with a collision matrix, and scene queries (ray, box sweep,
// box overlap). Bullet does the simulation; this layer keeps GameObject transforms and bodies in
// step and turns contacts into OnCollision*/OnTrigger* calls after each fixed step.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace cs {

namespace physics_detail {
struct Body;
}
class PhysicsWorld;

// Layer numbers are fixed so that masks can be compile-time constants and saved scenes stay valid.
// 0-5 are the platform's built-in layers (3 is unused); the game's own layers start at 8.
struct LayerMask {
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 2;  // "Ignore Raycast": left out of DefaultRaycastLayers
    static constexpr int Water = 4;
    static constexpr int UI = 5;
    static constexpr int Vehicles = 8;       // "vehicles": a parked vehicle
    static constexpr int MovingVehicle = 9;  // "movingVehicle": a vehicle driving under physics
    static constexpr int IgnoreVehicle = 10; // "ignoreVehicle": committed to its exit, on the exit road
    static constexpr int Hurdle = 11;        // "Hurdle"
    static constexpr int LayerCount = 32;

    static constexpr int bit(int layer) { return static_cast<int>(1u << static_cast<unsigned>(layer)); }
    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer.
    static std::string LayerToName(int layer);
    // Unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
};

// Bits, combined with |: RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY.
// Axes are world axes.
struct RigidbodyConstraints {
    static constexpr int None = 0;
    static constexpr int FreezePositionX = 1 << 1;
    static constexpr int FreezePositionY = 1 << 2;
    static constexpr int FreezePositionZ = 1 << 3;
    static constexpr int FreezeRotationX = 1 << 4;
    static constexpr int FreezeRotationY = 1 << 5;
    static constexpr int FreezeRotationZ = 1 << 6;
    static constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
    static constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
    static constexpr int FreezeAll = FreezePosition | FreezeRotation;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// A body moved by the simulation (dynamic) or by code (kinematic). It takes its shape from the
// first enabled BoxCollider on the same object; colliders on child objects move with it and report
// their contacts to this object too.
//
// Kinematic bodies follow their Transform (tweens, direct position changes): such a change is a
// teleport and gives the body no velocity. A velocity set on a kinematic body, or MovePosition /
// MoveRotation, moves it over the next step through its motion state, so it pushes dynamic bodies.
// Switching to kinematic drops the body's motion.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    float mass() const { return mass_; }
    void setMass(float mass);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    // World space, units per second; angular in radians per second.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);
    int constraints() const { return constraints_; }
    void setConstraints(int constraints);
    // Velocity lost per second, as a platform's drag: v *= 1 / (1 + drag * dt) each step.
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // Applied during the next step; the Transform shows the result after that step.
    void MovePosition(const glm::vec3& worldPosition);
    void MoveRotation(const glm::quat& worldRotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    bool kinematic_ = false;
    float mass_ = 1.0f;
    bool useGravity_ = true;
    int constraints_ = RigidbodyConstraints::None;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    glm::vec3 kinematicVelocity_{0.0f};
    glm::vec3 kinematicAngularVelocity_{0.0f};
    bool hasMoveTarget_ = false;
    bool hasRotateTarget_ = false;
    glm::vec3 moveTarget_{0.0f};
    glm::quat rotateTarget_{1.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<physics_detail::Body> body_;
};

// A collider on an object without a Rigidbody in itself or its parents is static; moving its
// Transform by code still moves it. Disabling it (or its object) takes it out of every contact: the
// other party gets OnCollisionExit / OnTriggerExit at once, the disabled one gets nothing more.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool trigger);
    // The Rigidbody on this object or its nearest parent that has one; null for a static collider.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Local half extents and centre of the shape, before the object's scale.
    virtual glm::vec3 shapeHalfExtents() const = 0;
    virtual glm::vec3 shapeCenter() const = 0;
    void shapeChanged();

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    std::unique_ptr<physics_detail::Body> body_;  // own body when not the shape of a Rigidbody
};

class BoxCollider : public Collider {
public:
    glm::vec3 size() const { return size_; }
    void setSize(const glm::vec3& size);
    glm::vec3 center() const { return center_; }
    void setCenter(const glm::vec3& center);

protected:
    glm::vec3 shapeHalfExtents() const override { return size_ * 0.5f; }
    glm::vec3 shapeCenter() const override { return center_; }

private:
    glm::vec3 size_{1.0f};
    glm::vec3 center_{0.0f};
};

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
    Transform* transform() const { return collider ? collider->transform() : nullptr; }
};

// Global physics settings and scene queries. Queries see the Transforms as they are now (they are
// synced into the world first). Shapes that a ray or cast starts inside are not reported.
//
// Collision matrix defaults (Physics::resetSettings restores them): every layer collides with every
// layer, except "ignoreVehicle", which ignores "vehicles", "movingVehicle", "ignoreVehicle" and
// "Hurdle". A committed vehicle has passed every board hurdle and vehicle, so it must neither stop
// on one nor shove a parked one aside, and vehicles on the exit road overlap one another freely;
// anything beyond the board edge that looks like a hurdle is decoration. Its triggers (exit zone,
// boundary, gates, exit points on other layers) still fire.
//
// Contacts are found at the steps, not swept between them: a body that moves d per step may be
// first reported up to d inside what it hit (a vehicle's 0.35 set-back covers its 0.33 per step).
//
// Which pairs report, whatever the matrix: solid contacts need at least one dynamic body (two
// kinematic bodies, or a kinematic body and a static collider, pass through each other silently);
// trigger events need at least one collider attached to a Rigidbody, kinematic or not. Two static
// colliders never interact.
class Physics {
public:
    static constexpr int AllLayers = ~0;
    static constexpr int DefaultRaycastLayers = ~LayerMask::bit(LayerMask::IgnoreRaycast);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Off: no steps and no callbacks; Simulate still works.
    static inline bool autoSimulation = true;
    // Whether queries with QueryTriggerInteraction::UseGlobal report trigger colliders.
    static inline bool queriesHitTriggers = false;
    // Read at every step.
    static inline glm::vec3 gravity{0.0f, -9.81f, 0.0f};

    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Matrix, gravity and flags back to their defaults (tests, a fresh process).
    static void resetSettings();

    // Nearest hit along direction (any length). Distances beyond 10 000 units are clipped.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hitInfo,
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Sweeps a box (half extents, world orientation) along direction; nearest hit. distance is how
    // far the box's centre travelled.
    static bool BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                        RaycastHit* hitInfo, const glm::quat& orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Colliders overlapping the box, in a stable order.
    static std::vector<Collider*> OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                             const glm::quat& orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                             int layerMask = AllLayers,
                                             QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);

    // Colliders touching `collider` now, by Bullet's contact test on the collider's own body, in a
    // stable order. Unlike the step's contacts this pairs kinematic and static bodies too: a body
    // moved by code (the train) finds a kinematic one standing in its way. Colliders of the same
    // Rigidbody are left out; a disabled collider touches nothing.
    static std::vector<Collider*> ContactTest(const Collider* collider, int layerMask = AllLayers,
                                              QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);

    // One step by hand (with autoSimulation off), callbacks included.
    static void Simulate(float dt);
    // Pushes Transforms moved by code into the world now; queries and steps do it themselves.
    static void SyncTransforms();
    // Creates the world and registers it with the engine; the first collider or body does it too.
    static PhysicsWorld& ensureWorld();
};

}  // namespace cs
