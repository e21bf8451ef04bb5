// The engine behaviours game code relies on, asserted frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Sequence.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

using test::EngineFixture;

// Steps the engine frame by frame and checks on which frame, and in which order, callbacks,
// sequences, tweens, scene switches, touches and lookups take effect. Recorder components write
// their callbacks through this pointer into the log of the running fixture, while the later probes
// note Time::frameCount or write to a vector owned by the test. Little happens between frames: a
// test sets up objects, runs frames, then compares. Destroyed objects stay in memory until the
// frame ends, so tests run one more frame wherever they need them gone.
std::vector<std::string>* journal = nullptr;

struct Recorder : Component {
    std::string id = "r";
    // Entries read "id:phase", for example "r:Awake". Without a journal the call does nothing, so
    // a Recorder can outlive the fixture's log.
    void note(const std::string& what) {
        if (journal) journal->push_back(id + ":" + what);
    }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void LateUpdate() override { note("LateUpdate"); }
    void FixedUpdate() override { note("FixedUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
};

// Scenes A and B each build one object with a name of its own, so a lookup by name tells which
// scene is loaded. Each test starts in A.
class EngineSemantics : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        journal = &log;
        SceneManager::Register("A", [](Scene&) { GameObject::Create("inA"); });
        SceneManager::Register("B", [](Scene&) { GameObject::Create("inB"); });
        SceneManager::LoadSceneNow("A");
    }
    void TearDown() override {
        // The engine goes down first, while the journal still points at a live log, because
        // callbacks fired by the teardown may still write to it.
        EngineFixture::TearDown();
        journal = nullptr;
    }
    std::vector<std::string> log;
};

TEST_F(EngineSemantics, LifecycleRunsInOrder) {
    GameObject* go = GameObject::Create("obj");
    go->AddComponent<Recorder>();
    // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the first
    // frame.
    EXPECT_EQ(log, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    log.clear();
    // 0.02 s frames: exactly one fixed step per frame.
    Engine::frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
    log.clear();
    go->SetActive(false);
    Engine::frame(0.02f);
    go->SetActive(true);
    go->Destroy();
    Engine::frame(0.02f);
    // The frame spent inactive logs nothing, and reactivation brings OnEnable but no second Start.
    // After Destroy the last frame gives no Update either, only OnDisable and OnDestroy.
    EXPECT_EQ(log, (std::vector<std::string>{"r:OnDisable", "r:OnEnable", "r:OnDisable", "r:OnDestroy"}));
}

TEST_F(EngineSemantics, ComponentsAddedByABuilderWakeAfterTheWholeTreeExists) {
    struct NeedsSibling : Component {
        bool sawSibling = false;
        void Awake() override { sawSibling = GameObject::Find("later") != nullptr; }
    };
    NeedsSibling* probe = nullptr;
    // The probe is added before "later" is created. If Awake ran inside AddComponent here, as it
    // does outside a builder, Find would return null; it has to wait until the builder has
    // returned.
    SceneManager::Register("C", [&](Scene&) {
        probe = GameObject::Create("first")->AddComponent<NeedsSibling>();
        GameObject::Create("later");
    });
    SceneManager::LoadSceneNow("C");
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->sawSibling);
}

TEST_F(EngineSemantics, DestroyInsideALoopIsDeferredToTheEndOfTheFrame) {
    GameObject* parent = GameObject::Create("parent");
    for (int i = 0; i < 3; ++i) GameObject::Create("child" + std::to_string(i), parent->transform());
    Ref<GameObject> second = parent->child(1)->gameObject();
    for (int i = 0; i < parent->transform()->childCount(); ++i) {
        GameObject* c = parent->child(i)->gameObject();
        // Looping by index works only because the child list does not shrink here. If the child
        // left at once, child1 would move to index 0 and the next step, at index 1, would skip it.
        c->Destroy();
        EXPECT_EQ(c->name, "child" + std::to_string(i));  // still addressable
    }
    EXPECT_EQ(parent->transform()->childCount(), 3);
    EXPECT_TRUE(second);
    Engine::frame(kDt);
    EXPECT_EQ(parent->transform()->childCount(), 0);
    EXPECT_FALSE(second);
}

TEST_F(EngineSemantics, FindSeesActiveObjectsOnly) {
    GameObject* a = GameObject::Create("target");
    a->tag = "Draggable";
    EXPECT_EQ(GameObject::Find("target"), a);
    EXPECT_EQ(GameObject::FindWithTag("Draggable"), a);
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("target"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Draggable"), nullptr);
    GameObject* parent = GameObject::Create("p");
    GameObject* kid = GameObject::Create("kid", parent->transform());
    parent->SetActive(false);
    // The kid's own flag stays true; it is the inactive parent that hides it from Find.
    EXPECT_TRUE(kid->activeSelf());
    EXPECT_EQ(GameObject::Find("kid"), nullptr);
}

TEST_F(EngineSemantics, RefToAnObjectOfAnUnloadedSceneReadsEmpty) {
    Ref<GameObject> inA = GameObject::Find("inA");
    GameObject* keeper = GameObject::Create("keeper");
    SceneManager::DontDestroyOnLoad(keeper);
    Ref<GameObject> kept = keeper;
    ASSERT_TRUE(inA);
    SceneManager::LoadScene("B");
    EXPECT_TRUE(inA);  // the switch waits for the end of the frame
    Engine::frame(kDt);
    EXPECT_FALSE(inA);
    EXPECT_TRUE(kept);
    EXPECT_NE(GameObject::Find("inB"), nullptr);
    EXPECT_EQ(SceneManager::activeSceneName(), "B");
}

TEST_F(EngineSemantics, TimeScaleZeroStopsGameTimeButNotRealTime) {
    struct Waiter : Component {
        bool gameDone = false, realDone = false;
        Sequence game() {
            co_await Wait(0.5);
            gameDone = true;
        }
        Sequence real() {
            co_await WaitRealtime(0.5);
            realDone = true;
        }
    };
    GameObject* go = GameObject::Create("w");
    auto* w = go->AddComponent<Waiter>();
    w->StartCoroutine(w->game());
    w->StartCoroutine(w->real());
    float gameTweened = 0, realTweened = 0;
    Tweens::Float(go, 0, 1, 0.5f, [&](float v) { gameTweened = v; })->SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on real time, so it is the counterpart of WaitRealtime,
    // while the tween above follows timeScale like Wait.
    Tweens::Float(go, 0, 1, 0.5f, [&](float v) { realTweened = v; })->SetEase(Ease::Linear)->SetUpdate(true);
    Time::timeScale = 0;
    runSeconds(1.0);
    EXPECT_FALSE(w->gameDone);
    EXPECT_TRUE(w->realDone);
    EXPECT_EQ(gameTweened, 0.0f);
    EXPECT_EQ(realTweened, 1.0f);
    Time::timeScale = 1;
    // Game time starts counting only now, so the full 0.5 s is still to come. The extra 0.05 s
    // leaves room for the end to fall on a whole frame.
    runSeconds(0.55);
    EXPECT_TRUE(w->gameDone);
    EXPECT_EQ(gameTweened, 1.0f);
}

TEST_F(EngineSemantics, WaitResumesOnTheFrameItsTimeIsReached) {
    struct Counter : Component {
        long resumedAt = -1;
        Sequence run() {
            co_await Wait(0.2);
            resumedAt = Time::frameCount;
            co_await NextFrame();
            co_await NextFrame();
            resumedAt2 = Time::frameCount;
        }
        long resumedAt2 = -1;
    };
    auto* c = GameObject::Create("c")->AddComponent<Counter>();
    c->StartCoroutine(c->run());
    frames(30, 0.02f);
    EXPECT_EQ(c->resumedAt, 10);  // 10 frames of 0.02 s
    // The wait begins before frame 1 and ends on frame 10; each NextFrame then adds one frame,
    // giving 12.
    EXPECT_EQ(c->resumedAt2, 12);
}

TEST_F(EngineSemantics, SequencesStopWithTheirOwner) {
    struct Stepper : Component {
        int steps = 0;
        Sequence run() {
            while (true) {
                co_await NextFrame();
                ++steps;
            }
        }
        // Awaits another sequence of the same component, so its own step is counted only after
        // inner has finished.
        Sequence nested() {
            co_await inner();
            ++steps;
        }
        Sequence inner() {
            co_await Wait(0.1);
            steps += 100;
        }
    };
    GameObject* go = GameObject::Create("s");
    auto* s = go->AddComponent<Stepper>();
    s->StartCoroutine(s->run());
    frames(3);
    EXPECT_EQ(s->steps, 3);
    s->setEnabled(false);
    frames(3);
    EXPECT_EQ(s->steps, 3);
    s->setEnabled(true);  // a disabled owner's sequences are gone, not paused
    frames(3);
    EXPECT_EQ(s->steps, 3);

    s->StartCoroutine(s->nested());
    // The inner sequence being awaited is not counted on its own, and the one stopped by the
    // disable no longer counts.
    EXPECT_EQ(s->runningCoroutines(), 1);
    runSeconds(0.2);
    // 3 steps from before, 100 from inner and 1 from nested once inner returns: 104. Any further
    // step of the stopped loop would show up here as well.
    EXPECT_EQ(s->steps, 104);

    bool ran = false;
    s->Invoke([&] { ran = true; }, 0.1);
    // The owner goes before the 0.1 s delay is over, and the pending call has to go with it.
    go->Destroy();
    runSeconds(0.3);
    EXPECT_FALSE(ran);
}

TEST_F(EngineSemantics, AsyncLoadReportsProgressThenSwitches) {
    auto op = SceneManager::LoadSceneAsync("B");
    std::vector<float> progress;
    // The limit of 20 frames turns a load that never finishes into a failed assertion instead of
    // an endless loop.
    while (!op->isDone && progress.size() < 20) {
        Engine::frame(kDt);
        progress.push_back(op->progress);
        if (!op->isDone) {
            EXPECT_EQ(SceneManager::activeSceneName(), "A");
        }
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::activeSceneName(), "B");
    // Three entries make the indexing below valid: the first two must rise, and the one before the
    // last must still be under 1, so that full progress is reported only on the frame that
    // finishes the load.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_GT(progress[1], progress[0]);
    EXPECT_LT(progress[progress.size() - 2], 1.0f);
    EXPECT_EQ(progress.back(), 1.0f);
}

TEST_F(EngineSemantics, TweensDieWithTheirTarget) {
    GameObject* go = GameObject::Create("t");
    bool completed = false;
    Tweens::Move(go->transform(), {10, 0, 0}, 1.0f)->OnComplete([&] { completed = true; });
    runSeconds(0.5);
    go->Destroy();
    runSeconds(1.0);
    EXPECT_FALSE(completed);
    // Counting active tweens shows that the tween was removed, not just that its callback stayed
    // silent.
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(EngineSemantics, YawMinusNinetyReadsBackAsTwoSeventy) {
    GameObject* go = GameObject::Create("car");
    go->transform()->setEulerAngles({0, -90, 0});
    glm::vec3 e = go->transform()->eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3);
    // Angles read back in the range from 0 up to 360, so -90 becomes -90 + 360 = 270. The same
    // turn points forward along -X.
    EXPECT_NEAR(e.y, 270, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
    glm::vec3 f = go->transform()->forward();
    EXPECT_NEAR(f.x, -1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    // A nested pose survives the round trip through world angles.
    GameObject* child = GameObject::Create("c", go->transform());
    child->transform()->setLocalEulerAngles({20, 30, 40});
    glm::vec3 w = child->transform()->eulerAngles();
    glm::quat back = eulerToQuat(w);
    // The angles may come back as a different triple for the same pose, so rotations are compared
    // instead. A quaternion and its negative are the same rotation, hence the absolute value of
    // the dot product.
    EXPECT_NEAR(std::abs(glm::dot(back, child->transform()->rotation())), 1.0f, 1e-5);
}

// Both events arrive before the first frame. The phases are spread over frames, Began on the first
// and Ended on the second, so code that polls once per frame sees both; on the third the touch is
// gone.
TEST_F(EngineSemantics, ATapWithinOneFrameStillBeginsAndEnds) {
    Input::pointerDown(0, {100, 200});
    Input::pointerUp(0, {100, 200});
    Engine::frame(kDt);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Engine::frame(kDt);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Engine::frame(kDt);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(EngineSemantics, PrefsPersistAsThreeTypedSections) {
    PlayerPrefs::SetInt("IsFirsttime", 1);
    PlayerPrefs::SetFloat("MASTER_VOLUME", 0.5f);
    PlayerPrefs::SetString("name", "x");
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("IsFirsttime"), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("MASTER_VOLUME"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "x");
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    PlayerPrefs::DeleteKey("name");
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
}

}  // namespace
}  // namespace cs

namespace cs {
namespace {

// A component with no phase of its own leaves the frame's list once started; a sequence started on
// it later must still run on the very frames it would run on a component that updates every frame,
// whether it was started from an Update or from another component's sequence, before or after it.
struct Probe : Component {
    // Holds three frame numbers after a full run: at the start, after the zero wait and after
    // NextFrame.
    std::vector<long> steps;
    // A zero wait is over at the next step, which may come in the same frame: the frames recorded
    // show every step the engine gave the sequence.
    Sequence probe() {
        steps.push_back(Time::frameCount);
        co_await Wait(0.0);
        steps.push_back(Time::frameCount);
        co_await NextFrame();
        steps.push_back(Time::frameCount);
    }
};
// The empty Update is what matters: it keeps the component among those visited each frame, which
// makes it the reference for the plain Probe.
struct BusyProbe : Probe {
    void Update() override {}
};
// Starts the probes once, on its fourth Update, either directly or through a sequence of its own
// that does so one frame later. By then the components without phases have been started and have
// left the frame's list.
struct Starter : Component {
    std::vector<Probe*> targets;
    bool fromSequence = false;
    int frame = 0;
    Sequence kick() {
        co_await NextFrame();
        for (Probe* p : targets) p->StartCoroutine(p->probe());
    }
    void Update() override {
        if (++frame != 4) return;
        if (fromSequence) StartCoroutine(kick());
        else
            for (Probe* p : targets) p->StartCoroutine(p->probe());
    }
};

TEST_F(EngineSemantics, SequencesOnComponentsWithoutPhasesRunOnTheSameFramesAsOnUpdatingOnes) {
    for (bool fromSequence : {false, true}) {
        SCOPED_TRACE(fromSequence ? "started from a sequence" : "started from an Update");
        auto* earlyQuiet = GameObject::Create("earlyQuiet")->AddComponent<Probe>();
        auto* earlyBusy = GameObject::Create("earlyBusy")->AddComponent<BusyProbe>();
        auto* starter = GameObject::Create("starter")->AddComponent<Starter>();
        auto* lateQuiet = GameObject::Create("lateQuiet")->AddComponent<Probe>();
        auto* lateBusy = GameObject::Create("lateBusy")->AddComponent<BusyProbe>();
        starter->fromSequence = fromSequence;
        starter->targets = {earlyQuiet, earlyBusy, lateQuiet, lateBusy};
        frames(12, kDt);
        // Without the size checks, two sequences that never ran would compare equal as empty
        // lists.
        ASSERT_EQ(earlyBusy->steps.size(), 3u);
        ASSERT_EQ(lateBusy->steps.size(), 3u);
        EXPECT_EQ(earlyQuiet->steps, earlyBusy->steps);
        EXPECT_EQ(lateQuiet->steps, lateBusy->steps);
        for (auto* p : std::vector<Probe*>{earlyQuiet, earlyBusy, lateQuiet, lateBusy}) p->gameObject()->Destroy();
        starter->gameObject()->Destroy();
        // Flushes the destroyed objects so that the second pass starts without the first one's
        // components.
        frames(1, kDt);
    }
}

}  // namespace
}  // namespace cs

namespace cs {
namespace {

// Inactive and disabled components are left out of the frame's visits until something lets them
// run; one woken by an earlier component's Start still starts in that same pass, as it would had it
// been visited all along, and one woken later waits for the next frame.
struct Woken : Component {
    // Must be set before the first frame in which the component can run, as Start and Update use
    // it unchecked.
    std::vector<std::string>* seen = nullptr;
    void Start() override { seen->push_back(name() + ":Start@" + std::to_string(Time::frameCount)); }
    void Update() override { seen->push_back(name() + ":Update@" + std::to_string(Time::frameCount)); }
};
struct Waker : Component {
    Woken* target = nullptr;
    bool byEnable = false;
    bool fromUpdate = false;
    // Undoes whichever way the target was put to sleep: byEnable must match what the test did to
    // it, since enabling a component does not activate its object.
    void wake() {
        if (byEnable)
            target->setEnabled(true);
        else
            target->gameObject()->SetActive(true);
    }
    void Start() override {
        if (!fromUpdate) wake();
    }
    void Update() override {
        if (fromUpdate && Time::frameCount == 3) wake();
    }
};

TEST_F(EngineSemantics, ComponentsWokenDuringAFrameStartWhenTheyWouldHaveBeenVisited) {
    struct Case {
        const char* name;
        bool targetFirst, byEnable, fromUpdate;
        std::vector<std::string> expected;
    };
    // Starts run in creation order, ahead of the Updates. A waker created first wakes the target
    // in frame 1 before the target's turn, so it starts in frame 1. If the target comes first, its
    // turn has passed and it starts in frame 2. Waking from the Update of frame 3 comes after that
    // frame's Starts, so it starts in frame 4.
    const std::vector<Case> cases = {
        {"activated by an earlier Start", false, false, false, {"t:Start@1", "t:Update@1", "t:Update@2"}},
        {"enabled by an earlier Start", false, true, false, {"t:Start@1", "t:Update@1", "t:Update@2"}},
        {"activated by a later Start", true, false, false, {"t:Start@2", "t:Update@2"}},
        {"activated from an Update", false, false, true, {"t:Start@4", "t:Update@4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        auto makeTarget = [&] {
            GameObject* go = GameObject::Create("t");
            auto* w = go->AddComponent<Woken>();
            w->seen = &seen;
            if (c.byEnable)
                w->setEnabled(false);
            else
                go->SetActive(false);
            return w;
        };
        // Creation order decides who is visited first, so the target is made either before or
        // after the waker.
        Woken* target = c.targetFirst ? makeTarget() : nullptr;
        auto* waker = GameObject::Create("waker")->AddComponent<Waker>();
        if (!target) target = makeTarget();
        waker->target = target;
        waker->byEnable = c.byEnable;
        waker->fromUpdate = c.fromUpdate;
        // Frames count from 1 in each case: a fresh engine per case.
        Time::frameCount = 0;
        const int frames = c.fromUpdate ? 4 : 2;
        for (int i = 0; i < frames; ++i) Engine::frame(kDt);
        EXPECT_EQ(seen, c.expected);
        target->gameObject()->Destroy();
        waker->gameObject()->Destroy();
        // The components hold a pointer to this iteration's vector, so they have to be gone before
        // it is.
        Engine::frame(kDt);
    }
}

TEST_F(EngineSemantics, ComponentsWokenInAnyOrderRunInSceneOrder) {
    std::vector<std::string> seen;
    std::vector<Woken*> ws;
    for (const char* n : {"a", "b", "c", "d"}) {
        GameObject* go = GameObject::Create(n);
        auto* w = go->AddComponent<Woken>();
        w->seen = &seen;
        go->SetActive(false);
        ws.push_back(w);
    }
    Time::frameCount = 0;
    Engine::frame(kDt);  // all four inactive: off the frame's visits
    // Woken as c, a, d but expected to run as a, c, d. When b joins a frame later it takes its
    // place between a and c, and its Start comes before any Update of that frame.
    for (int i : {2, 0, 3}) ws[static_cast<size_t>(i)]->gameObject()->SetActive(true);
    Engine::frame(kDt);
    ws[1]->gameObject()->SetActive(true);
    Engine::frame(kDt);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:Start@2", "c:Start@2", "d:Start@2", "a:Update@2", "c:Update@2",
                                              "d:Update@2", "b:Start@3", "a:Update@3", "b:Update@3", "c:Update@3",
                                              "d:Update@3"}));
}

TEST_F(EngineSemantics, FindByTypeFollowsAdditionsDestroysAndMovesToThePersistentScene) {
    struct Marker : Component {};
    struct Other : Component {};
    // Returns names in lookup order, so one comparison checks both which objects are found and how
    // they are ordered.
    auto names = [] {
        std::vector<std::string> out;
        for (Marker* m : FindObjectsOfType<Marker>()) out.push_back(m->name());
        return out;
    };
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Marker>();
    GameObject::Create("x")->AddComponent<Other>();
    GameObject* b = GameObject::Create("b");
    b->AddComponent<Marker>();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    GameObject::Create("c")->AddComponent<Marker>();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    b->Destroy();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));  // pending: no longer found
    Engine::frame(kDt);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
    SceneManager::DontDestroyOnLoad(a);  // the persistent scene comes after the active one
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "a"}));
    // Loading B unloads c along with the old scene; a stays because it was moved to the persistent
    // one.
    SceneManager::LoadSceneNow("B");
    EXPECT_EQ(names(), (std::vector<std::string>{"a"}));
    a->Destroy();
    Engine::frame(kDt);
    EXPECT_TRUE(names().empty());
}

// A type's list is kept through the end-of-frame destroys rather than rebuilt: destroys among the
// entries already listed and among those added since the last lookup, with lookups in between.
TEST_F(EngineSemantics, FindByTypeKeepsOrderThroughDestroysBeforeAndAfterItsLastLookup) {
    struct Marker : Component {};
    struct Other : Component {};
    auto names = [] {
        std::string out;
        for (Marker* m : FindObjectsOfType<Marker>()) out += m->name();
        return out;
    };
    std::vector<GameObject*> objs;
    auto add = [&](const std::string& name) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<Other>();
        // Objects named "_" carry only the other component, which leaves gaps between the markers
        // that a lookup must skip.
        if (name != "_") go->AddComponent<Marker>();
        objs.push_back(go);
        return go;
    };
    for (const char* n : {"a", "_", "b", "c", "_", "d"}) add(n);
    // This lookup matters for more than its result: it sets which entries count as already listed
    // when the destroys below arrive.
    EXPECT_EQ(names(), "abcd");
    add("e");
    add("f");
    add("g");
    // b listed, e and f added after the lookup; the flush takes all three away.
    for (const char* n : {"b", "e", "f"}) GameObject::Find(n)->Destroy();
    Engine::frame(kDt);
    add("h");
    EXPECT_EQ(names(), "acdgh");
    // Destroys on two frames without a lookup between them.
    GameObject::Find("a")->Destroy();
    Engine::frame(kDt);
    GameObject::Find("h")->Destroy();
    add("i");
    Engine::frame(kDt);
    // a went on the first of the two frames and h on the second, while i was added in between and
    // has to come last.
    EXPECT_EQ(names(), "cdgi");
}

}  // namespace
}  // namespace cs
