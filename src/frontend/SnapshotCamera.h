// Renders a secondary camera once, on request, into its own texture (the crash picture). The
// camera stays disabled otherwise, so it costs nothing between snapshots.
#pragma once
#include <memory>

#include "engine/Render.h"

namespace cs {

class SnapshotCamera : public Component {
  public:
    Ref<Camera> snapCam;
    int resWidth = 256;
    int resHeight = 256;
    std::shared_ptr<RenderTexture> snapshot;
    // The texture of the latest snapshot, for whatever shows it (a panel's Image::texture).
    static inline std::shared_ptr<RenderTexture> active;

    void Awake() override;
    void TakeSnapshot();
};

}  // namespace cs
