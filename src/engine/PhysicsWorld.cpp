// Bodies in and out of the Bullet world, Transform sync before a step and write-back after it, and
// contact events: manifolds with touching points are collapsed per collider pair, diffed against
// the previous step and dispatched once the step is over.
#include "engine/PhysicsWorld.h"

#include <algorithm>

#include "engine/Time.h"

namespace cs {

using physics_detail::Body;
using physics_detail::Role;

namespace {

PhysicsWorld* g_world = nullptr;

// Explicit filters on every add: Bullet's defaults never pair kinematic with static bodies, and the
// layer filter below decides instead.
constexpr int kGroupAll = 1;
constexpr int kMaskAll = -1;
// A manifold point counts as touching at zero or negative distance; Bullet keeps points a little
// apart too, which would make a body that just left a trigger still read as inside.
constexpr btScalar kTouchDistance = 0.0f;

btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

Body* bodyOf(const btCollisionObject* o) { return o ? static_cast<Body*>(o->getUserPointer()) : nullptr; }

struct LayerFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        Body* a = bodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        Body* b = bodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return a && b && PhysicsWorld::pairAllowed(*a, *b);
    }
};

// Shape scaled into world size. The margin stays inside the box; tiny boxes get a smaller one so
// their core never turns inside out.
std::unique_ptr<btCollisionShape> makeBox(const glm::vec3& halfExtents, const glm::vec3& scale) {
    glm::vec3 h = glm::max(glm::abs(halfExtents * scale), glm::vec3(1e-4f));
    auto box = std::make_unique<btBoxShape>(toBt(h));
    float smallest = std::min({h.x, h.y, h.z});
    box->setMargin(std::min(0.04f, 0.25f * smallest));
    return box;
}

btTransform bodyPose(const glm::vec3& pos, const glm::quat& rot, const glm::vec3& center) {
    return btTransform(toBt(rot), toBt(pos + rot * center));
}

bool sameQuat(const glm::quat& a, const glm::quat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

}  // namespace

PhysicsWorld* PhysicsWorld::instance() { return g_world; }

PhysicsWorld& Physics::ensureWorld() {
    static PhysicsWorld world;
    return world;
}

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      filter_(std::make_unique<LayerFilter>()),
      world_(std::make_unique<physics_detail::DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                              config_.get())),
      emptyShape_(std::make_unique<btSphereShape>(0.01f)) {
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(toBt(Physics::gravity));
    // Penetration is always undone by the split impulse. Bullet's default corrects shallow overlap
    // through the velocity instead, and that velocity stays: a body that hit a wall without gravity
    // or friction to stop it would creep away from it for ever.
    world_->getSolverInfo().m_splitImpulse = true;
    world_->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
    g_world = this;
    Engine::addSystem(this);
}

PhysicsWorld::~PhysicsWorld() {
    Engine::removeSystem(this);
    // Bodies go before the world; their owners free them later without touching it.
    for (Rigidbody* r : rigidbodies_) {
        removeFromWorld(*r->body_);
        r->body_->registered = false;
    }
    for (Collider* c : colliders_) {
        removeFromWorld(*c->body_);
        c->body_->registered = false;
    }
    g_world = nullptr;
}

bool PhysicsWorld::pairAllowed(const Body& a, const Body& b) {
    if (!a.collider || !b.collider) return false;
    if (a.rigidbody && a.rigidbody == b.rigidbody) return false;
    if (Physics::GetIgnoreLayerCollision(a.layer, b.layer)) return false;
    if (a.role == Role::Static && b.role == Role::Static) return false;
    if (a.collider->isTrigger() || b.collider->isTrigger()) return true;
    return a.role == Role::Dynamic || b.role == Role::Dynamic;
}

Rigidbody* PhysicsWorld::findAttached(const Collider* c) const {
    for (const Transform* t = c->transform(); t; t = t->parent()) {
        auto it = rbByObject_.find(t->gameObject());
        if (it != rbByObject_.end()) return it->second;
    }
    return nullptr;
}

const btCollisionObject* PhysicsWorld::objectOf(const Collider* c) const {
    if (!c || !c->body_ || !c->body_->registered) return nullptr;
    const Body& b = *c->body_;
    if (b.primary && b.rigidbody && b.rigidbody->body_) {
        const Body& owner = *b.rigidbody->body_;
        return owner.inWorld && owner.collider == c ? owner.rb.get() : nullptr;
    }
    return b.inWorld ? b.rb.get() : nullptr;
}

Rigidbody* PhysicsWorld::bodyOwner(const Collider* c) {
    return c && c->body_ ? c->body_->rigidbody : nullptr;
}

// ---- bodies in and out ----

void PhysicsWorld::addToWorld(Body& b) {
    if (b.inWorld || b.role == Role::None) return;
    b.layer = b.object->layer;
    b.matrixVersion = matrixVersion_;
    // A rebuilt shape may sit where the freed one was: nothing remembered about the old one holds.
    b.aabb.valid = false;
    b.rest.valid = false;
    world_->addRigidBody(b.rb.get(), kGroupAll, kMaskAll);
    if (b.role == Role::Dynamic) {
        const Rigidbody* r = b.rigidbody;
        b.rb->setGravity(r->useGravity_ ? toBt(Physics::gravity) : btVector3(0, 0, 0));
    }
    b.inWorld = true;
}

void PhysicsWorld::removeFromWorld(Body& b) {
    if (!b.inWorld) return;
    world_->removeRigidBody(b.rb.get());
    b.inWorld = false;
}

void PhysicsWorld::configure(Body& b) {
    btRigidBody& rb = *b.rb;
    rb.setUserPointer(&b);
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!b.collider || b.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (b.role == Role::Dynamic) {
        const Rigidbody& r = *b.rigidbody;
        btVector3 inertia(0, 0, 0);
        rb.getCollisionShape()->calculateLocalInertia(r.mass_, inertia);
        rb.setCollisionFlags(flags);
        rb.setMassProps(r.mass_, inertia);
        rb.updateInertiaTensor();
        int c = r.constraints_;
        using RC = RigidbodyConstraints;
        rb.setLinearFactor(btVector3(c & RC::FreezePositionX ? 0 : 1, c & RC::FreezePositionY ? 0 : 1,
                                     c & RC::FreezePositionZ ? 0 : 1));
        rb.setAngularFactor(btVector3(c & RC::FreezeRotationX ? 0 : 1, c & RC::FreezeRotationY ? 0 : 1,
                                      c & RC::FreezeRotationZ ? 0 : 1));
        rb.setFlags(r.useGravity_ ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    } else {
        rb.setMassProps(0, btVector3(0, 0, 0));  // sets CF_STATIC_OBJECT; kinematic bodies clear it below
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        if (b.role == Role::Static) {
            rb.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            rb.forceActivationState(ISLAND_SLEEPING);
        } else {
            rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.forceActivationState(DISABLE_DEACTIVATION);
        }
    }
}

// Places the body where its Transform is, as a teleport: no velocity comes of it.
static void teleport(Body& b) {
    const Transform* t = b.object->transform();
    b.syncedPos = t->position();
    b.syncedRot = t->rotation();
    b.poseSerial = t->poseSerial();
    btTransform pose = bodyPose(b.syncedPos, b.syncedRot, b.center);
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    b.motion.pose = pose;
}

void PhysicsWorld::addRigidbody(Rigidbody* r) {
    auto body = std::make_unique<Body>();
    Body& b = *body;
    b.rigidbody = r;
    b.object = r->gameObject();
    b.role = r->kinematic_ ? Role::Kinematic : Role::Dynamic;
    b.serial = nextSerial_++;
    btRigidBody::btRigidBodyConstructionInfo info(0, &b.motion, emptyShape_.get());
    b.rb = std::make_unique<btRigidBody>(info);
    b.registered = true;
    r->body_ = std::move(body);
    rigidbodies_.push_back(r);
    rbByObject_.try_emplace(r->gameObject(), r);
    teleport(b);
    configure(b);
    b.rb->setDamping(0, 0);
    addToWorld(b);
    topologyDirty_ = true;
}

void PhysicsWorld::removeRigidbody(Rigidbody* r, bool) {
    if (!r->body_ || !r->body_->registered) {
        r->body_.reset();
        return;
    }
    Body& b = *r->body_;
    removeFromWorld(b);
    std::erase(rigidbodies_, r);
    auto it = rbByObject_.find(r->gameObject());
    if (it != rbByObject_.end() && it->second == r) {
        rbByObject_.erase(it);
        for (Rigidbody* other : rigidbodies_)
            if (other->gameObject() == r->gameObject()) rbByObject_.try_emplace(other->gameObject(), other);
    }
    // Its colliders become static or move to another body at the next resolve; their contacts
    // carry on by collider, so the diff reports only what really changes.
    for (Collider* c : colliders_) {
        Body& cb = *c->body_;
        if (cb.rigidbody != r) continue;
        removeFromWorld(cb);
        cb.rigidbody = nullptr;
        cb.primary = false;
        cb.role = Role::None;
    }
    r->body_.reset();
    topologyDirty_ = true;
}

void PhysicsWorld::addCollider(Collider* c) {
    auto body = std::make_unique<Body>();
    Body& b = *body;
    b.collider = c;
    b.object = c->gameObject();
    b.serial = nextSerial_++;
    b.syncedScale = c->transform()->lossyScale();
    b.scaleSerial = c->transform()->poseSerial();
    b.shape = makeBox(c->shapeHalfExtents(), b.syncedScale);
    b.center = c->shapeCenter() * b.syncedScale;
    btRigidBody::btRigidBodyConstructionInfo info(0, &b.motion, b.shape.get());
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&b);
    b.registered = true;
    c->body_ = std::move(body);
    colliders_.push_back(c);
    topologyDirty_ = true;
}

void PhysicsWorld::removeCollider(Collider* c, bool notify) {
    if (!c->body_ || !c->body_->registered) {
        c->body_.reset();
        return;
    }
    Body& b = *c->body_;
    if (b.primary && b.rigidbody && b.rigidbody->body_) {
        // The body keeps simulating without a shape of its own.
        Body& rbBody = *b.rigidbody->body_;
        removeFromWorld(rbBody);
        rbBody.collider = nullptr;
        rbBody.center = glm::vec3(0.0f);
        rbBody.rb->setCollisionShape(emptyShape_.get());
        configure(rbBody);
        addToWorld(rbBody);
    }
    removeFromWorld(b);
    b.registered = false;
    std::erase(colliders_, c);
    topologyDirty_ = true;
    dropContactsOf(c, notify);
    c->body_.reset();
}

void PhysicsWorld::rebuildRigidbody(Rigidbody* r) {
    if (!r->body_ || !r->body_->registered) return;
    Body& b = *r->body_;
    removeFromWorld(b);
    b.role = r->kinematic_ ? Role::Kinematic : Role::Dynamic;
    b.rb->setCollisionShape(b.collider ? b.collider->body_->shape.get() : emptyShape_.get());
    b.center = b.collider ? b.collider->body_->center : glm::vec3(0.0f);
    b.pendingWrite = false;
    teleport(b);
    configure(b);
    addToWorld(b);
}

void PhysicsWorld::rebuildCollider(Collider* c) {
    if (!c->body_ || !c->body_->registered) return;
    Body& b = *c->body_;
    Body* owner = b.primary && b.rigidbody ? b.rigidbody->body_.get() : nullptr;
    if (owner) removeFromWorld(*owner);  // it still points at the old shape
    removeFromWorld(b);
    b.syncedScale = c->transform()->lossyScale();
    b.scaleSerial = c->transform()->poseSerial();
    b.shape = makeBox(c->shapeHalfExtents(), b.syncedScale);
    b.center = c->shapeCenter() * b.syncedScale;
    b.rb->setCollisionShape(b.shape.get());
    if (owner) {
        rebuildRigidbody(b.rigidbody);
    } else if (b.role != Role::None) {
        teleport(b);
        configure(b);
        addToWorld(b);
    }
}

// Roles follow the hierarchy as it is now, so reparenting (an exit-point holder detached from its
// vehicle) is picked up without a hook.
void PhysicsWorld::resolveTopology() {
    std::vector<std::pair<Rigidbody*, Collider*>> primaries;
    auto primaryOf = [&](Rigidbody* r) -> Collider* {
        for (auto& [rb, c] : primaries)
            if (rb == r) return c;
        return nullptr;
    };
    for (Collider* c : colliders_) {
        Body& b = *c->body_;
        Rigidbody* att = findAttached(c);
        bool primary = att && att->gameObject() == c->gameObject() && !primaryOf(att);
        if (primary) primaries.emplace_back(att, c);
        Role role = primary ? Role::None : att ? Role::Follower : Role::Static;
        if (b.primary == primary && b.rigidbody == att && b.role == role) continue;
        removeFromWorld(b);
        b.primary = primary;
        b.rigidbody = att;
        b.role = role;
        if (!primary) {
            teleport(b);
            configure(b);
            addToWorld(b);
        }
    }
    for (Rigidbody* r : rigidbodies_) {
        Body& b = *r->body_;
        Collider* p = primaryOf(r);
        if (b.collider == p) continue;
        b.collider = p;
        rebuildRigidbody(r);
    }
    topologyDirty_ = false;
    resolvedHierarchy_ = Transform::hierarchyChanges();
}

// ---- stepping ----

void PhysicsWorld::syncBodies(bool forStep, float dt) {
    // Reparenting is only looked for once per step; queries between steps see it from the next one.
    // Resolving again over an unchanged hierarchy and body set changes nothing, so it is skipped.
    if (topologyDirty_ || (forStep && Transform::hierarchyChanges() != resolvedHierarchy_)) resolveTopology();
    // A scale change rebuilds the box; a primary collider's rebuild rebuilds its body too.
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        const Transform* t = c->transform();
        Body& b = *c->body_;
        if (t->poseSerial() == b.scaleSerial) continue;
        if (t->lossyScale() != b.syncedScale)
            rebuildCollider(c);
        else
            b.scaleSerial = t->poseSerial();
    }
    bool staticMoved = false;
    auto syncOne = [&](Body& b) {
        if (!b.inWorld) return;
        if (b.layer != b.object->layer || b.matrixVersion != matrixVersion_) {
            removeFromWorld(b);  // a fresh proxy is filtered again
            addToWorld(b);
        }
        const Transform* t = b.object->transform();
        if (t->poseSerial() != b.poseSerial) {
            glm::vec3 pos = t->position();
            glm::quat rot = t->rotation();
            if (pos != b.syncedPos || !sameQuat(rot, b.syncedRot)) {
                teleport(b);
                if (b.role == Role::Dynamic) b.rb->activate(true);
                staticMoved |= b.role == Role::Static;
                if (!forStep) world_->updateSingleAabb(b.rb.get());
            } else {
                b.poseSerial = t->poseSerial();
            }
        }
        if (!forStep || !b.rigidbody || b.rigidbody->body_.get() != &b) return;
        Rigidbody& r = *b.rigidbody;
        if (b.role == Role::Kinematic) {
            // Parked: nothing asked of it, so it stays where its Transform put it.
            if (!r.hasMoveTarget_ && !r.hasRotateTarget_ && r.kinematicVelocity_ == glm::vec3(0.0f) &&
                r.kinematicAngularVelocity_ == glm::vec3(0.0f))
                return;
            glm::vec3 p = r.hasMoveTarget_ ? r.moveTarget_ : b.syncedPos + r.kinematicVelocity_ * dt;
            glm::quat q = b.syncedRot;
            if (r.hasRotateTarget_) {
                q = r.rotateTarget_;
            } else if (float w = glm::length(r.kinematicAngularVelocity_); w > 0.0f) {
                q = glm::normalize(glm::angleAxis(w * dt, r.kinematicAngularVelocity_ / w) * q);
            }
            r.hasMoveTarget_ = r.hasRotateTarget_ = false;
            if (p != b.syncedPos || !sameQuat(q, b.syncedRot)) {
                b.motion.pose = bodyPose(p, q, b.center);
                b.pendingWrite = true;
            }
        } else if (b.role == Role::Dynamic) {
            // The platform's drag, v *= 1 / (1 + drag dt), in Bullet's per-second damping form.
            auto damping = [dt](float drag) {
                return drag <= 0.0f || dt <= 0.0f ? 0.0f : 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
            };
            if (r.drag_ != b.dampedDrag || r.angularDrag_ != b.dampedAngularDrag || dt != b.dampedDt) {
                b.rb->setDamping(damping(r.drag_), damping(r.angularDrag_));
                b.dampedDrag = r.drag_;
                b.dampedAngularDrag = r.angularDrag_;
                b.dampedDt = dt;
            }
            if (r.useGravity_) b.rb->setGravity(toBt(Physics::gravity));
        }
    };
    for (Rigidbody* r : rigidbodies_) syncOne(*r->body_);
    for (Collider* c : colliders_)
        if (!c->body_->primary) syncOne(*c->body_);
    // Bullet never pairs a sleeping body with a static one, so a sleeper would keep the contacts
    // of where a moved static collider used to be. Static colliders rarely move: wake them all.
    if (staticMoved)
        for (Rigidbody* r : rigidbodies_)
            if (r->body_->role == Role::Dynamic) r->body_->rb->activate(true);
    syncedPoseWrites_ = Transform::poseWrites();
    syncedMatrixVersion_ = matrixVersion_;
    syncedLayerWrites_ = ObjectLayer::writes();
}

void PhysicsWorld::syncLayers() {
    if (ObjectLayer::writes() == syncedLayerWrites_ && matrixVersion_ == syncedMatrixVersion_) return;
    auto refilter = [&](Body& b) {
        if (b.inWorld && (b.layer != b.object->layer || b.matrixVersion != matrixVersion_)) {
            removeFromWorld(b);
            addToWorld(b);
        }
    };
    for (Rigidbody* r : rigidbodies_) refilter(*r->body_);
    for (Collider* c : colliders_)
        if (!c->body_->primary) refilter(*c->body_);
    syncedLayerWrites_ = ObjectLayer::writes();
}

void PhysicsWorld::writeBack() {
    for (Rigidbody* r : rigidbodies_) {
        Body& b = *r->body_;
        if (!b.inWorld) continue;
        btTransform pose;
        if (b.role == Role::Dynamic) {
            pose = b.rb->getWorldTransform();
        } else if (b.pendingWrite) {
            pose = b.motion.pose;
            b.pendingWrite = false;
        } else {
            continue;
        }
        glm::quat q = toGlm(pose.getRotation());
        glm::vec3 p = toGlm(pose.getOrigin()) - q * b.center;
        if (b.role == Role::Dynamic) {
            // Bullet's linear factor does not stop a velocity set by hand; frozen axes stay put.
            using RC = RigidbodyConstraints;
            if (r->constraints_ & RC::FreezePositionX) p.x = b.syncedPos.x;
            if (r->constraints_ & RC::FreezePositionY) p.y = b.syncedPos.y;
            if (r->constraints_ & RC::FreezePositionZ) p.z = b.syncedPos.z;
            if ((r->constraints_ & RC::FreezeRotation) == RC::FreezeRotation) q = b.syncedRot;
        }
        Transform* t = b.object->transform();
        t->setPosition(p);
        t->setRotation(q);
        b.syncedPos = t->position();
        b.syncedRot = t->rotation();
        b.poseSerial = t->poseSerial();
        if (b.role == Role::Dynamic && (b.syncedPos != p || !sameQuat(b.syncedRot, q))) {
            // The Transform rounded the pose: keep the body where the Transform says.
            b.rb->setWorldTransform(bodyPose(b.syncedPos, b.syncedRot, b.center));
        }
    }
}

void PhysicsWorld::simulate(float dt) {
    if (Physics::autoSimulation) step(dt);
}

void PhysicsWorld::step(float dt) {
    if (dispatching_) return;  // a callback asking for a step inside the step
    world_->setGravity(toBt(Physics::gravity));
    syncBodies(true, dt);
    world_->stepSimulation(dt, 0);
    ++steps_;
    writeBack();
    collectContacts();
}

void PhysicsWorld::syncForQuery() {
    // Queries come in bursts between steps: when no transform was written since the last sync,
    // every body still stands where it was put, and only a layer change can be new.
    if (!topologyDirty_ && Transform::poseWrites() == syncedPoseWrites_ && matrixVersion_ == syncedMatrixVersion_) {
        syncLayers();
        return;
    }
    syncBodies(false, 0.0f);
}

// ---- contact events ----

void PhysicsWorld::collectContacts() {
    touching_.clear();
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        bool touching = false;
        for (int j = 0; j < m->getNumContacts() && !touching; ++j)
            touching = m->getContactPoint(j).getDistance() <= kTouchDistance;
        if (!touching) continue;
        Body* b0 = bodyOf(m->getBody0());
        Body* b1 = bodyOf(m->getBody1());
        if (!b0 || !b1 || !b0->collider || !b1->collider || !pairAllowed(*b0, *b1)) continue;
        Collider* c0 = b0->collider;
        Collider* c1 = b1->collider;
        uint64_t s0 = c0->body_->serial, s1 = c1->body_->serial;
        if (s0 > s1) {
            std::swap(c0, c1);
            std::swap(s0, s1);
        }
        touching_.push_back({Key{s0, s1}, c0, c1, c0->isTrigger() || c1->isTrigger()});
    }
    // Several manifolds can join the same two colliders; the key names the colliders, so any of
    // the copies stands for the pair.
    std::sort(touching_.begin(), touching_.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
    touching_.erase(std::unique(touching_.begin(), touching_.end(),
                                [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                    touching_.end());
    // Events go out in key order: every pair touching now, then the pairs that stopped.
    std::vector<Event>& events = stepEvents_;
    nextContacts_.clear();
    auto old = contacts_.begin();
    for (const Touch& t : touching_) {
        while (old != contacts_.end() && old->key < t.key) ++old;
        if (old == contacts_.end() || old->key != t.key) {
            nextContacts_.push_back({t.key, t.a, t.b, t.trigger});
            events.push_back({t.a, t.b, Phase::Enter, t.trigger});
            continue;
        }
        // Still touching: the handles taken when the pair began still name these colliders.
        Pair& p = nextContacts_.emplace_back(std::move(*old));
        if (p.trigger != t.trigger) {
            events.push_back({p.a, p.b, Phase::Exit, p.trigger});
            events.push_back({p.a, p.b, Phase::Enter, t.trigger});
            p.trigger = t.trigger;
        } else {
            events.push_back({p.a, p.b, Phase::Stay, p.trigger});
        }
        old->key = Key{0, 0};  // taken over; keys start at 1, so this one is never an exit
    }
    for (Pair& p : contacts_)
        if (p.key.first != 0) events.push_back({std::move(p.a), std::move(p.b), Phase::Exit, p.trigger});
    std::swap(contacts_, nextContacts_);
    nextContacts_.clear();
    dispatch(events);
    events.clear();
}

void PhysicsWorld::dropContactsOf(Collider* c, bool notify) {
    std::vector<Event> events;
    auto kept = contacts_.begin();
    for (Pair& p : contacts_) {
        if (p.a.get() != c && p.b.get() != c) {
            if (&*kept != &p) *kept = std::move(p);
            ++kept;
            continue;
        }
        Ref<Collider> survivor = p.a.get() == c ? p.b : p.a;
        Event e{survivor, c, Phase::Exit, p.trigger};
        e.toB = false;
        e.removal = true;
        events.push_back(e);
    }
    contacts_.erase(kept, contacts_.end());
    if (notify && !events.empty()) dispatch(events);
}

bool PhysicsWorld::live(const Collider* c) { return c && c->body_ && c->body_->registered; }

void PhysicsWorld::dispatch(std::vector<Event>& events) {
    if (dispatching_) {
        // A callback took a collider out: its exits join the batch being delivered.
        dispatching_->insert(dispatching_->end(), events.begin(), events.end());
        return;
    }
    dispatching_ = &events;
    // The vector may grow under a callback: the event is looked up again after each delivery.
    for (size_t i = 0; i < events.size(); ++i) {
        const bool toB = events[i].toB;
        if (events[i].toA) {
            Collider* a = events[i].a.get();
            Collider* b = events[i].b.get();
            if (live(a) && b && (events[i].removal || live(b))) deliver(a, b, events[i].phase, events[i].trigger);
        }
        if (toB) {
            Collider* a = events[i].a.get();
            Collider* b = events[i].b.get();
            if (live(a) && live(b)) deliver(b, a, events[i].phase, events[i].trigger);
        }
    }
    dispatching_ = nullptr;
}

void PhysicsWorld::deliver(Collider* self, Collider* other, Phase phase, bool trigger) {
    Ref<Collider> otherRef(other);
    GameObject* own = self->gameObject();
    Rigidbody* rb = self->body_->rigidbody;
    GameObject* targets[2] = {own, rb && rb->gameObject() != own ? rb->gameObject() : nullptr};
    // The listeners are taken before the first call, as handles: a callback may add, remove or
    // destroy components. The list's storage is lent from the world so a delivery allocates
    // nothing; a delivery inside a delivery finds it lent out and uses its own.
    // A component that does not override this callback is left out: the call would do nothing.
    // Leaving it out changes no outcome either: a listener after it still first finds the other
    // party gone, and the second object's listeners do so too.
    using CB = Component::ContactCallback;
    const CB callback = phase == Phase::Enter ? (trigger ? CB::kTriggerEnter : CB::kCollisionEnter)
                        : phase == Phase::Stay ? (trigger ? CB::kTriggerStay : CB::kCollisionStay)
                                               : (trigger ? CB::kTriggerExit : CB::kCollisionExit);
    std::vector<Ref<Component>> comps = std::move(listeners_);
    for (GameObject* go : targets) {
        if (!go || go->destroyPending() || !go->activeInHierarchy()) continue;
        comps.clear();
        // The physics components themselves never listen (a game class derived from one might):
        // their first call is the base version, which takes them off the list for good, as it
        // does for any component that does not override the callback.
        for (auto& c : go->components())
            if (c->usesContactCallback(callback)) comps.emplace_back(c.get());
        bool otherGone = false;
        for (auto& ref : comps) {
            Component* c = ref.get();
            Collider* o = otherRef.get();
            if (!o) {
                otherGone = true;
                break;
            }
            if (!c || !c->isActiveAndEnabled() || go->destroyPending()) continue;
            switch (phase) {
                case Phase::Enter: trigger ? c->OnTriggerEnter(o) : c->OnCollisionEnter(o); break;
                case Phase::Stay: trigger ? c->OnTriggerStay(o) : c->OnCollisionStay(o); break;
                case Phase::Exit: trigger ? c->OnTriggerExit(o) : c->OnCollisionExit(o); break;
            }
        }
        if (otherGone) break;
    }
    comps.clear();
    listeners_ = std::move(comps);
}

}  // namespace cs
