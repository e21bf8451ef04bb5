// The Bullet world behind Physics.h: owns the dynamics world, keeps bodies in step with their
// Transforms, and turns the dispatcher's manifolds into begin/stay/end events after each step.
// Engine-internal: game code uses Physics.h only.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Physics.h"

namespace cs {

namespace physics_detail {

// Kinematic bodies are driven through this: Bullet reads the target pose before the step and
// derives the body's velocity from it.
struct MotionState final : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform& t) override { pose = t; }
};

// Static: a collider without a Rigidbody. Follower: a collider whose Rigidbody sits on a parent
// (or a second collider on the body's object); it is carried along as a kinematic body.
enum class Role { None, Static, Follower, Kinematic, Dynamic };

struct Body {
    MotionState motion;
    std::unique_ptr<btCollisionShape> shape;  // a collider's box, scaled
    std::unique_ptr<btRigidBody> rb;
    Collider* collider = nullptr;    // the reported collider (null: a Rigidbody without one)
    Rigidbody* rigidbody = nullptr;  // owning or attached Rigidbody
    GameObject* object = nullptr;    // whose Transform places the body
    Role role = Role::None;
    bool inWorld = false;
    bool registered = false;
    bool primary = false;            // a collider whose box is its Rigidbody's shape
    uint64_t serial = 0;
    int layer = 0;
    int matrixVersion = 0;
    glm::vec3 center{0.0f};          // shape centre in object space, scaled
    // Object pose last seen or written, to tell code moves from the body's own motion.
    glm::vec3 syncedPos{0.0f};
    glm::quat syncedRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 syncedScale{0.0f};
    bool pendingWrite = false;       // a kinematic move to write back after the step
    // The Transform's pose serial when syncedPos/syncedRot, and syncedScale, were last taken:
    // while it stays the same the Transform has not moved and needs no comparing.
    uint64_t poseSerial = ~uint64_t{0};
    uint64_t scaleSerial = ~uint64_t{0};
    // The box last handed to the broadphase and the poses and shape it was taken from: a body that
    // stands still gives the same box again, so the shape is not asked for it.
    struct AabbCache {
        btTransform pose, interpolated;
        const btCollisionShape* shape = nullptr;
        btScalar threshold = 0;
        btVector3 min, max;
        bool continuous = false;
        bool ordered = false;   // min <= max on every axis (no NaN)
        bool moderate = false;  // small enough for Bullet to take from a moving body
        bool valid = false;
    } aabb;
    // A kinematic body's last velocity sampling, when it was taken with the body standing still:
    // sampling again from the same pose gives the same velocities, so it is not redone.
    struct RestSample {
        btTransform pose;
        btVector3 linear, angular;
        btScalar dt = 0;
        bool valid = false;
    } rest;
    // The drags and step the damping was last derived from.
    float dampedDrag = -1.0f, dampedAngularDrag = -1.0f, dampedDt = -1.0f;
};

// Bullet's world with two of its per-step passes made cheap for bodies that did not move; both
// leave every number Bullet keeps exactly as the stock passes would.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void updateAabbs() override;
    void saveKinematicState(btScalar timeStep) override;

private:
    void updateAabb(btCollisionObject* o, Body& b);
};

}  // namespace physics_detail

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Null before the first use and after static teardown.
    static PhysicsWorld* instance();

    void simulate(float dt) override;
    // One step and its callbacks, whatever autoSimulation says.
    void step(float dt);
    // Brings every body up to its Transform (and pending structure) without stepping.
    void syncForQuery();

    void addRigidbody(Rigidbody* r);
    void removeRigidbody(Rigidbody* r, bool notify = true);
    void addCollider(Collider* c);
    void removeCollider(Collider* c, bool notify = true);
    // Mass, kinematic flag, trigger flag or shape changed: rebuild now, outside any step.
    void rebuildRigidbody(Rigidbody* r);
    void rebuildCollider(Collider* c);
    void matrixChanged() { ++matrixVersion_; }

    Rigidbody* findAttached(const Collider* c) const;
    // The collision object that carries the collider's shape in the world (its Rigidbody's body
    // for a primary collider); null when it is not in the world.
    const btCollisionObject* objectOf(const Collider* c) const;
    // The Rigidbody a collider's body belongs to, as the world resolved it (null: static).
    static Rigidbody* bodyOwner(const Collider* c);
    btDiscreteDynamicsWorld& dynamics() { return *world_; }
    int bodiesInWorld() const { return world_->getNumCollisionObjects(); }
    int contactPairs() const { return static_cast<int>(contacts_.size()); }
    uint64_t stepCount() const { return steps_; }

    // Whether the layer matrix and the body kinds let these two interact at all.
    static bool pairAllowed(const physics_detail::Body& a, const physics_detail::Body& b);

private:
    using Key = std::pair<uint64_t, uint64_t>;
    struct Pair {
        Key key;
        Ref<Collider> a, b;
        bool trigger = false;
    };
    // A touching pair as the manifolds give it, before it is known to be new.
    struct Touch {
        Key key;
        Collider* a;
        Collider* b;
        bool trigger;
    };
    enum class Phase { Enter, Stay, Exit };
    struct Event {
        Ref<Collider> a, b;
        Phase phase;
        bool trigger;
        bool toA = true, toB = true;
        bool removal = false;  // b is leaving the world: only a hears of it
    };

    void resolveTopology();
    void syncBodies(bool forStep, float dt);
    // Re-filters bodies whose object changed layer (the one change a sync sees without a pose write);
    // nothing to do while no layer was written since the last sync.
    void syncLayers();
    void writeBack();
    void collectContacts();
    void dispatch(std::vector<Event>& events);
    void deliver(Collider* self, Collider* other, Phase phase, bool trigger);
    void addToWorld(physics_detail::Body& b);
    void removeFromWorld(physics_detail::Body& b);
    void configure(physics_detail::Body& b);
    void dropContactsOf(Collider* c, bool notify);
    static bool live(const Collider* c);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<physics_detail::DynamicsWorld> world_;
    std::unique_ptr<btCollisionShape> emptyShape_;

    std::vector<Rigidbody*> rigidbodies_;
    std::vector<Collider*> colliders_;  // registration order decides a body's primary collider
    std::unordered_map<const GameObject*, Rigidbody*> rbByObject_;
    std::vector<Pair> contacts_;  // by key
    // Buffers kept from step to step so that contacts cost no allocation once they have grown.
    std::vector<Touch> touching_;
    std::vector<Pair> nextContacts_;
    std::vector<Event> stepEvents_;
    std::vector<Ref<Component>> listeners_;
    std::vector<Event>* dispatching_ = nullptr;
    uint64_t nextSerial_ = 1;
    uint64_t steps_ = 0;
    int matrixVersion_ = 0;
    bool topologyDirty_ = true;
    // What the bodies were last brought up to: the hierarchy the roles were resolved against, and
    // the pose writes and layer matrix of the last sync.
    uint64_t resolvedHierarchy_ = 0;
    uint64_t syncedPoseWrites_ = 0;
    uint64_t syncedLayerWrites_ = ~uint64_t{0};
    int syncedMatrixVersion_ = -1;
};

}  // namespace cs
