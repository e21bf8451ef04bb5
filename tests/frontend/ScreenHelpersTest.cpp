// Scene fades, one-shot snapshots and the reveal cascade, frame by frame.
#include <gtest/gtest.h>

#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "frontend/EnableComponentsInOrder.h"
#include "frontend/ScreenFader.h"
#include "frontend/SnapshotCamera.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

using test::EngineFixture;

class ScreenHelpers : public EngineFixture {
  protected:
    // The Image goes on before the ScreenFader so that it is already there when the fader is
    // added. Its unequal colour channels let a test tell a change of alpha from a change of
    // colour.
    static ScreenFader* buildFader() {
        GameObject* canvas = GameObject::Create("FaderCanvas");
        canvas->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("Fader", canvas->transform());
        auto* img = go->AddComponent<Image>();
        img->color = Color(0.2f, 0.4f, 0.6f, 1.0f);
        return go->AddComponent<ScreenFader>();
    }
};

TEST_F(ScreenHelpers, FaderStartsHiddenAndFadesInOverItsDuration) {
    ScreenFader* f = buildFader();
    Image* img = f->_image.get();
    ASSERT_NE(img, nullptr);
    EXPECT_FALSE(img->enabled());
    int ended = 0;
    // The last argument asks for the image to be switched off at the end, so it finishes disabled
    // even though its alpha has reached 1.
    f->FadeIn(
        1.0f, [&] { ++ended; }, true);
    EXPECT_TRUE(img->enabled());
    EXPECT_FLOAT_EQ(img->color.a, 0.0f);
    // Half of the 1 s fade should give alpha 0.5, and the tolerance absorbs the frame steps. The
    // later 0.6 s brings the total to 1.1 s, past the end, so exact values hold there.
    runSeconds(0.5);
    EXPECT_NEAR(img->color.a, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(img->color.r, 0.2f);  // colour kept, only alpha moves
    runSeconds(0.6);
    EXPECT_FLOAT_EQ(img->color.a, 1.0f);
    EXPECT_FALSE(img->enabled());
    EXPECT_EQ(ended, 1);
}

TEST_F(ScreenHelpers, FadeOutKeepsTheImageWhenAskedTo) {
    ScreenFader* f = buildFader();
    // The fader starts hidden, so the image can be on at the end only if FadeOut switched it on
    // itself and then, because of the false, left it on.
    f->FadeOut(0.5f, {}, false);
    runSeconds(0.7);
    EXPECT_FLOAT_EQ(f->_image->color.a, 0.0f);
    EXPECT_TRUE(f->_image->enabled());
}

TEST_F(ScreenHelpers, FadeInOutCoversThenActsThenUncovers) {
    ScreenFader* f = buildFader();
    Image* img = f->_image.get();
    int acted = 0, ended = 0;
    // The 2 s are split into 1 s up and 1 s down around the 0.5 s hold, so the action falls at 1.5
    // s and the end at 2.5 s. The samples at 1.2, 1.6 and 2.8 s lie on either side of those two
    // moments.
    f->FadeInOut(
        2.0f, 0.5f, [&] { ++acted; }, [&] { ++ended; });
    runSeconds(1.2);
    EXPECT_FLOAT_EQ(img->color.a, 1.0f);
    EXPECT_TRUE(img->enabled());
    EXPECT_EQ(acted, 0);
    runSeconds(0.4);  // 1.6 s: past half + delay
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(ended, 0);
    runSeconds(1.2);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(img->color.a, 0.0f);
    EXPECT_FALSE(img->enabled());
}

TEST_F(ScreenHelpers, SecondFaderRemovesItselfAndTheFirstKeepsWorking) {
    SceneManager::Register("A", [](Scene&) { buildFader(); });
    SceneManager::Register("B", [](Scene&) { buildFader(); });
    SceneManager::LoadSceneNow("A");
    ScreenFader* first = ScreenFader::Instance.get();
    ASSERT_NE(first, nullptr);
    SceneManager::LoadSceneNow("B");
    // One frame lets the removal of the second fader finish before the objects are counted.
    frames(1);
    EXPECT_EQ(ScreenFader::Instance.get(), first);
    EXPECT_EQ(FindObjectsOfType<ScreenFader>(true).size(), 1u);
    first->FadeOut(0.2f, {}, true);
    runSeconds(0.3);
    EXPECT_FLOAT_EQ(first->_image->color.a, 0.0f);
}

TEST_F(ScreenHelpers, SnapshotRendersOnceAndLeavesTheCameraOff) {
    GameObject* go = GameObject::Create("SnapCam");
    auto* cam = go->AddComponent<Camera>();
    auto* snap = go->AddComponent<SnapshotCamera>();
    EXPECT_FALSE(cam->enabled());
    ASSERT_TRUE(snap->snapshot);
    EXPECT_EQ(snap->snapshot->width(), 256);
    EXPECT_EQ(snap->snapshot->height(), 256);
    EXPECT_EQ(cam->targetTexture, snap->snapshot);
    // The camera is off, so passing frames must not draw into the texture. TakeSnapshot has to
    // render within the call itself, since the count is read with no frame in between.
    frames(3);
    EXPECT_EQ(snap->snapshot->renderCount(), 0);
    snap->TakeSnapshot();
    EXPECT_EQ(snap->snapshot->renderCount(), 1);
    EXPECT_FALSE(cam->enabled());
    EXPECT_EQ(SnapshotCamera::active, snap->snapshot);
    frames(3);
    EXPECT_EQ(snap->snapshot->renderCount(), 1);
}

TEST_F(ScreenHelpers, SnapshotWithoutACameraDoesNothing) {
    auto* snap = GameObject::Create("NoCam")->AddComponent<SnapshotCamera>();
    snap->TakeSnapshot();
    EXPECT_FALSE(snap->snapshot);
}

TEST_F(ScreenHelpers, ObjectsAppearInOrderInRealTimeThenTheListerGoes) {
    std::vector<GameObject*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(GameObject::Create("Item" + std::to_string(i)));
        items.back()->SetActive(false);
    }
    GameObject* lister = GameObject::Create("Lister");
    auto* order = lister->AddComponent<EnableComponentsInOrder>();
    // The delay and the list are filled in after AddComponent but before the first frame, so the
    // component has to read them no earlier than that.
    order->delayValue = 0.1f;
    for (auto* it : items) order->componentsToEnableWithDelay.push_back(it);
    Time::timeScale = 0.0f;  // real time: a paused game still gets its cascade
    auto shown = [&] {
        int n = 0;
        for (auto* it : items) n += it->activeSelf() ? 1 : 0;
        return n;
    };
    // Sampled half-way between the reveals at 0.1, 0.2 and 0.3 s.
    std::vector<int> counts;
    runSeconds(0.05);
    counts.push_back(shown());
    for (int i = 0; i < 3; ++i) {
        runSeconds(0.1);
        counts.push_back(shown());
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3}));
    // At 0.35 s all three items are shown but the lister is still alive; by 0.45 s it must be
    // gone.
    EXPECT_FALSE(lister->destroyPending());
    runSeconds(0.1);
    EXPECT_EQ(GameObject::Find("Lister"), nullptr);
}

}  // namespace
}  // namespace cs
