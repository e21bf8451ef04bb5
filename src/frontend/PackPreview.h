// Live 3D previews for the store's pack tiles. Each preview is a small stage far from everything
// else, with its own camera rendering into a texture that the tile shows. A stage runs only while
// its tile is on screen, so a closed store (or another tab) costs no rendering at all.
#pragma once
#include <memory>

#include "engine/Render.h"

namespace cs {

// On the tile's picture: switches its stage on and off with it, renders it at the picture's own
// size on screen, and on every other frame only (a tab holds six; each turns slowly enough).
class PackPreview : public Component {
  public:
    Ref<GameObject> stage;
    Ref<Camera> camera;
    int phase = 0;  // which of two frames this preview renders on
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
};

// Turns its object about the vertical axis: the showroom platform of the vehicle packs.
class Turntable : public Component {
  public:
    float degreesPerSecond = 28.0f;
    void Update() override;
};

// Drives its object round a circle about its parent's origin, nose along the way, so the trail
// it lays draws a ring.
class CircleDriver : public Component {
  public:
    float radius = 2.2f;
    float degreesPerSecond = 70.0f;
    float angle = 0.0f;
    void Update() override;
    void pose();
};

struct PreviewStage {
    GameObject* root = nullptr;  // inactive until its tile shows
    Camera* camera = nullptr;
    std::shared_ptr<RenderTexture> picture;
};

inline constexpr int kPreviewWidth = 384;
inline constexpr int kPreviewHeight = 216;

// A car and a van in vehicle skin `pack` on a turning platform.
PreviewStage buildVehiclePackStage(int pack, glm::vec3 origin, Color backdrop);
// A car laying trail `pack` as it circles.
PreviewStage buildTrailPackStage(int pack, glm::vec3 origin, Color backdrop);
// The one light the menu's stages share; created once per menu scene.
void ensurePreviewLight();

}  // namespace cs
