// Touch handling of the UI widgets: which widget takes a touch, clicks, toggles, slider drags, and
// which touches the board still sees.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/UI.h"
#include "engine/UISystem.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Plays touches by feeding pointer events to Input and stepping Engine::frame, then checks what
// the widgets' listeners recorded and whether the touch was marked as over UI. Widgets are placed
// by normalised screen points, which are turned into pixels for the touches. An event is handled
// by the frame that follows it, so each one needs a frame before its result is read. Whole touches
// go through one helper, while tests that look at a widget in mid-touch send the events
// themselves. Tests that loop over cases reset the engine and reload the scene each time.
class UITest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::Register("UI", [](Scene&) {});
        SceneManager::LoadSceneNow("UI");
    }

    // The canvas covers the whole screen, so a child's normalised place is also its screen place;
    // order ranks it against other canvases.
    static GameObject* canvas(int order = 0) {
        GameObject* go = GameObject::Create("Canvas");
        go->AddComponent<RectTransform>()->stretch();
        go->AddComponent<Canvas>()->sortingOrder = order;
        return go;
    }
    // A widget of `size` reference pixels centred at the normalised screen point `at`.
    template <class W>
    static W* widget(GameObject* parent, const std::string& name, glm::vec2 at, glm::vec2 size = {300, 150}) {
        GameObject* go = GameObject::Create(name, parent->transform());
        go->AddComponent<RectTransform>()->place(at, size);
        // The image is the widget's touch surface: a test below clears its raycastTarget and
        // touches then pass through.
        auto* img = go->AddComponent<Image>();
        W* w = go->AddComponent<W>();
        w->targetGraphic = img;
        return w;
    }
    // y counts from the bottom, so 0.1 is near the lower edge.
    static glm::vec2 px(glm::vec2 normalised) {
        return normalised * glm::vec2(Screen::width, Screen::height);
    }

    // Press at a, optionally move, release at b; returns whether the touch was marked over UI.
    bool gesture(glm::vec2 a, glm::vec2 b) {
        Input::pointerDown(0, a);
        Engine::frame(kDt);
        // Read while the finger is still down, after the frame that handled the press. The count
        // is checked first so that GetTouch(0) is not asked for a missing touch.
        bool over = Input::touchCount() > 0 && Input::GetTouch(0).overUI;
        // Equal points make a plain tap, with no move event in between.
        if (a != b) {
            Input::pointerMove(0, b);
            Engine::frame(kDt);
        }
        Input::pointerUp(0, b);
        Engine::frame(kDt);
        // One more frame after the one that handles the release, so a following gesture does not
        // press right behind it.
        Engine::frame(kDt);
        return over;
    }
};

TEST_F(UITest, Button_ClicksOnlyOnPressAndReleaseInside) {
    struct Case {
        const char* name;
        glm::vec2 press, release;  // normalised screen points; the button spans x 0.36-0.64 at y 0.5
        int clicks;
        // Decided by where the press lands: sliding off the button keeps it true, sliding onto it
        // keeps it false.
        bool overUI;
    } cases[] = {
        {"tap inside", {0.5f, 0.5f}, {0.5f, 0.5f}, 1, true},
        {"tap outside", {0.5f, 0.2f}, {0.5f, 0.2f}, 0, false},
        {"press inside, release outside", {0.5f, 0.5f}, {0.5f, 0.1f}, 0, true},
        {"press outside, release inside", {0.5f, 0.1f}, {0.5f, 0.5f}, 0, false},
        {"press at the edge, slide inside", {0.37f, 0.5f}, {0.45f, 0.5f}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, the buttons of earlier cases would still sit at the same spot and
        // could take the touch.
        Engine::reset();
        SceneManager::LoadSceneNow("UI");
        int clicks = 0;
        widget<Button>(canvas(), "Play", {0.5f, 0.5f})->AddListener([&] { ++clicks; });
        EXPECT_EQ(gesture(px(c.press), px(c.release)), c.overUI);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(UITest, Button_UnusableTopWidgetLetsTouchThroughToTheOneBelow) {
    struct Case {
        const char* name;
        // Makes the upper button unusable in one way per case, through the button, its object, its
        // graphic or a group.
        std::function<void(Button*)> disable;
    } cases[] = {
        {"not interactable", [](Button* b) { b->interactable = false; }},
        {"object inactive", [](Button* b) { b->gameObject()->SetActive(false); }},
        {"component disabled", [](Button* b) { b->setEnabled(false); }},
        {"graphic not a raycast target", [](Button* b) { b->targetGraphic->raycastTarget = false; }},
        {"group not interactable",
         [](Button* b) { b->gameObject()->AddComponent<CanvasGroup>()->interactable = false; }},
        {"group blocks no raycasts",
         [](Button* b) { b->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::reset();
        SceneManager::LoadSceneNow("UI");
        GameObject* root = canvas();
        int below = 0, top = 0;
        // Created first and with the same rectangle, so it lies fully under the top button.
        widget<Button>(root, "Below", {0.5f, 0.5f})->AddListener([&] { ++below; });
        Button* upper = widget<Button>(root, "Top", {0.5f, 0.5f});
        upper->AddListener([&] { ++top; });
        c.disable(upper);
        // Gives the change a frame to take effect before the touch arrives.
        Engine::frame(kDt);
        // Still over UI, because the lower button takes the touch.
        EXPECT_TRUE(gesture(px({0.5f, 0.5f}), px({0.5f, 0.5f})));
        EXPECT_EQ(top, 0);
        EXPECT_EQ(below, 1);
    }
}

TEST_F(UITest, NonInteractableAloneIsNotOverUI) {
    Button* b = widget<Button>(canvas(), "Locked", {0.5f, 0.5f});
    int clicks = 0;
    b->AddListener([&] { ++clicks; });
    b->interactable = false;
    // With no usable widget underneath, the touch is left to the board even though a button is
    // drawn there.
    EXPECT_FALSE(gesture(px({0.5f, 0.5f}), px({0.5f, 0.5f})));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(UISystem::isOverUI(px({0.5f, 0.5f})));
}

TEST_F(UITest, TopmostWins_SortingOrderThenHierarchy) {
    struct Case {
        const char* name;
        int firstOrder, secondOrder;
        bool sameCanvas;
        const char* winner;
    } cases[] = {
        {"later sibling on one canvas", 0, 0, true, "second"},
        {"higher sorting order, created first", 5, 1, false, "first"},
        {"higher sorting order, created second", 1, 5, false, "second"},
        {"equal orders: later canvas", 2, 2, false, "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::reset();
        SceneManager::LoadSceneNow("UI");
        std::string hit;
        GameObject* a = canvas(c.firstOrder);
        // On a shared canvas secondOrder is not used, and the order of the siblings decides.
        GameObject* b = c.sameCanvas ? a : canvas(c.secondOrder);
        widget<Button>(a, "first", {0.5f, 0.5f})->AddListener([&] { hit += "first"; });
        // Smaller than the first, but the tap at the centre falls inside both. Appending to hit
        // means that two clicks would read "firstsecond" and fail.
        widget<Button>(b, "second", {0.5f, 0.5f}, {200, 100})->AddListener([&] { hit += "second"; });
        gesture(px({0.5f, 0.5f}), px({0.5f, 0.5f}));
        EXPECT_EQ(hit, c.winner);
    }
}

TEST_F(UITest, ScaledPopupIsHitWhereItIsDrawn) {
    GameObject* root = canvas();
    GameObject* popup = GameObject::Create("Popup", root->transform());
    popup->AddComponent<RectTransform>()->place({0.5f, 0.5f}, {800, 800});
    int clicks = 0;
    Button* b = widget<Button>(popup, "Ok", {0.5f, 0.0f}, {200, 100});  // at the popup's bottom edge
    b->AddListener([&] { ++clicks; });
    // The popup is 800 high, so its bottom edge lies 400 reference pixels below the centre. This
    // is where the button would be at full scale.
    const glm::vec2 laidOut = px({0.5f, 0.5f}) - glm::vec2(0, 400 * Canvas::scaleFactor());

    popup->transform()->setLocalScale(glm::vec3(0.0f));  // about to pop in
    // At scale 0 the button has no area, so even its laid-out place must not react.
    EXPECT_FALSE(gesture(laidOut, laidOut));
    popup->transform()->setLocalScale(glm::vec3(0.5f));  // half-way: the button sits nearer the centre
    // Half scale brings 400 down to 200. The button, then 50 high, covers 175 to 225 below the
    // centre, which leaves the laid-out point at 400 empty.
    const glm::vec2 halfway = px({0.5f, 0.5f}) - glm::vec2(0, 200 * Canvas::scaleFactor());
    EXPECT_FALSE(gesture(laidOut, laidOut));
    EXPECT_TRUE(gesture(halfway, halfway));
    // Counts over all three gestures: only the one at the drawn place may click.
    EXPECT_EQ(clicks, 1);
    float k = 0;
    Rect r = UISystem::drawnRect(b->GetComponent<RectTransform>(), &k);
    EXPECT_FLOAT_EQ(k, 0.5f);
    // 200 reference pixels wide at scale 0.5 makes 100, then converted to screen pixels.
    EXPECT_NEAR(r.width, 100 * Canvas::scaleFactor(), 1e-3f);
}

TEST_F(UITest, TouchBlockingBackdropStopsWidgetsBelowAndTheBoard) {
    GameObject* root = canvas();
    int clicks = 0;
    widget<Button>(root, "Behind", {0.5f, 0.5f})->AddListener([&] { ++clicks; });
    GameObject* modal = GameObject::Create("Modal", root->transform());
    modal->AddComponent<RectTransform>()->stretch();
    // A plain image with no widget on it is enough to take the touch, and being the later sibling
    // it lies above the button.
    modal->AddComponent<Image>()->blockTouches = true;
    EXPECT_TRUE(gesture(px({0.5f, 0.5f}), px({0.5f, 0.5f})));
    EXPECT_EQ(clicks, 0);
}

TEST_F(UITest, ButtonShowsPressedTintOnlyWhileTheFingerIsOnIt) {
    Button* b = widget<Button>(canvas(), "Tint", {0.5f, 0.5f});
    Input::pointerDown(0, px({0.5f, 0.5f}));
    Engine::frame(kDt);
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(b->currentTint(), b->pressedColor);
    // The finger stays down but leaves the button, which must end the pressed look before any
    // release.
    Input::pointerMove(0, px({0.5f, 0.1f}));
    Engine::frame(kDt);
    EXPECT_FALSE(b->isPressed());
    Input::pointerUp(0, px({0.5f, 0.1f}));
    Engine::frame(kDt);
    EXPECT_EQ(b->currentTint(), b->normalColor);
    b->interactable = false;
    // Read without a frame in between, so the tint has to follow the button's state at the moment
    // of the call.
    EXPECT_EQ(b->currentTint(), b->disabledColor);
}

TEST_F(UITest, ToggleGroup_TapSwitchesOnAndOthersOffAndOnStaysOn) {
    GameObject* root = canvas();
    auto* group = root->AddComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    std::vector<std::string> events;
    // The centres are a fifth of the screen height apart, enough to keep the three touch areas
    // from overlapping.
    const float ys[3] = {0.3f, 0.5f, 0.7f};
    const char* names[3] = {"Low", "Medium", "High"};
    for (int i = 0; i < 3; ++i) {
        Toggle* tg = widget<Toggle>(root, names[i], {0.5f, ys[i]});
        group->registerToggle(tg);
        tg->AddListener([&events, i](bool on) {
            std::string e = std::to_string(i);
            e += on ? '+' : '-';
            events.push_back(e);
        });
        t.push_back(tg);
    }
    // Sets the starting choice without an event, so that events holds only what the tap causes.
    t[0]->setIsOnWithoutNotify(true);

    gesture(px({0.5f, 0.5f}), px({0.5f, 0.5f}));
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_TRUE(t[1]->isOn());
    EXPECT_FALSE(t[2]->isOn());
    // The order matters too: the old choice reports off before the new one reports on.
    EXPECT_EQ(events, (std::vector<std::string>{"0-", "1+"}));

    events.clear();
    gesture(px({0.5f, 0.5f}), px({0.5f, 0.5f}));  // tapping the one that is on
    EXPECT_TRUE(t[1]->isOn());
    // In a group a tap cannot switch the last one off, and since nothing changed no listener may
    // run.
    EXPECT_TRUE(events.empty());
}

TEST_F(UITest, Toggle_WithoutGroupFlipsOnEveryTapAndMovesItsCheckmark) {
    GameObject* root = canvas();
    Toggle* t = widget<Toggle>(root, "Vibration", {0.5f, 0.5f});
    GameObject* mark = GameObject::Create("Check", t->transform());
    mark->AddComponent<RectTransform>()->stretch();
    t->checkmark = mark->AddComponent<Image>();
    // The mark is stretched over the whole toggle; as a raycast target it would lie between the
    // finger and the toggle.
    t->checkmark->raycastTarget = false;
    t->setIsOnWithoutNotify(false);
    // Setting the value quietly skips the listeners but must still update the mark.
    EXPECT_FALSE(mark->activeSelf());
    gesture(px({0.5f, 0.5f}), px({0.5f, 0.5f}));
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(mark->activeSelf());
    gesture(px({0.5f, 0.5f}), px({0.5f, 0.5f}));
    EXPECT_FALSE(t->isOn());
    EXPECT_FALSE(mark->activeSelf());
}

TEST_F(UITest, Slider_FollowsTheFingerAndClampsToItsRange) {
    GameObject* root = canvas();
    // 600 x 60 reference pixels centred: screen x from 120 to 420 at 540 px wide.
    Slider* s = widget<Slider>(root, "Volume", {0.5f, 0.5f}, {600, 60});
    s->minValue = 0.0f;
    s->maxValue = 10.0f;
    std::vector<float> seen;
    s->AddListener([&](float v) { seen.push_back(v); });
    const Rect r = s->GetComponent<RectTransform>()->screenRect();
    const float y = r.y + r.height * 0.5f;

    // A press alone sets the value, with no drag needed: a quarter along a range of 0 to 10 is
    // 2.5.
    Input::pointerDown(0, {r.x + r.width * 0.25f, y});
    Engine::frame(kDt);
    EXPECT_NEAR(s->value(), 2.5f, 1e-3f);
    EXPECT_TRUE(Input::GetTouch(0).overUI);
    // The point is far above the slider's thin bar, yet the slider keeps the touch it took on the
    // press, and 0.8 of the width gives 8.
    Input::pointerMove(0, {r.x + r.width * 0.8f, y + 200});  // vertical wander does not matter
    Engine::frame(kDt);
    EXPECT_NEAR(s->value(), 8.0f, 1e-3f);
    Input::pointerMove(0, {r.x + r.width * 3.0f, y});
    Engine::frame(kDt);
    EXPECT_FLOAT_EQ(s->value(), 10.0f);
    // The release position counts as well: 50 pixels left of the bar clamps to the minimum.
    Input::pointerUp(0, {r.x - 50, y});
    Engine::frame(kDt);
    EXPECT_FLOAT_EQ(s->value(), 0.0f);
    // One call per change: 2.5, 8, 10 and 0.
    EXPECT_EQ(seen.size(), 4u);

    s->wholeNumbers = true;
    // Rounds to the nearest whole number; cutting off the fraction would give 3.
    s->setValue(3.6f);
    EXPECT_FLOAT_EQ(s->value(), 4.0f);
}

}  // namespace
}  // namespace cs
