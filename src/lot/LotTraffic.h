// The cars' bodies on the lot floor as oriented boxes: their overlap depth, the lane claims of cars
// backing out of a bay, and the overlap probe of the autoplay report. LotNavigation applies these
// rules to every move, whoever makes it (the crowd or a scripted drive), so two bodies never meet.
#pragma once
#include <glm/glm.hpp>
#include <map>
#include <utility>
#include <vector>

namespace cs {

// A rectangle on the ground: centre (x, z), heading in degrees about +Y (0 faces +Z), half extents
// (across, along).
struct GroundBox {
    glm::vec2 centre{0.0f};
    float yaw = 0.0f;
    glm::vec2 half{0.0f};
};

// A car body at a pose, grown by margin on every side.
GroundBox carBox(const glm::vec3& position, float yawDegrees, float margin = 0.0f);
// How far the two boxes reach into each other along the axis that separates them best; 0 when apart.
float overlapDepth(const GroundBox& a, const GroundBox& b);

// Overlap episodes between pairs of bodies: an episode starts on the first frame two bodies overlap
// and ends when they are apart again.
class OverlapProbe {
  public:
    struct Body {
        const void* key;
        GroundBox box;
    };
    void sample(const std::vector<Body>& bodies, double t);
    int episodes() const { return episodes_; }
    float deepest() const { return deepest_; }
    double deepestAt() const { return deepestAt_; }
    void reset() { *this = OverlapProbe{}; }

  private:
    std::map<std::pair<const void*, const void*>, bool> touching_;
    int episodes_ = 0;
    float deepest_ = 0.0f;
    double deepestAt_ = 0.0;
};

}  // namespace cs
