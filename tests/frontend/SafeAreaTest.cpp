// Anchor maths of the safe-area helpers and the banner-area manager's lifetime.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "services/AdSafeArea.h"
#include "frontend/AdSafeAreaManager.h"
#include "frontend/SafeArea.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

using test::EngineFixture;

// Gives panels an invented screen and checks which anchors the helpers compute, as fractions of
// the screen size. Screen size, device area and simulated banner are shared state, so they are set
// before a component is added or refreshed. Panels start stretched over their parent. TearDown
// resets the simulated banner, which would otherwise shift panels in later tests.
class SafeAreas : public EngineFixture {
  protected:
    void TearDown() override {
        AdSafeArea::Sim = SimDevice::None;
        EngineFixture::TearDown();
    }
    RectTransform* panel(const char* name = "Panel") {
        GameObject* go = GameObject::Create(name);
        auto* rt = go->AddComponent<RectTransform>();
        rt->stretch();
        return rt;
    }
};

TEST_F(SafeAreas, SafeAreaAnchorsAreTheNormalisedCorners) {
    Screen::width = 1080;
    Screen::height = 2340;
    // The area starts at 90 and is 2130 high, so its top edge is 2220. The anchors are the two
    // edges over 2340, not the height itself.
    Screen::setSafeArea({0, 90, 1080, 2130});
    RectTransform* rt = panel();
    rt->gameObject()->AddComponent<SafeArea>();
    EXPECT_FLOAT_EQ(rt->anchorMin.x, 0.0f);
    EXPECT_FLOAT_EQ(rt->anchorMin.y, 90.0f / 2340.0f);
    EXPECT_FLOAT_EQ(rt->anchorMax.x, 1.0f);
    EXPECT_FLOAT_EQ(rt->anchorMax.y, 2220.0f / 2340.0f);
}

// A screen, a simulated banner and the axes to conform to, with the expected corner anchors; name
// becomes part of the test's name.
struct AdCase {
    const char* name;
    int w, h;
    SimDevice sim;
    bool conformX, conformY;
    glm::vec2 min, max;
};

class AdSafeAreaCases : public SafeAreas, public ::testing::WithParamInterface<AdCase> {};

TEST_P(AdSafeAreaCases, FitsThePanel) {
    const AdCase c = GetParam();
    Screen::width = c.w;
    Screen::height = c.h;
    // 48 units are cut from both ends. On a height of 960 that gives 0.05 and 0.95, which show
    // when no banner is simulated.
    Screen::setSafeArea({0, 48, float(c.w), float(c.h) - 96});
    AdSafeArea::Sim = c.sim;
    RectTransform* rt = panel();
    auto* a = rt->gameObject()->AddComponent<AdSafeArea>();
    a->ConformX = c.conformX;
    a->ConformY = c.conformY;
    // Adding the component already applied its default axes; the refresh applies the ones set
    // above.
    a->Refresh();
    EXPECT_NEAR(rt->anchorMin.x, c.min.x, 1e-5);
    EXPECT_NEAR(rt->anchorMin.y, c.min.y, 1e-5);
    EXPECT_NEAR(rt->anchorMax.x, c.max.x, 1e-5);
    EXPECT_NEAR(rt->anchorMax.y, c.max.y, 1e-5);
}

// Both bottom cases reserve 75 units: 5/64 of 960 and 5/36 of 540. An axis that does not conform
// keeps the full range from 0 to 1.
INSTANTIATE_TEST_SUITE_P(
    Screens, AdSafeAreaCases,
    ::testing::Values(
        // Portrait, banner at the bottom: from 5/64 of the height up to the top.
        AdCase{"PortraitBottom", 540, 960, SimDevice::AdSpace_Bottom, false, true, {0, 5.0f / 64}, {1, 1}},
        AdCase{"PortraitTop", 540, 960, SimDevice::AdSpace_Top, false, true, {0, 0}, {1, 59.0f / 64}},
        AdCase{"LandscapeBottom", 960, 540, SimDevice::AdSpace_Bottom, false, true, {0, 5.0f / 36}, {1, 1}},
        // The stock rectangles have no width: a panel conforming horizontally collapses to the left edge.
        AdCase{"ConformXCollapses", 540, 960, SimDevice::AdSpace_Bottom, true, true, {0, 5.0f / 64}, {0, 1}},
        AdCase{"NoBannerFollowsDevice", 540, 960, SimDevice::None, true, true, {0, 0.05f}, {1, 0.95f}},
        AdCase{"NoConformFillsScreen", 540, 960, SimDevice::AdSpace_Bottom, false, false, {0, 0}, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SafeAreas, PanelEnabledAgainFollowsTheNewScreenSize) {
    Screen::width = 540;
    Screen::height = 960;
    Screen::setSafeArea({0, 60, 540, 840});
    RectTransform* rt = panel();
    rt->gameObject()->AddComponent<AdSafeArea>()->ConformX = false;
    EXPECT_FLOAT_EQ(rt->anchorMin.y, 60.0f / 960.0f);
    // The screen changes while the panel is off. No refresh is called afterwards, so enabling the
    // panel must read the new size: 100 of 1600 at the bottom, 1500 at the top.
    rt->gameObject()->SetActive(false);
    Screen::width = 720;
    Screen::height = 1600;
    Screen::setSafeArea({0, 100, 720, 1400});
    rt->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(rt->anchorMin.y, 100.0f / 1600.0f);
    EXPECT_FLOAT_EQ(rt->anchorMax.y, 1500.0f / 1600.0f);
}

TEST_F(SafeAreas, NegativeAreaFromTheDeviceIsIgnored) {
    Screen::setSafeArea({-20, 0, 580, 960});
    RectTransform* rt = panel();
    // Unusual anchors, so that any write would show; an area starting at -20 must leave them
    // alone.
    rt->anchorMin = {0.1f, 0.1f};
    rt->anchorMax = {0.9f, 0.9f};
    rt->gameObject()->AddComponent<AdSafeArea>();
    EXPECT_FLOAT_EQ(rt->anchorMin.x, 0.1f);
    EXPECT_FLOAT_EQ(rt->anchorMax.y, 0.9f);
}

TEST_F(SafeAreas, LoggingNamesThePanelAndTheArea) {
    AdSafeArea::Sim = SimDevice::AdSpace_Bottom;
    LogCapture log;
    RectTransform* rt = panel("Hud");
    auto* a = rt->gameObject()->AddComponent<AdSafeArea>();
    a->ConformX = false;
    a->Logging = true;
    // The bottom banner takes 75 of the 960 units and leaves 885. ConformX is off, so the logged
    // width stays at the full 540.
    a->Refresh();
    EXPECT_TRUE(
        log.contains("New safe area applied to Hud: x=0, y=75, w=540, h=885 on full extents w=540, h=960"));
}

TEST_F(SafeAreas, ManagerReservesTheBottomAndOutlivesScenes) {
    auto build = [](Scene&) {
        GameObject* go = GameObject::Create("AdSafeAreaManager");
        GameObject* strip = GameObject::Create("AdSpace", go->transform());
        // The strip starts hidden, so finding it active later shows that the manager turned it on.
        strip->SetActive(false);
        go->AddComponent<AdSafeAreaManager>()->adSpaceUI = strip;
    };
    SceneManager::Register("One", build);
    SceneManager::Register("Two", build);
    SceneManager::LoadSceneNow("One");
    AdSafeAreaManager* first = AdSafeAreaManager::Instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AdSafeArea::Sim, SimDevice::AdSpace_Bottom);
    EXPECT_EQ(first->SimIdx, 1);
    EXPECT_EQ(first->Sims.size(), 3u);
    EXPECT_TRUE(first->adSpaceUI->activeSelf());

    SceneManager::LoadSceneNow("Two");
    // This frame lets the second scene's manager be removed. The first one must survive the load
    // and stay the single instance, inactive objects included.
    frames(1);
    EXPECT_EQ(AdSafeAreaManager::Instance.get(), first);
    EXPECT_EQ(FindObjectsOfType<AdSafeAreaManager>(true).size(), 1u);

    // SimIdx picks from the three entries, 1 being the bottom and 2 the top. The toggle applies
    // the index as set and does not advance it first.
    first->SimIdx = 2;
    first->ToggleSafeArea();
    EXPECT_EQ(AdSafeArea::Sim, SimDevice::AdSpace_Top);
}

}  // namespace
}  // namespace cs
