/*
 * Runs the small 3D scenes shown as pictures on pack tiles. A builder sets up an inactive stage
 * with its models, camera and texture, and PackPreview on the tile's image then switches that
 * stage on and off, fits the texture to the image and spreads out the rendering. Turntable and
 * CircleDriver supply the motion from game time. Stages live in one world under a shared light, so
 * callers must give origins far enough apart that no camera, with its 40-unit reach, sees a
 * neighbour.
 */
#include "frontend/PackPreview.h"

#include <algorithm>
#include <cmath>

#include "engine/Particles.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "frontend/VehicleLooks.h"

namespace cs {

void PackPreview::OnEnable() {
    if (stage) stage->SetActive(true);
}

// Deactivating the root stops the whole stage at once: camera, motion and trail.
void PackPreview::OnDisable() {
    if (stage) stage->SetActive(false);
}

// Does nothing until a camera is set and an Image sits on the same object.
void PackPreview::LateUpdate() {
    Camera* cam = camera.get();
    auto* picture = GetComponent<Image>();
    if (!cam || !picture) return;
    const Rect r = GetComponent<RectTransform>()->screenRect();
    // Each side is clamped separately, and both limits, 32 by 18 and 1024 by 576, are 16:9. An
    // image with no area yet still gets a valid 32 by 18 texture.
    const int w = std::clamp(static_cast<int>(std::lround(r.width)), 32, 1024);
    const int h = std::clamp(static_cast<int>(std::lround(r.height)), 18, 576);
    // A new texture is made only when the rounded size changes, not every frame. Camera and image
    // must be switched together, or the tile would keep showing the old picture.
    if (!cam->targetTexture || cam->targetTexture->width() != w || cam->targetTexture->height() != h) {
        cam->targetTexture = RenderTexture::create(w, h);
        picture->texture = cam->targetTexture;
    }
    // The first frame on screen always renders, so a tab never opens on an empty picture.
    const bool fresh = cam->targetTexture->renderCount() == 0;
    // Phase 0 renders on even frames and phase 1 on odd ones, so mixing phases among tiles shares
    // out the cost. A texture just replaced after a resize also counts as fresh and is drawn
    // without waiting its turn.
    const bool render = (Time::frameCount + phase) % 2 == 0 || fresh;
    if (cam->enabled() != render) cam->setEnabled(render);
}

void Turntable::Update() {
    glm::vec3 e = transform()->localEulerAngles();
    // Wrapping at 360 keeps the angle small, so float precision holds however long the stage runs.
    // At 28 degrees a second a turn takes about 13 seconds.
    e.y = std::fmod(e.y + degreesPerSecond * Time::deltaTime, 360.0f);
    transform()->setLocalEulerAngles(e);
}

void CircleDriver::Update() {
    angle = std::fmod(angle + degreesPerSecond * Time::deltaTime, 360.0f);
    pose();
}

// Depends only on angle and radius, so a builder can place the car before the first Update. At
// angle 0 it stands at x 2.2 with yaw 0, facing +z; at 90 it stands at z 2.2 with yaw -90, facing
// -x. Models must therefore point along +z when unturned.
void CircleDriver::pose() {
    const float a = glm::radians(angle);
    transform()->localPosition = {radius * std::cos(a), 0.0f, radius * std::sin(a)};
    // Counter-clockwise seen from above: the heading is the circle's tangent.
    const glm::vec3 heading{-std::sin(a), 0.0f, std::cos(a)};
    transform()->setLocalEulerAngles({0.0f, glm::degrees(std::atan2(heading.x, heading.z)), 0.0f});
}

namespace {

GameObject* meshObject(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, Color color,
                       glm::vec3 pos) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->localPosition = pos;
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = std::move(mesh);
    mr->material.color = color;
    mr->castShadows = false;
    return go;
}

// Eye and target are given relative to the stage, and origin is added to both, so it must equal
// the position of root.
Camera* stageCamera(Transform* root, glm::vec3 origin, glm::vec3 eye, glm::vec3 target, float fov,
                    Color backdrop, std::shared_ptr<RenderTexture> picture) {
    GameObject* go = GameObject::Create("PreviewCamera", root);
    go->transform()->setPosition(origin + eye);
    go->transform()->LookAt(origin + target);
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = fov;
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 40.0f;  // far enough for the stage, short of every other stage
    cam->backgroundColor = backdrop;
    cam->depth = -10.0f;
    cam->targetTexture = std::move(picture);
    cam->readBackPixels = false;
    return cam;
}

// Seen from the car's own cells; the board's templates carry the same indices.
VehicleTemplate previewCar() {
    VehicleTemplate t;
    t.index = 0;
    t.name = "hatchback";
    t.kind = "car";
    t.cells = 2;
    return t;
}

VehicleTemplate previewVan() {
    VehicleTemplate t;
    t.index = 1;  // the second colour of the pack, so the pair shows the family
    t.name = "minivan";
    t.kind = "van";
    t.cells = 2;
    return t;
}

}  // namespace

void ensurePreviewLight() {
    // The name is the guard: repeated calls find the first light and return, where a second one
    // would brighten every stage.
    if (GameObject::Find("StorePreviewLight")) return;
    GameObject* sun = GameObject::Create("StorePreviewLight");
    sun->transform()->setEulerAngles({50.0f, -35.0f, 0.0f});
    auto* light = sun->AddComponent<Light>();
    // Shadows follow the main camera's view; previews are many small views, so none at all.
    light->shadows = false;
    light->intensity = 1.05f;
}

PreviewStage buildVehiclePackStage(int pack, glm::vec3 origin, Color backdrop) {
    PreviewStage s;
    s.picture = RenderTexture::create(kPreviewWidth, kPreviewHeight);
    s.root = GameObject::Create("VehiclePackStage" + std::to_string(pack));
    s.root->transform()->setPosition(origin);
    Transform* root = s.root->transform();
    meshObject("Floor", root, Mesh::cylinder(3.6f, 0.16f, 48), lerp(backdrop, Color::white(), 0.55f),
               {0.0f, -0.16f, 0.0f});
    meshObject("FloorRim", root, Mesh::cylinder(3.75f, 0.1f, 48), lerp(backdrop, Color::black(), 0.25f),
               {0.0f, -0.2f, 0.0f});
    GameObject* table = GameObject::Create("Turntable", root);
    table->AddComponent<Turntable>();
    // Each pack starts 20 degrees further round, pack 2 at 75, so neighbouring tiles do not turn
    // in step.
    table->transform()->setLocalEulerAngles({0.0f, 35.0f + 20.0f * static_cast<float>(pack), 0.0f});
    GameObject* car = GameObject::Create("Car", table->transform());
    // Car and van sit at mirrored offsets, which keeps the turning axis midway between them.
    car->transform()->localPosition = {-1.05f, 0.0f, 0.3f};
    buildVehicleLook(car->transform(), previewCar(), pack);
    GameObject* van = GameObject::Create("Van", table->transform());
    van->transform()->localPosition = {1.05f, 0.0f, -0.3f};
    buildVehicleLook(van->transform(), previewVan(), pack);
    // The camera shares this texture with s.picture. Once PackPreview resizes, the camera holds a
    // new one and s.picture still refers to the first.
    s.camera =
        stageCamera(root, origin, {0.0f, 4.0f, -7.0f}, {0.0f, 0.35f, 0.0f}, 30.0f, backdrop, s.picture);
    s.root->SetActive(false);
    return s;
}

PreviewStage buildTrailPackStage(int pack, glm::vec3 origin, Color backdrop) {
    PreviewStage s;
    s.picture = RenderTexture::create(kPreviewWidth, kPreviewHeight);
    s.root = GameObject::Create("TrailPackStage" + std::to_string(pack));
    s.root->transform()->setPosition(origin);
    Transform* root = s.root->transform();
    meshObject("Road", root, Mesh::cylinder(3.3f, 0.12f, 48), Color::rgb255(0x4A, 0x52, 0x5E),
               {0.0f, -0.12f, 0.0f});
    // With the road reaching 3.3 and the island 1.2, the driver's radius of 2.2 runs close to the
    // middle of the lane.
    meshObject("Island", root, Mesh::cylinder(1.2f, 0.2f, 40), Color::rgb255(0x7C, 0xCF, 0x6E),
               {0.0f, -0.06f, 0.0f});
    GameObject* car = GameObject::Create("Car", root);
    auto* driver = car->AddComponent<CircleDriver>();
    driver->angle = 60.0f * static_cast<float>(pack);
    // Posed now, so the car is already on its circle, nose forward, before the trail is attached.
    driver->pose();
    // The skin is fixed at 0, so tiles differ only in their trail.
    buildVehicleLook(car->transform(), previewCar(), 0);
    GameObject* trail = buildTrailLook(car->transform(), pack, 2);
    if (auto* ps = trail->GetComponent<ParticleSystem>()) {
        ps->lifetime = {1.1f, 1.5f};  // long enough to draw most of the ring
        ps->maxParticles = 120;
        // Plain smoke is faint at a preview's size; a fuller puff reads as the same smoke.
        if (pack == 0) ps->startSize = {0.45f, 0.7f};
        // Adding 1 gives each pack its own repeatable seed and keeps pack 0 off a seed of zero.
        ps->setSeed(static_cast<uint64_t>(pack) + 1);
    }
    s.camera =
        stageCamera(root, origin, {0.0f, 7.6f, -6.4f}, {0.0f, -0.2f, 0.45f}, 44.0f, backdrop, s.picture);
    s.root->SetActive(false);
    return s;
}

}  // namespace cs
