#include "lot/LotTraffic.h"

#include <algorithm>
#include <cmath>

#include "lot/LotTypes.h"

namespace cs {

GroundBox carBox(const glm::vec3& position, float yawDegrees, float margin) {
    return {{position.x, position.z}, yawDegrees, {kCarWidth / 2 + margin, kCarLength / 2 + margin}};
}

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

void OverlapProbe::sample(const std::vector<Body>& bodies, double t) {
    for (auto& [pair, now] : touching_) now = false;
    for (size_t i = 0; i < bodies.size(); ++i)
        for (size_t j = i + 1; j < bodies.size(); ++j) {
            const float o = overlapDepth(bodies[i].box, bodies[j].box);
            if (o <= 0.0f) continue;
            auto key = std::minmax(bodies[i].key, bodies[j].key);
            auto [it, fresh] = touching_.try_emplace({key.first, key.second}, true);
            if (fresh) ++episodes_;
            it->second = true;
            if (o > deepest_) deepest_ = o, deepestAt_ = t;
        }
    std::erase_if(touching_, [](const auto& e) { return !e.second; });
}

}  // namespace cs
