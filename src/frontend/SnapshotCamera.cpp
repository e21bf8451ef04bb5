/*
 * Renders a normally disabled camera on request into a texture that Awake takes from the camera or
 * creates, then publishes that texture through a static pointer for other screens.
 */
#include "frontend/SnapshotCamera.h"

namespace cs {

void SnapshotCamera::Awake() {
    if (!snapCam) snapCam = GetComponent<Camera>();
    Camera* cam = snapCam.get();
    if (!cam) return;
    if (!cam->targetTexture) cam->targetTexture = RenderTexture::create(resWidth, resHeight);
    snapshot = cam->targetTexture;
    cam->setEnabled(false);
}

void SnapshotCamera::TakeSnapshot() {
    Camera* cam = snapCam.get();
    if (!cam) return;
    cam->setEnabled(true);
    if (cam->enabled()) {
        cam->Render();
        active = cam->targetTexture;
    }
    cam->setEnabled(false);
}

}  // namespace cs
