// Rigidbody and collider components, layer names and the collision matrix, and the scene queries.
// The components hold their Bullet bodies; the world (PhysicsWorld.cpp) decides roles and steps.
#include "engine/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/PhysicsWorld.h"

namespace cs {

using physics_detail::Body;
using physics_detail::Role;

namespace {

btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Bullet's constructor takes x, y, z, w while glm's takes w first, so the components are passed by
// name.
btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

// Unnamed layers read as empty names.
constexpr std::array<std::string_view, LayerMask::LayerCount> kLayerNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
    "vehicles", "movingVehicle", "ignoreVehicle", "Hurdle"};

// Queries longer than this are clipped; the whole lot and its road fit well inside.
constexpr float kMaxQueryDistance = 10000.0f;

// Bit b of ignore[a] set means layers a and b do not collide. The table is kept symmetric, so a
// lookup gives the same answer in either order. At the start IgnoreVehicle ignores the three other
// listed layers and itself.
struct Matrix {
    std::array<uint32_t, LayerMask::LayerCount> ignore{};
    Matrix() {
        constexpr int iv = LayerMask::IgnoreVehicle;
        for (int other : {LayerMask::Vehicles, LayerMask::MovingVehicle, LayerMask::IgnoreVehicle, LayerMask::Hurdle}) {
            ignore[iv] |= 1u << other;
            ignore[static_cast<size_t>(other)] |= 1u << iv;
        }
    }
};
// Built on first use, so it is ready even for a call made during static initialization. The
// reference lets resetSettings overwrite the table in place.
Matrix& matrix() {
    static Matrix m;
    return m;
}

bool validLayer(int l) { return l >= 0 && l < LayerMask::LayerCount; }

// Can be null, so callers check it. Only the paths that go through ensureWorld ask for a world to
// exist.
PhysicsWorld* world() { return PhysicsWorld::instance(); }

}  // namespace

// ---- layers ----

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match slot 3.
    if (name.empty()) return -1;
    for (int i = 0; i < LayerCount; ++i)
        if (name == kLayerNames[static_cast<size_t>(i)]) return i;
    return -1;
}

// An index out of range gives the same empty string as an unnamed layer.
std::string LayerMask::LayerToName(int layer) {
    return validLayer(layer) ? std::string(kLayerNames[static_cast<size_t>(layer)]) : std::string();
}

// Names that match no layer are skipped without an error, so a misspelt name just leaves its layer
// out; if none match, the mask is 0 and a query using it finds nothing.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= bit(l);
    return mask;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!validLayer(a) || !validLayer(b)) return;
    auto& m = matrix().ignore;
    // Sets or clears one direction of the pair. It runs for both orders below to keep the table
    // symmetric, which GetIgnoreLayerCollision relies on because it reads only row a.
    auto set = [&](int x, int y) {
        uint32_t bitY = 1u << y;
        m[static_cast<size_t>(x)] = ignore ? m[static_cast<size_t>(x)] | bitY : m[static_cast<size_t>(x)] & ~bitY;
    };
    set(a, b);
    set(b, a);
    // Told after both rows are written, so the world never reacts to a half-changed pair.
    if (auto* w = world()) w->matrixChanged();
}

// An invalid layer reads as not ignored, matching IgnoreLayerCollision, which refuses to store
// anything for it.
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (!validLayer(a) || !validLayer(b)) return false;
    return (matrix().ignore[static_cast<size_t>(a)] >> b) & 1u;
}

void Physics::resetSettings() {
    // A fresh Matrix brings back the built-in IgnoreVehicle pairs, not an empty table. The world
    // is notified last, once every setting has its default.
    matrix() = Matrix{};
    autoSimulation = true;
    queriesHitTriggers = false;
    gravity = glm::vec3(0.0f, -9.81f, 0.0f);
    if (auto* w = world()) w->matrixChanged();
}

// ---- Rigidbody ----

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // After OnDisable body_ is already null and there is nothing left to withdraw. The world
    // itself may be gone by now, hence the second check.
    if (body_)
        if (auto* w = world()) w->removeRigidbody(this, false);
}

void Rigidbody::OnEnable() { Physics::ensureWorld().addRigidbody(this); }

void Rigidbody::OnDisable() {
    // The world has to let go of the body before reset() destroys it, or it would be left with a
    // dangling pointer.
    if (auto* w = world()) w->removeRigidbody(this);
    body_.reset();
}

// Gate for the calls that act on a live simulated body: null when there is no body, when it is not
// registered, or when its role is not Dynamic. Setters that get null still keep what they store in
// fields such as mass_ and constraints_, but leave Bullet alone.
static btRigidBody* dynamicBody(const std::unique_ptr<Body>& b) {
    return b && b->registered && b->role == Role::Dynamic ? b->rb.get() : nullptr;
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    // The stored velocities and pending move targets belong to the old mode, so they are dropped
    // before the rebuild; otherwise a later return to kinematic could replay a stale target.
    // Setting the same mode again returns early and keeps them.
    kinematic_ = kinematic;
    kinematicVelocity_ = kinematicAngularVelocity_ = glm::vec3(0.0f);
    hasMoveTarget_ = hasRotateTarget_ = false;
    if (auto* w = world(); w && body_) w->rebuildRigidbody(this);
}

void Rigidbody::setMass(float mass) {
    // Bullet treats a mass of zero as a static body, so zero and negative values are raised to a
    // tiny positive mass.
    mass_ = std::max(mass, 1e-7f);
    if (btRigidBody* rb = dynamicBody(body_)) {
        btVector3 inertia(0, 0, 0);
        // Inertia depends on both mass and shape, so it has to be worked out again with the new
        // mass. The world-space tensor is then refreshed from it, since Bullet uses that one for
        // rotation.
        rb->getCollisionShape()->calculateLocalInertia(mass_, inertia);
        rb->setMassProps(mass_, inertia);
        rb->updateInertiaTensor();
    }
}

void Rigidbody::setUseGravity(bool use) {
    useGravity_ = use;
    if (btRigidBody* rb = dynamicBody(body_)) {
        // The flag stops Bullet's world from handing its own gravity to this body, but does not
        // clear the gravity the body already has, so that is set separately.
        rb->setFlags(use ? rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY : rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(use ? toBt(Physics::gravity) : btVector3(0, 0, 0));
        // A sleeping body is not integrated and would hang in place until something else woke it.
        rb->activate(true);
    }
}

glm::vec3 Rigidbody::velocity() const {
    // A kinematic body reports the stored value, not one from Bullet. Without a live dynamic body
    // the result is zero.
    if (kinematic_) return kinematicVelocity_;
    btRigidBody* rb = dynamicBody(body_);
    return rb ? toGlm(rb->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (kinematic_) return kinematicAngularVelocity_;
    btRigidBody* rb = dynamicBody(body_);
    return rb ? toGlm(rb->getAngularVelocity()) : glm::vec3(0.0f);
}

namespace {
// Zeroes the components whose freeze bit is set in constraints and passes the others through
// unchanged.
glm::vec3 maskAxes(glm::vec3 v, int constraints, int fx, int fy, int fz) {
    if (constraints & fx) v.x = 0;
    if (constraints & fy) v.y = 0;
    if (constraints & fz) v.z = 0;
    return v;
}
glm::vec3 maskLinear(const glm::vec3& v, int c) {
    using RC = RigidbodyConstraints;
    return maskAxes(v, c, RC::FreezePositionX, RC::FreezePositionY, RC::FreezePositionZ);
}
glm::vec3 maskAngular(const glm::vec3& v, int c) {
    using RC = RigidbodyConstraints;
    return maskAxes(v, c, RC::FreezeRotationX, RC::FreezeRotationY, RC::FreezeRotationZ);
}
}  // namespace

// Kinematic bodies store the value as given; dynamic ones drop the frozen axes first. With neither
// a kinematic nor a live dynamic body the call has no effect, so a velocity set before enabling is
// not remembered.
void Rigidbody::setVelocity(const glm::vec3& v) {
    if (kinematic_) {
        kinematicVelocity_ = v;
    } else if (btRigidBody* rb = dynamicBody(body_)) {
        rb->setLinearVelocity(toBt(maskLinear(v, constraints_)));
        // Setting zero does not wake a sleeping body, so code that clears the velocity each frame
        // lets it rest.
        if (v != glm::vec3(0.0f)) rb->activate(true);
    }
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    if (kinematic_) {
        kinematicAngularVelocity_ = w;
    } else if (btRigidBody* rb = dynamicBody(body_)) {
        rb->setAngularVelocity(toBt(maskAngular(w, constraints_)));
        if (w != glm::vec3(0.0f)) rb->activate(true);
    }
}

void Rigidbody::setConstraints(int constraints) {
    constraints_ = constraints;
    if (btRigidBody* rb = dynamicBody(body_)) {
        using RC = RigidbodyConstraints;
        auto f = [&](int bit) { return constraints & bit ? 0.0f : 1.0f; };
        // Factors of 0 keep later forces and impulses from acting on a frozen axis, but they do
        // not remove motion already there. The velocities are therefore masked too: freezing X
        // turns (3, 1, 0) into (0, 1, 0), where the factor alone would let the body keep sliding
        // at 3.
        rb->setLinearFactor(btVector3(f(RC::FreezePositionX), f(RC::FreezePositionY), f(RC::FreezePositionZ)));
        rb->setAngularFactor(btVector3(f(RC::FreezeRotationX), f(RC::FreezeRotationY), f(RC::FreezeRotationZ)));
        rb->setLinearVelocity(toBt(maskLinear(toGlm(rb->getLinearVelocity()), constraints)));
        rb->setAngularVelocity(toBt(maskAngular(toGlm(rb->getAngularVelocity()), constraints)));
    }
}

// Clamped because negative drag would speed the body up. The value is only stored here, not passed
// to Bullet.
void Rigidbody::setDrag(float drag) { drag_ = std::max(0.0f, drag); }
void Rigidbody::setAngularDrag(float drag) { angularDrag_ = std::max(0.0f, drag); }

// Force and Acceleration build up until Bullet steps, while Impulse and VelocityChange alter the
// velocity at once. Bullet divides by mass, so the two mass-independent modes multiply by it
// first: a VelocityChange of 2 on mass 4 becomes an impulse of 8 and adds 2. Kinematic bodies
// ignore the call.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    btRigidBody* rb = dynamicBody(body_);
    if (!rb) return;
    switch (mode) {
        case ForceMode::Force: rb->applyCentralForce(toBt(force)); break;
        case ForceMode::Acceleration: rb->applyCentralForce(toBt(force * mass_)); break;
        case ForceMode::Impulse: rb->applyCentralImpulse(toBt(force)); break;
        case ForceMode::VelocityChange: rb->applyCentralImpulse(toBt(force * mass_)); break;
    }
    // Without this a sleeping body would not move in response to the push.
    rb->activate(true);
}

// Works like AddForce on rotation: plain torques gather until the next step, torque impulses
// change the angular velocity at once.
void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    btRigidBody* rb = dynamicBody(body_);
    if (!rb) return;
    switch (mode) {
        case ForceMode::Force: rb->applyTorque(toBt(torque)); break;
        case ForceMode::Acceleration: rb->applyTorque(toBt(torque * mass_)); break;
        case ForceMode::Impulse: rb->applyTorqueImpulse(toBt(torque)); break;
        case ForceMode::VelocityChange: rb->applyTorqueImpulse(toBt(torque * mass_)); break;
    }
    rb->activate(true);
}

// For a kinematic body this only records a target, and a second call before it is used replaces
// the first. Otherwise the transform jumps straight away.
void Rigidbody::MovePosition(const glm::vec3& p) {
    if (kinematic_) {
        hasMoveTarget_ = true;
        moveTarget_ = p;
    } else {
        transform()->setPosition(p);
    }
}

void Rigidbody::MoveRotation(const glm::quat& q) {
    if (kinematic_) {
        // Has its own flag, so a position and a rotation target can be pending independently.
        hasRotateTarget_ = true;
        rotateTarget_ = q;
    } else {
        transform()->setRotation(q);
    }
}

void Rigidbody::Sleep() {
    if (btRigidBody* rb = dynamicBody(body_)) {
        // Velocities are cleared before the state changes, so the body does not resume its old
        // motion when woken.
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    if (btRigidBody* rb = dynamicBody(body_)) rb->activate(true);
}

// Kinematic, disabled or unregistered bodies report false, since they have no dynamic body to ask.
bool Rigidbody::IsSleeping() const {
    btRigidBody* rb = dynamicBody(body_);
    return rb && rb->getActivationState() == ISLAND_SLEEPING;
}

// ---- colliders ----

Collider::Collider() = default;

Collider::~Collider() {
    if (body_)
        if (auto* w = world()) w->removeCollider(this, false);
}

void Collider::OnEnable() { Physics::ensureWorld().addCollider(this); }

void Collider::OnDisable() {
    // Same order as for Rigidbody: out of the world first, then destroyed.
    if (auto* w = world()) w->removeCollider(this);
    body_.reset();
}

void Collider::setIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    shapeChanged();
}

// A registered collider gets the world's own answer. Before registration or while disabled, the
// hierarchy is searched instead, so the call works in either state.
Rigidbody* Collider::attachedRigidbody() const {
    if (auto* w = world(); w && body_ && body_->registered) return w->findAttached(this);
    return gameObject()->GetComponentInParent<Rigidbody>();
}

// Does nothing until a body exists; until then the new values just sit in the fields.
void Collider::shapeChanged() {
    if (auto* w = world(); w && body_) w->rebuildCollider(this);
}

void BoxCollider::setSize(const glm::vec3& size) {
    // Stored before shapeChanged, because the rebuild receives only the collider and has to read
    // the new size from it.
    size_ = size;
    shapeChanged();
}

void BoxCollider::setCenter(const glm::vec3& center) {
    center_ = center;
    shapeChanged();
}

// ---- queries ----

namespace {

// Decides which colliders a query may report. The callbacks hold it by reference, so it must
// outlive them, and entries added to skip before the test runs still count.
struct QueryFilter {
    int layerMask;
    bool triggers;
    std::vector<const Collider*> skip;  // shapes the query starts inside

    bool accepts(const btCollisionObject* o) const {
        auto* b = static_cast<const Body*>(o->getUserPointer());
        // Runs first because the later checks dereference both pointers. It also drops objects
        // without a Body and bodies that carry no collider or are not in the world.
        if (!b || !b->collider || !b->inWorld) return false;
        if (!(layerMask & LayerMask::bit(b->layer))) return false;
        if (b->collider->isTrigger() && !triggers) return false;
        return std::find(skip.begin(), skip.end(), b->collider) == skip.end();
    }
};

// An explicit Collide overrides the global setting; a value other than Collide or UseGlobal
// excludes triggers.
bool wantTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// Moves the point into the box's local space and compares it with the half extents. For a box of
// half extent 1 centred at x = 5, a point at 5.5 becomes 0.5 and is inside, while 6 becomes 1 and
// is not, because a point on a face counts as outside. The cast requires a box shape, so another
// kind of collider would need its own test here.
bool containsPoint(const btCollisionObject* o, const btVector3& p) {
    const auto* box = static_cast<const btBoxShape*>(o->getCollisionShape());
    btVector3 local = o->getWorldTransform().invXform(p);
    btVector3 h = box->getHalfExtentsWithMargin();
    return std::fabs(local.x()) < h.x() && std::fabs(local.y()) < h.y() && std::fabs(local.z()) < h.z();
}

struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const QueryFilter& f)
        : ClosestRayResultCallback(from, to), filter(f) {}
    // Replaces Bullet's own group and mask check, so the query's layer mask decides and not the
    // collision matrix.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // A box that contains the start is left out, so a ray cast from inside it can reach what
        // lies beyond.
        return filter.accepts(o) && !containsPoint(o, m_rayFromWorld);
    }
    const QueryFilter& filter;
};

// Unlike the ray, a sweep has no start test here; BoxCast puts the shapes it already overlaps into
// the filter's skip list.
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const QueryFilter& f)
        : ClosestConvexResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    const QueryFilter& filter;
};

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject* probe, const QueryFilter& f) : probe(probe), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet can also report points that are close but still separated. Only zero or negative
        // distance, touching or overlapping, counts.
        if (cp.getDistance() > 0) return 0;
        // The probe may come as either object of the pair, so the other one is found by
        // comparison.
        const btCollisionObject* other =
            w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
        add(static_cast<const Body*>(other->getUserPointer()));
        return 0;
    }
    void add(const Body* b) {
        // One pair can produce several contact points, so each body is added once.
        if (b && b->collider && std::find(found.begin(), found.end(), b) == found.end()) found.push_back(b);
    }
    const btCollisionObject* probe;
    const QueryFilter& filter;
    std::vector<const Body*> found;
};

// Unsure means that the quick test cannot settle the pair and Bullet has to.
enum class BoxOverlap { Apart, Inside, Unsure };

// Separating-axis test of two boxes (centre, axes as basis columns, half extents): the largest gap
// along the fifteen axes, negative when the boxes overlap by that much on every axis.
btScalar boxGap(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb) {
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    btScalar R[3][3], Q[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Cosine of the angle between axis i of A and axis j of B. Q holds the absolute
            // values, used to project the half extents.
            R[i][j] = A.getColumn(i).dot(B.getColumn(j));
            Q[i][j] = std::fabs(R[i][j]);
        }
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    // The offset between the centres, expressed along A's axes.
    const btScalar t[3] = {d.dot(A.getColumn(0)), d.dot(A.getColumn(1)), d.dot(A.getColumn(2))};
    btScalar gap = -BT_LARGE_FLOAT;
    // Face axes of A: centre distance minus the reach of both boxes. For aligned boxes of half
    // extent 1 with centres 3 apart on X this gives 3 - 2 = 1 on X and -2 on the other two, so the
    // gap is 1; at 1.5 apart the largest value is -0.5, an overlap.
    for (int i = 0; i < 3; ++i)
        gap = std::max(gap, std::fabs(t[i]) - (ha[i] + hb[0] * Q[i][0] + hb[1] * Q[i][1] + hb[2] * Q[i][2]));
    // Face axes of B, with the offset turned into B's frame through R.
    for (int j = 0; j < 3; ++j)
        gap = std::max(gap, std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) -
                                (ha[0] * Q[0][j] + ha[1] * Q[1][j] + ha[2] * Q[2][j] + hb[j]));
    // The other nine axes are the cross products of one edge from each box. They catch boxes that
    // miss each other edge to edge although every face axis shows an overlap.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Edges (nearly) parallel: the face axes already cover this direction.
            const btScalar len = btSqrt(std::max(btScalar(0), btScalar(1) - R[i][j] * R[i][j]));
            // The cross product of such edges is almost zero, and dividing by its length would
            // blow up rounding errors.
            if (len < btScalar(1e-4)) continue;
            const btScalar s = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) -
                               (ha[i1] * Q[i2][j] + ha[i2] * Q[i1][j] + hb[j1] * Q[i][j2] + hb[j2] * Q[i][j1]);
            // s is scaled by the cross product's length, so dividing gives a true distance that
            // can be compared with the face axes: 0.2 at length 0.5 is a gap of 0.4.
            gap = std::max(gap, s / len);
        }
    }
    return gap;
}

// Bullet's contact test sees a box collider as its inner box rounded by the margin, which lies
// between the inner box and the full one. Well clear of the full box, or well inside the inner
// one, its answer is known without running it; only the thin band between goes to Bullet.
BoxOverlap classify(const btCollisionObject& probe, const btBoxShape& probeBox, const btCollisionObject& o) {
    // The gap test only knows boxes; other shapes are left to Bullet.
    if (o.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return BoxOverlap::Unsure;
    const auto& box = *static_cast<const btBoxShape*>(o.getCollisionShape());
    constexpr btScalar kBand = 1e-3f;
    const btVector3 h = probeBox.getHalfExtentsWithMargin();
    // Take a probe of half extent 0.5 and an aligned box of 0.5 with a margin of 0.04, so 0.46
    // inside. Centres 1.002 apart leave a gap of 0.002 and are Apart. At 0.95 the inner boxes
    // overlap by 0.01 and are Inside. At 0.98 the full boxes overlap but the inner one does not,
    // so the result is Unsure.
    if (boxGap(probe.getWorldTransform(), h, o.getWorldTransform(), box.getHalfExtentsWithMargin()) > kBand)
        return BoxOverlap::Apart;
    if (boxGap(probe.getWorldTransform(), h, o.getWorldTransform(), box.getHalfExtentsWithoutMargin()) < -kBand)
        return BoxOverlap::Inside;
    return BoxOverlap::Unsure;
}

// Only gathers objects whose bounds touch the probe's; filtering and exact tests follow in
// overlapping.
struct Candidates final : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*> objects;
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// What the world's contact test would find for the probe, with the separating-axis test first.
std::vector<const Body*> overlapping(PhysicsWorld& w, const glm::vec3& center, const glm::vec3& halfExtents,
                                     const glm::quat& orientation, const QueryFilter& filter) {
    // Negative extents are mirrored and flat ones get a minimal thickness, so (1, 0, -2) becomes
    // (1, 0.0001, 2) and remains a valid box.
    btBoxShape box(toBt(glm::max(glm::abs(halfExtents), glm::vec3(1e-4f))));
    // Without a margin the probe keeps sharp corners, and its extents with and without margin are
    // equal, as classify expects.
    box.setMargin(0.0f);
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(btTransform(toBt(orientation), toBt(center)));
    OverlapCallback cb(&probe, filter);
    btVector3 aabbMin, aabbMax;
    box.getAabb(probe.getWorldTransform(), aabbMin, aabbMax);
    static thread_local Candidates candidates;
    // The list is kept per thread to reuse its memory, so it still holds the previous query's
    // pointers and must be emptied first.
    candidates.objects.clear();
    w.dynamics().getBroadphase()->aabbTest(aabbMin, aabbMax, candidates);
    for (btCollisionObject* o : candidates.objects) {
        // The bounds test knows nothing of layers, triggers or skipped shapes, and Inside adds a
        // body directly, so the filter has to run here.
        if (!cb.needsCollision(o->getBroadphaseHandle())) continue;
        switch (classify(probe, box, *o)) {
            case BoxOverlap::Apart: break;
            case BoxOverlap::Inside: cb.add(static_cast<const Body*>(o->getUserPointer())); break;
            case BoxOverlap::Unsure: w.dynamics().contactPairTest(&probe, o, cb); break;
        }
    }
    // Sorting by serial makes the order independent of how the broadphase happens to walk its
    // tree.
    std::sort(cb.found.begin(), cb.found.end(), [](const Body* a, const Body* b) { return a->serial < b->serial; });
    // The vector is a member of cb, so it would be copied without the explicit move.
    return std::move(cb.found);
}

void fillHit(RaycastHit* hit, const btCollisionObject* o, const btVector3& point, const btVector3& normal,
             float distance) {
    // Callers that only want a yes or no pass null.
    if (!hit) return;
    // Not checked for null, because hits reach this point only through QueryFilter::accepts, which
    // demands a Body with a collider.
    auto* b = static_cast<const Body*>(o->getUserPointer());
    hit->point = toGlm(point);
    // A zero normal stays zero, as normalizing it would give NaN.
    hit->normal = glm::length(toGlm(normal)) > 0.0f ? glm::normalize(toGlm(normal)) : glm::vec3(0.0f);
    hit->distance = distance;
    hit->collider = b->collider;
    hit->rigidbody = b->rigidbody;
}

}  // namespace

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hitInfo, float maxDistance,
                      int layerMask, QueryTriggerInteraction query) {
    float len = glm::length(direction);
    auto* w = world();
    // Written as a negated comparison so that a NaN distance is rejected along with zero and
    // negative ones.
    if (!w || len <= 0.0f || !(maxDistance > 0.0f)) return false;
    w->syncForQuery();
    // An infinite maxDistance becomes a finite one, which keeps the end point finite.
    float dist = std::min(maxDistance, kMaxQueryDistance);
    btVector3 from = toBt(origin);
    // The direction's length does not matter: (0, 0, 2) with a distance of 5 ends 5 units along Z,
    // not 10.
    btVector3 to = toBt(origin + direction / len * dist);
    QueryFilter filter{layerMask, wantTriggers(query), {}};
    RayCallback cb(from, to, filter);
    w->dynamics().rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    // Bullet returns the hit as a fraction of the ray, so 0.25 of a 40 unit ray is a distance of
    // 10.
    fillHit(hitInfo, cb.m_collisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * dist);
    return true;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction query) {
    return Raycast(origin, direction, nullptr, maxDistance, layerMask, query);
}

bool Physics::BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                      RaycastHit* hitInfo, const glm::quat& orientation, float maxDistance, int layerMask,
                      QueryTriggerInteraction query) {
    float len = glm::length(direction);
    auto* w = world();
    if (!w || len <= 0.0f || !(maxDistance > 0.0f)) return false;
    w->syncForQuery();
    QueryFilter filter{layerMask, wantTriggers(query), {}};
    // Shapes already touched at the start would be hit at distance 0 and hide whatever lies ahead.
    // They are skipped, so the cast reports the first new obstacle.
    for (const Body* b : overlapping(*w, center, halfExtents, orientation, filter)) filter.skip.push_back(b->collider);
    float dist = std::min(maxDistance, kMaxQueryDistance);
    btTransform from(toBt(orientation), toBt(center));
    btTransform to(toBt(orientation), toBt(center + direction / len * dist));
    // Uses the same clamping as overlapping, so that the start test and the sweep see the same
    // box.
    btBoxShape box(toBt(glm::max(glm::abs(halfExtents), glm::vec3(1e-4f))));
    box.setMargin(0.0f);
    SweepCallback cb(from.getOrigin(), to.getOrigin(), filter);
    w->dynamics().convexSweepTest(&box, from, to, cb, 0.0f);
    if (!cb.hasHit()) return false;
    fillHit(hitInfo, cb.m_hitCollisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * dist);
    return true;
}

std::vector<Collider*> Physics::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                           const glm::quat& orientation, int layerMask,
                                           QueryTriggerInteraction query) {
    std::vector<Collider*> out;
    auto* w = world();
    if (!w) return out;
    w->syncForQuery();
    QueryFilter filter{layerMask, wantTriggers(query), {}};
    // Results come in serial order. Without a world the list is empty.
    for (const Body* b : overlapping(*w, center, halfExtents, orientation, filter)) out.push_back(b->collider);
    return out;
}

std::vector<Collider*> Physics::ContactTest(const Collider* collider, int layerMask, QueryTriggerInteraction query) {
    std::vector<Collider*> out;
    auto* w = world();
    if (!w || !collider) return out;
    w->syncForQuery();
    const btCollisionObject* self = w->objectOf(collider);
    // A collider with no object in the world touches nothing.
    if (!self) return out;
    QueryFilter filter{layerMask, wantTriggers(query), {}};
    OverlapCallback cb(self, filter);
    // Bullet's contact test takes a mutable object but only reads it.
    w->dynamics().contactTest(const_cast<btCollisionObject*>(self), cb);
    std::sort(cb.found.begin(), cb.found.end(), [](const Body* a, const Body* b) { return a->serial < b->serial; });
    const Rigidbody* own = PhysicsWorld::bodyOwner(collider);
    // Leaves out the collider itself and others on the same rigidbody. The check on own matters
    // for a collider without one: comparing null owners would also drop every other collider that
    // has no rigidbody.
    for (const Body* b : cb.found)
        if (b->collider != collider && (!own || b->rigidbody != own)) out.push_back(b->collider);
    return out;
}

void Physics::Simulate(float dt) {
    // Zero, negative and NaN steps do nothing; a positive one creates the world if needed.
    if (dt > 0.0f) ensureWorld().step(dt);
}

void Physics::SyncTransforms() {
    // Runs the same sync that the queries do before testing, and does nothing if there is no world
    // yet.
    if (auto* w = world()) w->syncForQuery();
}

}  // namespace cs
