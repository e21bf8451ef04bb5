// The renderer's frame-budget behaviour through the real GL backend (offscreen driver): the shadow
// map is drawn again only when a caster moves, and a lowered render scale shrinks the 3D picture
// while the frame, and the UI on it, stay at full size. Skipped where no GL context can be made.
#include <gtest/gtest.h>

#ifdef CURBSIDE_HAS_BACKENDS
#include <stb/stb_image.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/Quality.h"
#include "engine/Render.h"
#include "engine/UI.h"
#include "engine/backends/WindowBackend.h"
#include "support/EngineFixture.h"
#include "support/TestWindow.h"

namespace cs {
namespace {

class RenderBudgetTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        QualitySettings::SetQualityLevel(1);
        QualitySettings::setRenderScale(1.0f);
        std::string err;
        window = test::openTestWindow(200, 320, &err);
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
            ground->isStatic = true;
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

// The still casters' map is patched where a caster left or settled instead of drawn whole, from
// the map of static casters; the picture must be the one a whole redraw gives. Checked against a
// fresh renderer that sees the final poses from its first frame, at the quality whose map is the
// largest. Half the crates are static, so patches are copied from that map and drawn over.
TEST_F(RenderBudgetTest, PatchedShadowMapsGiveThePictureOfAWholeRedraw) {
    QualitySettings::SetQualityLevel(2);
    auto addCrates = [](std::vector<glm::vec3> at) {
        std::vector<Transform*> out;
        for (size_t i = 0; i < at.size(); ++i) {
            auto* r = GameObject::Create("Crate")->AddComponent<MeshRenderer>();
            r->mesh = Mesh::roundedBox({0.8f, 0.8f, 0.8f}, 0.1f);
            r->isStatic = i % 2 == 0;
            r->transform()->setLocalPosition(at[i]);
            out.push_back(r->transform());
        }
        return out;
    };
    std::vector<glm::vec3> places;
    for (int i = 0; i < 24; ++i)
        places.emplace_back(-5.0f + static_cast<float>(i % 6) * 2.0f, 0.4f, -4.0f + static_cast<float>(i / 6) * 2.5f);
    std::vector<Transform*> crates = addCrates(places);
    // A walker on the move the whole time, as in play: the others settle while it walks.
    auto* walker = GameObject::Create("Walker")->AddComponent<MeshRenderer>();
    walker->mesh = Mesh::box({0.4f, 1.6f, 0.4f});
    int t = 0;
    auto step = [&] {
        const float a = 0.2f * static_cast<float>(t++);
        walker->transform()->setLocalPosition({5.5f * std::cos(a), 0.8f, 5.5f * std::sin(a)});
        frame();
    };
    step();
    const int whole = RenderStats::last().triangles;  // the scene and every caster into the maps
    for (int i = 0; i < 30; ++i) step();
    Transform* car = GameObject::Find("Car")->transform();
    // Two crates slide away and stop, one of them marked static all the same; the car drives a
    // few frames, stops, drives on: patches copied back and drawn over, settled casters drawn in,
    // the moving map copied back in pieces, the static map drawn again for the one that moved.
    for (int i = 0; i < 4; ++i) {
        crates[7]->setLocalPosition(crates[7]->localPosition() + glm::vec3(0.4f, 0, 0.2f));
        crates[8]->setLocalPosition(crates[8]->localPosition() + glm::vec3(-0.3f, 0, 0.3f));
        car->setLocalPosition(car->localPosition() + glm::vec3(0.3f, 0, 0));
        step();
    }
    for (int i = 0; i < 30; ++i) step();
    int leaving = 0;
    for (int i = 0; i < 20; ++i) {
        car->setLocalPosition(car->localPosition() + glm::vec3(0, 0, 0.25f));
        step();
        if (i == 0) leaving = RenderStats::last().triangles;
    }
    for (int i = 0; i < 30; ++i) step();
    EXPECT_LT(leaving, whole) << "a caster leaving the still map had the whole map redrawn";
    const std::string patched = dataDir + "/patched.png", fresh = dataDir + "/fresh.png";
    ASSERT_TRUE(window->saveScreenshot(patched));

    places[7] = crates[7]->localPosition();
    places[8] = crates[8]->localPosition();
    const glm::vec3 carAt = car->localPosition(), walkerAt = walker->transform()->localPosition();
    window.reset();
    SceneManager::LoadSceneNow("Budget");
    std::string err;
    window = test::openTestWindow(200, 320, &err);
    ASSERT_TRUE(window) << err;
    addCrates(places);
    auto* still = GameObject::Create("Walker")->AddComponent<MeshRenderer>();
    still->mesh = Mesh::box({0.4f, 1.6f, 0.4f});
    still->transform()->setLocalPosition(walkerAt);
    GameObject::Find("Car")->transform()->setLocalPosition(carAt);
    frame();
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
