// One real frame through the GL backend (offscreen driver, no display): a small lit scene with UI,
// written as PNG, plus a camera rendered into a texture and read back. Skipped only when this
// machine cannot create a GL context.
#include <gtest/gtest.h>

#ifdef CURBSIDE_HAS_BACKENDS
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/Quality.h"
#include "engine/Render.h"
#include "engine/UI.h"
#include "engine/backends/WindowBackend.h"
#include "support/EngineFixture.h"
#include "support/TestWindow.h"

namespace cs {
namespace {

class ScreenshotTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string err;
        window = test::openTestWindow(270, 480, &err);
        if (!window) GTEST_SKIP() << "no GL context: " << err;
        SceneManager::Register("Shot", [](Scene&) {
            GameObject* cam = GameObject::Create("Main Camera");
            cam->tag = "MainCamera";
            cam->transform()->setLocalPosition({0, 14, -8});
            cam->transform()->setLocalEulerAngles({60, 0, 0});
            cam->AddComponent<Camera>()->backgroundColor = Color::rgb255(135, 200, 240);
            GameObject* sun = GameObject::Create("Sun");
            sun->transform()->setLocalEulerAngles({50, -30, 0});
            sun->AddComponent<Light>();
            auto* ground = GameObject::Create("Ground")->AddComponent<MeshRenderer>();
            ground->mesh = Mesh::plane({14, 14});
            ground->material.color = Color::rgb255(90, 96, 110);
            GameObject* car = GameObject::Create("Car");
            car->transform()->setLocalPosition({0, 0.5f, 0});
            auto* body = car->AddComponent<MeshRenderer>();
            body->mesh = Mesh::roundedBox({1.5f, 1.0f, 3.5f}, 0.3f);
            body->material.color = Color::rgb255(235, 64, 70);
            GameObject* ui = GameObject::Create("Canvas");
            ui->AddComponent<RectTransform>()->stretch();
            ui->AddComponent<Canvas>();
            GameObject* panel = GameObject::Create("Panel", ui->transform());
            panel->AddComponent<RectTransform>()->place({0.5f, 0.85f}, {800, 200});
            auto* img = panel->AddComponent<Image>();
            img->cornerRadius = 40;
            GameObject* label = GameObject::Create("Label", panel->transform());
            label->AddComponent<RectTransform>()->stretch();
            auto* text = label->AddComponent<Text>();
            text->text = "LEVEL 12";
            text->color = Color::rgb255(40, 50, 70);
            text->fontSize = 90;
        });
        SceneManager::LoadSceneNow("Shot");
    }
    void TearDown() override {
        window.reset();
        EngineFixture::TearDown();
    }
    std::unique_ptr<WindowBackend> window;
};

TEST_F(ScreenshotTest, FrameIsWrittenPortraitAndShowsSkyCarAndPanel) {
    for (int i = 0; i < 3; ++i) {
        window->pumpEvents();
        Engine::frame(kDt);
        window->present();
    }
    EXPECT_GT(RenderStats::last().drawCalls, 0);
    const std::string path = dataDir + "/frame.png";
    ASSERT_TRUE(window->saveScreenshot(path));
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 270);
    EXPECT_EQ(h, 480);
    auto at = [&](int x, int y) {  // y from the top
        const unsigned char* p =
            px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    std::set<int> colours;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            auto c = at(x, y);
            colours.insert(c[0] << 16 | c[1] << 8 | c[2]);
            ASSERT_EQ(c[3], 255) << "translucent pixel at " << x << "," << y;
        }
    EXPECT_GT(colours.size(), 50u);
    // Find the car: the centre of the screen looks at it and it is red.
    auto car = at(w / 2, h / 2);
    EXPECT_GT(car[0], car[1] + 60);
    // The panel near the top is white, with darker text somewhere across its middle row.
    auto panel = at(w / 2 - 95, static_cast<int>(h * 0.15f));
    EXPECT_GT(panel[0], 230);
    EXPECT_GT(panel[2], 230);
    int dark = 0;
    for (int x = w / 2 - 80; x < w / 2 + 80; ++x) dark += at(x, static_cast<int>(h * 0.15f))[0] < 120;
    EXPECT_GT(dark, 5);
    stbi_image_free(px);
}

TEST_F(ScreenshotTest, CameraRendersIntoItsTextureOnRequest) {
    GameObject* snap = GameObject::Create("SnapCam");
    snap->transform()->setLocalPosition({0, 20, 0});
    snap->transform()->setLocalEulerAngles({90, 0, 0});
    auto* cam = snap->AddComponent<Camera>();
    cam->targetTexture = RenderTexture::create(64, 64);
    cam->backgroundColor = Color::rgb255(0, 255, 0);
    cam->setEnabled(false);
    Engine::frame(kDt);
    EXPECT_EQ(cam->targetTexture->renderCount(), 0);  // a disabled camera draws nothing by itself
    cam->Render();
    EXPECT_EQ(cam->targetTexture->renderCount(), 1);
    Color centre = cam->targetTexture->getPixel(32, 32);  // the red car seen from above
    Color corner = cam->targetTexture->getPixel(1, 1);    // beyond the ground: background
    EXPECT_GT(centre.r, 0.5f);
    EXPECT_LT(centre.g, 0.4f);
    EXPECT_GT(corner.g, 0.9f);
    EXPECT_LT(corner.r, 0.1f);
}

// Frames drawn straight into the window (the game's default) are the frames a kept picture
// holds, at full and at a lowered render scale. Read between the frame and its present, the only
// time the window's buffer is sure to hold it. Needs a display (xvfb-run): without one, frames
// are always kept.
TEST_F(ScreenshotTest, FramesDrawnStraightIntoTheWindowMatchTheKeptPicture) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display: run under xvfb-run";
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string was = before ? before : "";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    auto shoot = [&](bool keep, float scale, const std::string& path) {
        window.reset();
        SceneManager::LoadSceneNow("Shot");
        std::string err;
        window = test::openTestWindow(270, 480, &err, keep);
        ASSERT_TRUE(window) << err;
        QualitySettings::setRenderScale(scale);
        for (int i = 0; i < 3; ++i) {
            window->pumpEvents();
            Engine::frame(kDt);
            if (i < 2) window->present();
        }
        ASSERT_TRUE(window->saveScreenshot(path));
        window->present();
    };
    for (float scale : {1.0f, 0.7f}) {
        const std::string kept = dataDir + "/kept.png", direct = dataDir + "/direct.png";
        shoot(true, scale, kept);
        shoot(false, scale, direct);
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0, n = 0;
        unsigned char* a = stbi_load(kept.c_str(), &w1, &h1, &n, 4);
        unsigned char* b = stbi_load(direct.c_str(), &w2, &h2, &n, 4);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(w1, w2);
        ASSERT_EQ(h1, h2);
        // The window's buffer has its own pixel format; converting to it may round a level apart.
        int far = 0, first = -1;
        for (int i = 0; i < w1 * h1 * 4; ++i)
            if (std::abs(a[i] - b[i]) > 1 && far++ == 0) first = i;
        EXPECT_EQ(far, 0) << "render scale " << scale << ", first at pixel " << first / 4 << " channel "
                          << first % 4;
        stbi_image_free(a);
        stbi_image_free(b);
    }
    QualitySettings::setRenderScale(1.0f);
    window.reset();
    if (was.empty()) unsetenv("SDL_VIDEODRIVER");
    else setenv("SDL_VIDEODRIVER", was.c_str(), 1);
}

}  // namespace
}  // namespace cs
#endif
