// Camera maths without a GPU: screen points to rays and back, the board's screen orientation, and
// which camera counts as the main one.
#include <gtest/gtest.h>

#include "engine/Render.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Checks camera projection, the choice of the main camera and the mesh builders with numbers
// alone, without opening a window. The fixture loads an empty scene before each test, and the
// camera tests then fill it through one helper that sets pose and tag. Projection is tested by
// sending a screen point out along a ray and back, or by projecting world points whose pixel is
// known in advance. The main-camera test changes tags and enabled states step by step, so its
// checks depend on their order.
class CameraTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::Register("Cam", [](Scene&) {});
        SceneManager::LoadSceneNow("Cam");
    }
    // The default tag makes the new camera a candidate for Camera::main(); tests that need one
    // outside that choice pass "Untagged".
    static Camera* camera(glm::vec3 pos, glm::vec3 euler, const std::string& tag = "MainCamera") {
        GameObject* go = GameObject::Create("Camera");
        go->tag = tag;
        go->transform()->setLocalPosition(pos);
        go->transform()->setLocalEulerAngles(euler);
        return go->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, ScreenPointToRayAndWorldToScreenPointAreInverse) {
    struct Case {
        const char* name;
        glm::vec3 pos, euler;
        bool ortho;
        float fov;
    } cases[] = {
        {"top-down board camera", {0, 30, 0}, {90, 0, 0}, false, 40},
        {"tilted and turned", {3, 12, -9}, {55, 20, 0}, false, 60},
        {"rolled, wide", {-2, 5, 4}, {30, 200, 15}, false, 90},
        {"orthographic", {0, 20, -5}, {70, 0, 0}, true, 60},
    };
    const glm::vec2 points[] = {{0, 0}, {270, 480}, {539, 959}, {100, 800}, {500, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* cam = camera(c.pos, c.euler);
        cam->orthographic = c.ortho;
        cam->orthographicSize = 8;
        cam->fieldOfView = c.fov;
        for (glm::vec2 p : points) {
            Ray ray = cam->ScreenPointToRay(p);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-4f);
            // Every point on the ray must project back to the pixel it came from, so near and far
            // distances are both tried.
            for (float d : {1.0f, 7.5f, 40.0f}) {
                glm::vec3 back = cam->WorldToScreenPoint(ray.GetPoint(d));
                EXPECT_NEAR(back.x, p.x, 0.05f);
                EXPECT_NEAR(back.y, p.y, 0.05f);
                EXPECT_GT(back.z, 0.0f);
                // back keeps its depth in z, which is what lets the pixel be turned into the same
                // world point again. The allowed error grows with distance: 0.002 at d = 1, 0.041
                // at d = 40.
                glm::vec3 world = cam->ScreenToWorldPoint(back);
                EXPECT_LT(glm::length(world - ray.GetPoint(d)), 1e-3f * (1 + d));
            }
        }
        // Each case removes its camera and runs a frame before the next is made, so cameras do not
        // pile up in the scene.
        cam->gameObject()->Destroy();
        Engine::frame(kDt);
    }
}

TEST_F(CameraTest, TopDownCameraShowsPlusXRightAndPlusZUp) {
    // Looking straight down, the top of the screen is +Z (the level records' forward).
    Camera* cam = camera({0, 30, 0}, {90, 0, 0});
    glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, Screen::width / 2.0f, 0.01f);
    EXPECT_NEAR(centre.y, Screen::height / 2.0f, 0.01f);
    // The 10 pixel margin makes this a test of direction, which rounding alone cannot pass.
    EXPECT_GT(cam->WorldToScreenPoint({3, 0, 0}).x, centre.x + 10);
    EXPECT_GT(cam->WorldToScreenPoint({0, 0, 3}).y, centre.y + 10);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, 0}).z - 30.0f, 1e-3f);
    // The ray through the centre hits the ground right below the camera.
    Ray r = cam->ScreenPointToRay({Screen::width / 2.0f, Screen::height / 2.0f});
    // Solves origin.y + t * direction.y = 0 for the ground plane. From a height of 30 with
    // direction.y at -1, t is 30.
    float t = -r.origin.y / r.direction.y;
    EXPECT_LT(glm::length(r.GetPoint(t)), 1e-3f);
}

TEST_F(CameraTest, PointBehindTheCameraHasNegativeDepth) {
    Camera* cam = camera({0, 0, 0}, {0, 0, 0});
    // With no rotation the camera looks along +Z, so z = -5 lies behind it.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f);
}

TEST_F(CameraTest, RenderTextureCameraUsesTheTextureSize) {
    Camera* cam = camera({0, 10, 0}, {90, 0, 0}, "Untagged");
    // 256 / 128 gives the aspect of 2; the portrait screen would give a value below 1.
    cam->targetTexture = RenderTexture::create(256, 128);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 0}).x, 128.0f, 1e-3f);
    // Headless a render still counts, so a snapshot request is observable.
    cam->Render();
    EXPECT_EQ(cam->targetTexture->renderCount(), 1);
}

TEST_F(CameraTest, MainIsTheEnabledTaggedCameraElseTheFirstEnabled) {
    Camera* first = camera({0, 0, 0}, {0, 0, 0}, "Untagged");
    Camera* tagged = camera({0, 0, 0}, {0, 0, 0});
    // The untagged camera was created first, so creation order alone would pick the wrong one
    // here.
    EXPECT_EQ(Camera::main(), tagged);
    tagged->setEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    // The component is still enabled; switching off its object must rule it out as well.
    first->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, MeshBuildersAreCachedClosedAndBounded) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh, again;
        // Full extents, not radii: a cylinder of radius 0.5 is 1 across, and the capsule's 1.8
        // height includes its round ends.
        glm::vec3 size;
    } cases[] = {
        {"rounded box",
         Mesh::roundedBox({1.5f, 0.8f, 3.5f}, 0.2f),
         Mesh::roundedBox({1.5f, 0.8f, 3.5f}, 0.2f),
         {1.5f, 0.8f, 3.5f}},
        {"box", Mesh::box({2, 1, 2}), Mesh::box({2, 1, 2}), {2, 1, 2}},
        {"cylinder", Mesh::cylinder(0.5f, 2.0f), Mesh::cylinder(0.5f, 2.0f), {1, 2, 1}},
        {"cone", Mesh::cone(0.5f, 1.0f), Mesh::cone(0.5f, 1.0f), {1, 1, 1}},
        {"capsule", Mesh::capsule(0.3f, 1.8f), Mesh::capsule(0.3f, 1.8f), {0.6f, 1.8f, 0.6f}},
        {"sphere", Mesh::sphere(1.0f), Mesh::sphere(1.0f), {2, 2, 2}},
        {"plane", Mesh::plane({12, 16}), Mesh::plane({12, 16}), {12, 0, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares pointers, not contents: asking twice with equal arguments must return the same
        // mesh object.
        EXPECT_EQ(c.mesh, c.again);
        ASSERT_GT(c.mesh->triangleCount(), 0);
        EXPECT_EQ(c.mesh->normals.size(), c.mesh->positions.size());
        // An index past the last position would make a triangle read outside the vertex data.
        for (uint32_t i : c.mesh->indices) ASSERT_LT(i, c.mesh->positions.size());
        glm::vec3 extent = c.mesh->boundsMax() - c.mesh->boundsMin();
        EXPECT_NEAR(extent.x, c.size.x, 0.02f);
        EXPECT_NEAR(extent.y, c.size.y, 0.02f);
        EXPECT_NEAR(extent.z, c.size.z, 0.02f);
        for (const glm::vec3& n : c.mesh->normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
    }
    // The corner radius must count in the cache lookup, or two boxes of equal size would share one
    // shape.
    EXPECT_NE(Mesh::roundedBox({1, 1, 1}, 0.1f), Mesh::roundedBox({1, 1, 1}, 0.2f));
}

}  // namespace
}  // namespace cs
