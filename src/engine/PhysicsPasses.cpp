// The two per-step passes of Bullet's world that touch every body: the broadphase boxes and the
// kinematic velocities. A board is mostly parked vehicles and scenery, so most bodies hand Bullet
// the same numbers step after step; these passes notice that and skip the work, while leaving the
// broadphase's stage lists, the boxes and every velocity exactly as the stock passes would (the
// order Bullet finds pairs in depends on those lists, and the game's timing on that order).
#include <cstring>

#include "engine/PhysicsWorld.h"

namespace cs::physics_detail {

namespace {

bool same(const btTransform& a, const btTransform& b) { return std::memcmp(&a, &b, sizeof(btTransform)) == 0; }
bool same(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, sizeof(btVector3)) == 0; }

Body* bodyOf(btCollisionObject* o) { return static_cast<Body*>(o->getUserPointer()); }

// Bullet's stage lists (doubly linked, newest first), as its broadphase keeps them.
void unlink(btDbvtProxy* p, btDbvtProxy*& list) {
    if (p->links[0])
        p->links[0]->links[1] = p->links[1];
    else
        list = p->links[1];
    if (p->links[1]) p->links[1]->links[0] = p->links[0];
}

void pushFront(btDbvtProxy* p, btDbvtProxy*& list) {
    p->links[0] = nullptr;
    p->links[1] = list;
    if (list) list->links[0] = p;
    list = p;
}

}  // namespace

void DynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        if (Body* b = bodyOf(o))
            updateAabb(o, *b);
        else
            updateSingleAabb(o);
    }
}

// btCollisionWorld::updateSingleAabb with the box remembered, and the broadphase's own update
// done in place when the new box still fits the node it has (the case that finds no new pairs).
void DynamicsWorld::updateAabb(btCollisionObject* o, Body& b) {
    const btCollisionShape* shape = o->getCollisionShape();
    const bool continuous = getDispatchInfo().m_useContinuous && o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
                            !o->isStaticOrKinematicObject();
    Body::AabbCache& c = b.aabb;
    if (!c.valid || c.shape != shape || c.continuous != continuous || c.threshold != gContactBreakingThreshold ||
        !same(c.pose, o->getWorldTransform()) || (continuous && !same(c.interpolated, o->getInterpolationWorldTransform()))) {
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        shape->getAabb(o->getWorldTransform(), c.min, c.max);
        c.min -= threshold;
        c.max += threshold;
        if (continuous) {
            btVector3 min2, max2;
            shape->getAabb(o->getInterpolationWorldTransform(), min2, max2);
            min2 -= threshold;
            max2 += threshold;
            c.min.setMin(min2);
            c.max.setMax(max2);
        }
        c.pose = o->getWorldTransform();
        if (continuous) c.interpolated = o->getInterpolationWorldTransform();
        c.shape = shape;
        c.continuous = continuous;
        c.threshold = gContactBreakingThreshold;
        c.ordered = c.min.x() <= c.max.x() && c.min.y() <= c.max.y() && c.min.z() <= c.max.z();
        c.moderate = (c.max - c.min).length2() < btScalar(1e12);
        c.valid = true;
    }
    if (!o->isStaticObject() && !c.moderate) {
        updateSingleAabb(o);  // Bullet's own warning and deactivation for a runaway body
        return;
    }
    auto* bp = static_cast<btDbvtBroadphase*>(getBroadphase());
    auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
    if (proxy->stage == btDbvtBroadphase::STAGECOUNT) {
        bp->setAabb(proxy, c.min, c.max, m_dispatcher1);
        return;
    }
    // The broadphase node always contains the box last stored in the proxy, so the same box again
    // needs no containment test.
    if (!c.ordered || !same(c.min, proxy->m_aabbMin) || !same(c.max, proxy->m_aabbMax)) {
        const btDbvtVolume box = btDbvtVolume::FromMM(c.min, c.max);
        if (!Intersect(proxy->leaf->volume, box) || !proxy->leaf->volume.Contain(box)) {
            bp->setAabb(proxy, c.min, c.max, m_dispatcher1);
            return;
        }
        proxy->m_aabbMin = c.min;
        proxy->m_aabbMax = c.max;
    }
    // What setAabb does for a box its node still contains: no tree change, no pair search.
    ++bp->m_updates_call;
    unlink(proxy, bp->m_stageRoots[proxy->stage]);
    proxy->stage = bp->m_stageCurrent;
    pushFront(proxy, bp->m_stageRoots[bp->m_stageCurrent]);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* rb = btRigidBody::upcast(m_collisionObjects[i]);
        if (!rb || rb->getActivationState() == ISLAND_SLEEPING || !rb->isKinematicObject()) continue;
        Body* b = bodyOf(rb);
        if (!b || rb->getMotionState() != &b->motion) {
            rb->saveKinematicState(timeStep);
            continue;
        }
        // Bullet reads the target pose, derives the velocities from the last pose to it and makes
        // it the last pose. Standing where it stood when last sampled standing still, with the
        // velocities that sampling left, the body would get the very same numbers again.
        const btTransform& target = b->motion.pose;
        const bool still = same(target, rb->getInterpolationWorldTransform());
        Body::RestSample& r = b->rest;
        if (still && r.valid && r.dt == timeStep && same(r.pose, target) && same(rb->getWorldTransform(), target) &&
            same(rb->getLinearVelocity(), r.linear) && same(rb->getAngularVelocity(), r.angular) &&
            same(rb->getInterpolationLinearVelocity(), r.linear) &&
            same(rb->getInterpolationAngularVelocity(), r.angular))
            continue;
        r.pose = target;  // before the call: the target is read, not changed, by it
        rb->saveKinematicState(timeStep);
        r.valid = still && timeStep != btScalar(0);
        r.dt = timeStep;
        r.linear = rb->getLinearVelocity();
        r.angular = rb->getAngularVelocity();
    }
}

}  // namespace cs::physics_detail
