// The SDK module framework: logging switch, one instance per module type, trimmed names, hub
// events raised only with subscribers, and the console's paging.
#include <gtest/gtest.h>

#include "services/LMDebugConsole.h"
#include "services/LMHub.h"
#include "services/LMModule.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Plays the part of a hub event for the module below. It is a global that outlives each test, so
// SetUp clears it before a scene can subscribe anew.
LMEvent<> testInitialisation;

// A minimal module that counts its own lifecycle calls, so a test can tell a module that was kept
// from one that was built or started twice. The blanks around its name are there to be trimmed.
struct TestModule : LMModuleMain<TestModule> {
    std::string name = "  Test Area ";
    int awakes = 0, starts = 0, inits = 0;
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return name; }
    Color LogColor() const override { return Color::rgb255(0x12, 0xAB, 0xEF); }
    void InitializeCallbacks() override {
        subscription = testInitialisation.Subscribe([this] {
            // Counted before the log call and independent of it, so the count also proves delivery
            // when logging is off.
            ++inits;
            Log("Initialization started");
        });
    }
    void OnAwake() override { ++awakes; }
    void OnStart() override { ++starts; }
    // The handler captures this module, so it must leave the event along with it; otherwise the
    // next Raise would call into a destroyed object.
    void OnDestroy() override { testInitialisation.Unsubscribe(subscription); }
    int subscription = 0;
};

class ModuleFramework : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LMDebugSettings s;
        s.logEnabled = true;
        LMDebugSettings::Override(s);
        testInitialisation.Clear();
        SceneManager::Register("First", [](Scene&) { GameObject::Create("SDK")->AddComponent<TestModule>(); });
        SceneManager::Register("Other", [](Scene&) {});
    }
    void TearDown() override {
        EngineFixture::TearDown();
        LMDebugSettings::Reload();
    }
};

TEST_F(ModuleFramework, LogsVersionWithTrimmedNameAndColourMarkup) {
    // The version line is written while the scene loads, so the capture has to be in place before
    // that.
    LogCapture logs;
    SceneManager::LoadSceneNow("First");
    ASSERT_FALSE(logs.entries().empty());
    // The blanks around the name are gone, and the colour bytes 0x12, 0xAB and 0xEF appear as
    // #12ABEF.
    EXPECT_EQ(logs.entries()[0].message, "<color=#12ABEF>[LM Test Area] Version : 3.1</color>");
}

TEST_F(ModuleFramework, LoggingOffMeansSilenceEvenForErrors) {
    LMDebugSettings off;
    off.logEnabled = false;
    // Replaces the setting made in SetUp, and does so before the load, because the module already
    // logs its version there.
    LMDebugSettings::Override(off);
    LogCapture logs;
    SceneManager::LoadSceneNow("First");
    auto* m = FindObjectOfType<TestModule>();
    ASSERT_NE(m, nullptr);
    m->LogError("bad");
    m->LogWarning("odd");
    testInitialisation.Raise();
    EXPECT_TRUE(logs.entries().empty());
    // Switching the log off silences the output only; the module still receives the event.
    EXPECT_EQ(m->inits, 1);
}

TEST_F(ModuleFramework, ReloadingTheFirstSceneKeepsOneModuleAndOneSubscription) {
    SceneManager::LoadSceneNow("First");
    frames(2);
    // Started after the first load, so the "already initialized" line can only come from the
    // reload.
    LogCapture logs;
    SceneManager::LoadSceneNow("Other");
    SceneManager::LoadSceneNow("First");
    frames(2);
    EXPECT_TRUE(logs.contains("[LM Test Area] Module already initialized"));
    auto modules = FindObjectsOfType<TestModule>(true);
    // The reload creates a second SDK object with its own module. The newcomer has to give way,
    // and the survivor lives in the persistent scene, so loading "Other" did not remove it.
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_TRUE(modules[0]->gameObject()->scene()->persistent());
    EXPECT_EQ(modules[0]->awakes, 1);
    EXPECT_EQ(modules[0]->starts, 1);
    // A subscription left behind by the rejected module would make this 2.
    EXPECT_EQ(testInitialisation.subscriberCount(), 1);
    testInitialisation.Raise();
    EXPECT_EQ(modules[0]->inits, 1);
}

TEST(LMHubEvent, RaisesOnlyToCurrentSubscribers) {
    LMEvent<bool> ev;
    int calls = 0;
    ev.Raise(true);  // nobody listening: nothing happens, nothing fails
    // True adds 1 and false adds 10, so the final 1 means exactly one true arrived; a call after
    // Unsubscribe would have made it 11.
    int id = ev.Subscribe([&](bool v) { calls += v ? 1 : 10; });
    ev.Raise(true);
    ev.Unsubscribe(id);
    ev.Raise(false);
    EXPECT_EQ(calls, 1);
}

class DebugConsole : public test::EngineFixture {};

TEST_F(DebugConsole, DropsRepeatsMarksLevelsAndPagesAtTheLimit) {
    SceneManager::Register("S", [](Scene&) {});
    SceneManager::LoadSceneNow("S");
    LMDebugConsole* c = LMDebugConsole::Instance();
    ASSERT_NE(c, nullptr);
    // The console may already hold lines from before, so pages are counted from the current one
    // and not from 0.
    const int startPage = c->currentPageIndex();
    c->HandleLog("same", LogType::Log);
    c->HandleLog("same", LogType::Log);
    c->HandleLog("oops", LogType::Error);
    c->HandleLog("hmm", LogType::Warning);
    std::string page = c->pageText(startPage);
    EXPECT_NE(page.find("same\n<color=red>oops</color>\n<color=yellow>hmm</color>\n"), std::string::npos);
    EXPECT_EQ(page.find("same\nsame"), std::string::npos);

    const std::string big(1000, 'x');
    size_t before = c->pageText(startPage).size();
    // The number makes each line different. Identical lines are dropped as repeats, so without it
    // the page would never fill and the loop below would not end.
    int added = 0;
    while (c->currentPageIndex() == startPage) c->HandleLog(big + std::to_string(added++), LogType::Log);
    EXPECT_LE(c->pageText(startPage).size(), LMDebugConsole::MaxLogSize);
    EXPECT_GT(c->pageText(startPage).size(), before);
    // The line that no longer fits moves to the new page whole. It carries the number added - 1
    // because the counter went up after its use: after ten lines, the last one ends in 9.
    EXPECT_EQ(c->pageText(startPage + 1), big + std::to_string(added - 1) + "\n");
}

TEST_F(DebugConsole, HearsTheEngineLogAndTogglesWithF1) {
    SceneManager::Register("S", [](Scene&) {});
    SceneManager::LoadSceneNow("S");
    LMDebugConsole* c = LMDebugConsole::Instance();
    Debug::Log("hello from the engine");
    EXPECT_EQ(c->lastMessage(), "hello from the engine");
    EXPECT_FALSE(c->visible());
    Input::keyDown(Key::F1);
    frames(1);
    EXPECT_TRUE(c->visible());
    // One frame handles the key press, and this further one lets the visible console refresh its
    // text.
    frames(1);
    EXPECT_NE(c->text->text.find("hello from the engine"), std::string::npos);
    LMDebug::Log("tinted line", Color::red());
    frames(1);
    EXPECT_NE(c->text->text.find("tinted line"), std::string::npos);
    EXPECT_EQ(c->text->text.find("<color"), std::string::npos);  // markup stays in the pages only
    EXPECT_NE(c->pageText(c->currentPageIndex()).find("<color=#FF0000>tinted line</color>"), std::string::npos);
}

}  // namespace
}  // namespace cs
