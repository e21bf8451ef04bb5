// Input scripts: what a malformed script is told, and that a played step feeds Input exactly the
// touches it describes on the frames it names (the replay of a recording depends on both).
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "engine/UiAutomation.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

using automation::parseScript;

TEST(InputScriptParse, RefusalNamesTheStepAndTheField) {
    struct Case {
        const char* script;
        const char* expected;  // part of the message
    };
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"scene": "MainMenu"})", "\"steps\""},
        {R"({"steps": [], "sceen": "MainMenu"})", "\"sceen\""},
        {R"([{"at": 1}])", "step 1: needs exactly one of"},
        {R"([{"tap": "A", "key": "F1"}])", "step 1: needs exactly one of"},
        {R"([{"tap": [1, 2]}, {"at": -1, "tap": [1, 2]}])", "step 2: field \"at\""},
        {R"([{"tap": [1]}])", "step 1: field \"tap\""},
        {R"([{"tap": ""}])", "step 1: field \"tap\""},
        {R"([{"drag": [[0, 0]]}])", "step 1: field \"drag\""},
        {R"([{"drag": [[0, 0], [1, 1]], "duration": 0}])", "step 1: field \"duration\""},
        {R"([{"tap": [1, 2], "duration": 1}])", "step 1: field \"duration\""},
        {R"([{"key": "Esc"}])", "step 1: field \"key\""},
        {R"([{"waitFor": "A", "timeout": "soon"}])", "step 1: field \"timeout\""},
        {R"([{"tap": [1, 2], "tapp": 3}])", "step 1: field \"tapp\""},
        {R"([7])", "step 1: must be an object"},
        {R"([{"tap": "A", "dismiss": "B"}])", "step 1: field \"dismiss\""},
        {R"([{"waitFor": "A", "dismiss": 3}])", "step 1: field \"dismiss\""},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(parseScript(c.script, &err)) << c.script;
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.script << " -> " << err;
    }
}

TEST(InputScriptParse, AcceptsBothFormsWithDefaults) {
    std::string err;
    auto a = parseScript(
        R"({"scene": "ParkingJam", "seconds": 3, "steps": [{"tap": [5, 6]}, {"at": 0.5, "drag": [[0, 0], [9, 9]]},
                          {"waitFor": "Canvas/Button"}, {"key": "Escape"}]})",
        &err);
    ASSERT_TRUE(a) << err;
    EXPECT_EQ(a->scene, "ParkingJam");
    EXPECT_EQ(a->seconds, 3.0);
    ASSERT_EQ(a->steps.size(), 4u);
    EXPECT_EQ(a->steps[1].at, 0.5);
    EXPECT_GT(a->steps[1].duration, 0.0);
    EXPECT_GT(a->steps[2].timeout, 0.0);
    auto b = parseScript(R"([{"tap": "Canvas/Button"}])", &err);
    ASSERT_TRUE(b) << err;
    EXPECT_TRUE(b->scene.empty());
    EXPECT_LT(b->seconds, 0.0);
}

class InputScriptRun : public test::EngineFixture {};

// A drag of n + 1 points over n frames touches down on the first, moves through each on its own
// frame and lifts on the last; the next step counts its `at` from that last frame.
TEST_F(InputScriptRun, DragFeedsEveryPointOnItsOwnFrameAndTheNextStepWaitsFromItsEnd) {
    std::string err;
    auto script =
        parseScript(R"([{"at": 0.05, "drag": [[100, 900], [100, 880], [130, 880]], "duration": 0.0333333},
                                   {"at": 0.05, "tap": [10, 950]}])",
                    &err);
    ASSERT_TRUE(script) << err;
    automation::ScriptRunner runner(*script);
    struct Seen {
        int frame;
        TouchPhase phase;
        glm::vec2 pos;
    };
    std::vector<Seen> seen;
    double now = 0.0;
    for (int f = 0; f < 20; ++f) {
        runner.beforeFrame(now, kDt);
        Engine::frame(kDt);
        now += kDt;
        for (const Touch& t : Input::touches()) seen.push_back({f, t.phase, t.position});
    }
    ASSERT_TRUE(runner.finished());
    // Frame 3 is the first at or after 0.05 s; y is flipped from the script's top-left origin.
    const std::vector<Seen> expected = {{3, TouchPhase::Began, {100, 60}},
                                        {4, TouchPhase::Moved, {100, 80}},
                                        {5, TouchPhase::Ended, {130, 80}},
                                        {8, TouchPhase::Began, {10, 10}},
                                        {9, TouchPhase::Ended, {10, 10}}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].frame, expected[i].frame) << i;
        EXPECT_EQ(seen[i].phase, expected[i].phase) << i;
        EXPECT_EQ(seen[i].pos, expected[i].pos) << i;
    }
}

// A card that comes up over the screen at a moment the script cannot know is closed through its
// own button while the script waits; the wait then ends and the step after it reaches its target.
TEST_F(InputScriptRun, WaitForClosesWhatItIsToldToDismissWhenItComesUp) {
    SceneManager::Register("UI", [](Scene&) {});
    SceneManager::LoadSceneNow("UI");
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>()->stretch();
    canvas->AddComponent<Canvas>();
    auto button = [](GameObject* parent, const char* name, glm::vec2 at) {
        GameObject* go = GameObject::Create(name, parent->transform());
        go->AddComponent<RectTransform>()->place(at, {300, 150});
        auto* b = go->AddComponent<Button>();
        b->targetGraphic = go->AddComponent<Image>();
        return b;
    };
    int targetClicks = 0, closeClicks = 0;
    button(canvas, "Target", {0.5f, 0.5f})->AddListener([&] { ++targetClicks; });
    GameObject* card = GameObject::Create("Card", canvas->transform());
    card->AddComponent<RectTransform>()->stretch();
    card->AddComponent<Image>()->blockTouches = true;
    button(card, "Close", {0.8f, 0.9f})->AddListener([&] {
        ++closeClicks;
        card->SetActive(false);
    });
    card->SetActive(false);

    std::string err;
    auto script = parseScript(
        R"([{"at": 0.3, "waitFor": "Canvas/Target", "dismiss": "Canvas/Card/Close"}, {"tap": "Canvas/Target"}])", &err);
    ASSERT_TRUE(script) << err;
    automation::ScriptRunner runner(*script);
    double now = 0.0;
    for (int f = 0; f < 120 && !runner.finished(); ++f) {
        if (f == 10) card->SetActive(true);  // before the wait starts: it covers the target
        runner.beforeFrame(now, kDt);
        Engine::frame(kDt);
        now += kDt;
    }
    EXPECT_TRUE(runner.finished());
    EXPECT_FALSE(runner.failed()) << runner.failure();
    EXPECT_EQ(closeClicks, 1);
    EXPECT_EQ(targetClicks, 1);
}

}  // namespace
}  // namespace cs
