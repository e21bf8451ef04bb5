// The renderer's frame-budget behaviour through the real GL backend (offscreen driver): the shadow
// map is drawn again only when a caster moves, and a lowered render scale shrinks the 3D picture
// while the frame, and the UI on it, stay at full size. Skipped where no GL context can be made.
#include <gtest/gtest.h>

#ifdef CURBSIDE_HAS_BACKENDS
#include <stb/stb_image.h>

#include <array>
#include <cstdlib>

#include "engine/Quality.h"
#include "engine/Render.h"
#include "engine/UI.h"
#include "engine/backends/WindowBackend.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

class RenderBudgetTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        QualitySettings::SetQualityLevel(1);
        QualitySettings::setRenderScale(1.0f);
        WindowOptions o;
        o.width = 200;
        o.height = 320;
        o.vsync = false;
        std::string err;
        window = createWindowBackend(o, &err);
        if (!window) GTEST_SKIP() << "no GL context: " << err;
        SceneManager::Register("Budget", [](Scene&) {
            GameObject* cam = GameObject::Create("Main Camera");
            cam->tag = "MainCamera";
            cam->transform()->setLocalPosition({0, 14, -8});
            cam->transform()->setLocalEulerAngles({60, 0, 0});
            cam->AddComponent<Camera>();
            GameObject* sun = GameObject::Create("Sun");
            sun->transform()->setLocalEulerAngles({50, -30, 0});
            sun->AddComponent<Light>();
            auto* ground = GameObject::Create("Ground")->AddComponent<MeshRenderer>();
            ground->mesh = Mesh::plane({14, 14});
            auto* car = GameObject::Create("Car")->AddComponent<MeshRenderer>();
            car->transform()->setLocalPosition({0, 0.5f, 0});
            car->mesh = Mesh::roundedBox({1.5f, 1.0f, 3.5f}, 0.3f);
            GameObject* ui = GameObject::Create("Canvas");
            ui->AddComponent<RectTransform>()->stretch();
            ui->AddComponent<Canvas>();
            GameObject* bar = GameObject::Create("Bar", ui->transform());
            bar->AddComponent<RectTransform>()->place({0.5f, 0.95f}, {1080, 60});
            bar->AddComponent<Image>()->color = Color::rgb255(255, 0, 255);
        });
        SceneManager::LoadSceneNow("Budget");
    }
    void TearDown() override {
        window.reset();
        QualitySettings::setRenderScale(1.0f);
        QualitySettings::SetQualityLevel(2);
        EngineFixture::TearDown();
    }
    void frame() {
        window->pumpEvents();
        Engine::frame(kDt);
        window->present();
    }
    std::unique_ptr<WindowBackend> window;
};

TEST_F(RenderBudgetTest, ShadowMapIsRedrawnOnlyWhileACasterMoves) {
    frame();
    const long first = RenderStats::last().shadowRenders;
    EXPECT_GT(first, 0);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(RenderStats::last().shadowRenders, first) << "nothing moved";
    Transform* car = GameObject::Find("Car")->transform();
    long before = first;
    for (int i = 0; i < 3; ++i) {  // a car on the move: its shadow follows it every frame
        car->setLocalPosition(car->localPosition() + glm::vec3(0.3f, 0, 0));
        frame();
        EXPECT_GT(RenderStats::last().shadowRenders, before) << i;
        before = RenderStats::last().shadowRenders;
    }
    for (int i = 0; i < 40; ++i) frame();  // stopped: it settles into the map of still casters
    const long settled = RenderStats::last().shadowRenders;
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(RenderStats::last().shadowRenders, settled);
}

// The still casters' map is patched where a caster left or settled instead of drawn whole; the
// picture must be the one a whole redraw gives. Checked against a fresh renderer that sees the
// final poses from its first frame, at the quality whose map is the largest.
TEST_F(RenderBudgetTest, PatchedShadowMapsGiveThePictureOfAWholeRedraw) {
    QualitySettings::SetQualityLevel(2);
    std::vector<Transform*> crates;
    for (int i = 0; i < 24; ++i) {
        auto* r = GameObject::Create("Crate")->AddComponent<MeshRenderer>();
        r->mesh = Mesh::roundedBox({0.8f, 0.8f, 0.8f}, 0.1f);
        r->transform()->setLocalPosition({-5.0f + static_cast<float>(i % 6) * 2.0f, 0.4f,
                                          -4.0f + static_cast<float>(i / 6) * 2.5f});
        crates.push_back(r->transform());
    }
    frame();
    const int whole = RenderStats::last().triangles;  // the scene and every caster into the map
    for (int i = 0; i < 4; ++i) frame();
    Transform* car = GameObject::Find("Car")->transform();
    // One crate slides away and stops; the car drives a few frames, stops, drives on: patches
    // cleared and drawn again, settled casters drawn in, the moving map copied back in pieces.
    for (int i = 0; i < 4; ++i) {
        crates[7]->setLocalPosition(crates[7]->localPosition() + glm::vec3(0.4f, 0, 0.2f));
        car->setLocalPosition(car->localPosition() + glm::vec3(0.3f, 0, 0));
        frame();
    }
    for (int i = 0; i < 25; ++i) frame();
    int settled = 0;
    for (int i = 0; i < 20; ++i) {
        car->setLocalPosition(car->localPosition() + glm::vec3(0, 0, 0.25f));
        frame();
        if (i == 0) settled = RenderStats::last().triangles;
    }
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_LT(settled, whole) << "a caster leaving the still map had the whole map redrawn";
    const std::string patched = dataDir + "/patched.png", fresh = dataDir + "/fresh.png";
    ASSERT_TRUE(window->saveScreenshot(patched));

    const glm::vec3 carAt = car->localPosition(), crateAt = crates[7]->localPosition();
    window.reset();
    SceneManager::LoadSceneNow("Budget");
    WindowOptions o;
    o.width = 200;
    o.height = 320;
    o.vsync = false;
    std::string err;
    window = createWindowBackend(o, &err);
    ASSERT_TRUE(window) << err;
    for (int i = 0; i < 24; ++i) {
        auto* r = GameObject::Create("Crate")->AddComponent<MeshRenderer>();
        r->mesh = Mesh::roundedBox({0.8f, 0.8f, 0.8f}, 0.1f);
        r->transform()->setLocalPosition(i == 7 ? crateAt
                                                : glm::vec3(-5.0f + static_cast<float>(i % 6) * 2.0f, 0.4f,
                                                            -4.0f + static_cast<float>(i / 6) * 2.5f));
    }
    GameObject::Find("Car")->transform()->setLocalPosition(carAt);
    for (int i = 0; i < 5; ++i) frame();
    ASSERT_TRUE(window->saveScreenshot(fresh));

    int w1 = 0, h1 = 0, w2 = 0, h2 = 0, n = 0;
    unsigned char* a = stbi_load(patched.c_str(), &w1, &h1, &n, 4);
    unsigned char* b = stbi_load(fresh.c_str(), &w2, &h2, &n, 4);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(w1 * h1, w2 * h2);
    int differ = 0;
    for (int i = 0; i < w1 * h1 * 4; ++i) differ += a[i] != b[i];
    EXPECT_EQ(differ, 0);
    stbi_image_free(a);
    stbi_image_free(b);
}

TEST_F(RenderBudgetTest, LowerRenderScaleStretchesThe3DPictureUnderAFullSizeUI) {
    QualitySettings::setRenderScale(0.5f);
    frame();
    EXPECT_FLOAT_EQ(RenderStats::last().renderScale, 0.5f);
    const std::string path = dataDir + "/scaled.png";
    ASSERT_TRUE(window->saveScreenshot(path));
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 320);
    auto at = [&](int x, int y) {  // y from the top
        const unsigned char* p =
            px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The sky fills the top right corner: the small picture covers the whole frame, not a corner.
    auto sky = at(w - 3, 40);
    EXPECT_GT(sky[2], 150) << sky[0] << "," << sky[1] << "," << sky[2];
    // The UI bar is drawn at full size on top: magenta across its middle.
    const int barY = static_cast<int>(h * 0.05f);
    for (int x : {w / 2 - 70, w / 2, w / 2 + 70}) {
        auto c = at(x, barY);
        EXPECT_GT(c[0], 230) << x;
        EXPECT_LT(c[1], 30) << x;
        EXPECT_GT(c[2], 230) << x;
    }
    stbi_image_free(px);
}

}  // namespace
}  // namespace cs
#endif
