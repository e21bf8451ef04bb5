/*
 * Holds car bodies apart by testing oriented rectangles on the ground. carBox turns a pose into a
 * rectangle and overlapDepth measures how far two of them reach into each other. bodies() caches
 * the cars and their widened boxes for the frame, poseFree tests a proposed pose against that
 * cache and the lane claims, and moveBody writes a pose that passes and keeps the cache in step,
 * so cars tested later in the frame meet the new pose. LateUpdate gives the resulting poses to the
 * overlap probe.
 */
#include "lot/LotTraffic.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "lot/LotNavigation.h"
#include "lot/LotTypes.h"

namespace cs {

// World z becomes the second ground coordinate, so half.x runs across the car and half.y along it.
// The margin goes on every side: 0.05 makes the box 0.1 longer and wider.
GroundBox carBox(const glm::vec3& position, float yawDegrees, float margin) {
    return {{position.x, position.z}, yawDegrees, {kCarWidth / 2 + margin, kCarLength / 2 + margin}};
}

// Separating-axis test: the result is the smallest overlap along the side directions of both
// boxes, and one axis without overlap settles it as 0. Two unturned boxes with halves {1, 2} and
// centres 1.5 apart in x overlap by 0.5 in x and 4 in z, so the depth is 0.5. Boxes that just
// touch give 0.
float overlapDepth(const GroundBox& a, const GroundBox& b) {
    const glm::vec2 d = b.centre - a.centre;
    // Far apart (most pairs on a lot): out before any trigonometry. half.x + half.y bounds the
    // distance from a box's centre to its corners.
    const float reach = a.half.x + a.half.y + b.half.x + b.half.y;
    if (glm::dot(d, d) >= reach * reach) return 0.0f;
    auto axes = [](const GroundBox& g) {
        const float r = glm::radians(g.yaw);
        // Forward is (sin, cos) in (x, z); across is forward turned a quarter.
        const glm::vec2 fwd{std::sin(r), std::cos(r)};
        return std::pair<glm::vec2, glm::vec2>{{fwd.y, -fwd.x}, fwd};
    };
    const auto [ax, az] = axes(a);
    const auto [bx, bz] = axes(b);
    float depth = reach;
    for (const glm::vec2& n : {ax, az, bx, bz}) {
        const float ra = a.half.x * std::abs(glm::dot(ax, n)) + a.half.y * std::abs(glm::dot(az, n));
        const float rb = b.half.x * std::abs(glm::dot(bx, n)) + b.half.y * std::abs(glm::dot(bz, n));
        const float o = ra + rb - std::abs(glm::dot(d, n));
        if (o <= 0.0f) return 0.0f;
        depth = std::min(depth, o);
    }
    return depth;
}

// An episode is an unbroken run of samples in which a pair overlaps. A pair not seen touching in
// this sample is dropped at the end, so its next contact counts as a new episode.
void OverlapProbe::sample(const std::vector<Body>& bodies, double t) {
    for (auto& [pair, now] : touching_) now = false;
    for (size_t i = 0; i < bodies.size(); ++i)
        for (size_t j = i + 1; j < bodies.size(); ++j) {
            const float o = overlapDepth(bodies[i].box, bodies[j].box);
            if (o <= 0.0f) continue;
            // Ordered keys give a pair the same entry whichever body comes first in the list.
            auto key = std::minmax(bodies[i].key, bodies[j].key);
            auto [it, fresh] = touching_.try_emplace({key.first, key.second}, true);
            if (fresh) ++episodes_;
            it->second = true;
            if (o > deepest_) deepest_ = o, deepestAt_ = t;
        }
    std::erase_if(touching_, [](const auto& e) { return !e.second; });
}

// ---- the traffic rule of LotNavigation ----

void LotNavigation::LateUpdate() {
    std::vector<OverlapProbe::Body> list;
    // These boxes carry no margin, so cars merely closer than kGap are not counted as overlapping.
    for (NavAgent* a : bodies())
        if (a->onLot()) list.push_back({a, carBox(a->transform()->position(), a->yaw())});
    probe().sample(list, Time::time);
}

OverlapProbe& LotNavigation::probe() {
    static OverlapProbe p;
    return p;
}

const std::vector<NavAgent*>& LotNavigation::bodies() const {
    if (bodiesFrame_ == Time::frameCount) return bodies_;
    bodiesFrame_ = Time::frameCount;
    bodies_.clear();
    boxes_.clear();
    auto& all = NavAgent::all();
    std::erase_if(all, [](const Ref<NavAgent>& r) { return !r; });
    for (const Ref<NavAgent>& r : all) {
        NavAgent* a = r.get();
        // Reset before the skip below, so a car left out of the list keeps no index into it.
        a->bodyIndex_ = -1;
        if (!a->gameObject()->activeInHierarchy() || !a->onLot()) continue;
        a->bodyIndex_ = static_cast<int>(bodies_.size());
        bodies_.push_back(a);
        boxes_.push_back(carBox(a->transform()->position(), a->yaw(), kGap / 2));
    }
    return bodies_;
}

bool LotNavigation::poseFree(const NavAgent* self, const glm::vec3& pos, float yaw, NavAgent** blocker) const {
    if (blocker) *blocker = nullptr;
    const float m = kGap / 2;
    const std::vector<NavAgent*>& list = bodies();
    const int me = self->bodyIndex_;
    // The index is trusted only if that slot really holds this car; otherwise its present box is
    // worked out from the transform.
    const bool listed = me >= 0 && me < static_cast<int>(list.size()) && list[static_cast<size_t>(me)] == self;
    const GroundBox now = listed ? boxes_[static_cast<size_t>(me)] : carBox(self->transform()->position(), self->yaw(), m);
    const GroundBox next = carBox(pos, yaw, m);
    // Strict: any slack here would let a body creep in a little further every frame.
    auto worse = [&](const GroundBox& other) {
        const float after = overlapDepth(next, other);
        // A car already overlapping can still back out: going from 0.3 deep to 0.2 passes, while
        // 0.3 to 0.4 or 0 to 0.1 is held.
        return after > 0.0f && after > overlapDepth(now, other);
    };
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] != self && worse(boxes_[i])) {
            if (blocker) *blocker = list[i];
            return false;
        }
    for (const Claim& c : claims_)
        if (c.owner != self && worse(c.region)) return false;
    return true;
}

bool LotNavigation::moveBody(NavAgent* self, const glm::vec3& pos, float yaw) {
    // Read before the pose is written, because the move itself can bring the car onto the lot.
    const bool wasOff = !self->onLot();
    if (poseFree(self, pos, yaw)) {
        self->transform()->setPosition(pos);
        self->transform()->setEulerAngles({0.0f, yaw, 0.0f});
        if (wasOff) {
            // The newcomer has no cached box yet, so the next bodies() call must rebuild the list
            // even within this frame.
            bodiesFrame_ = -1;
        } else if (const int i = self->bodyIndex_;
                   i >= 0 && i < static_cast<int>(bodies_.size()) && bodies_[static_cast<size_t>(i)] == self) {
            boxes_[static_cast<size_t>(i)] = carBox(pos, yaw, kGap / 2);
        }
        // The crowd keeps its own position for the agent; without this copy its next step would go
        // on from the old place.
        if (crowd_ && self->index_ >= 0)
            if (dtCrowdAgent* ag = crowd_->getEditableAgent(self->index_)) dtVcopy(ag->npos, &pos.x);
        return true;
    }
    return false;
}

bool LotNavigation::claimLane(const NavAgent* owner, const GroundBox& region) {
    // An owner that already holds a claim keeps its old region, whatever region is passed now;
    // another one needs releaseLane first.
    if (holdsLane(owner)) return true;
    const std::vector<NavAgent*>& list = bodies();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] != owner && overlapDepth(boxes_[i], region) > 0.0f) return false;
    for (const Claim& c : claims_)
        if (overlapDepth(c.region, region) > 0.0f) return false;
    claims_.push_back({owner, region});
    return true;
}

void LotNavigation::releaseLane(const NavAgent* owner) {
    std::erase_if(claims_, [owner](const Claim& c) { return c.owner == owner; });
}

bool LotNavigation::holdsLane(const NavAgent* owner) const {
    return std::any_of(claims_.begin(), claims_.end(), [owner](const Claim& c) { return c.owner == owner; });
}

}  // namespace cs
