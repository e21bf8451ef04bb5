#include "engine/Engine.h"

#include <algorithm>
#include <chrono>

#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace cs {
namespace {
std::vector<EngineSystem*>& systems() {
    static std::vector<EngineSystem*> v;
    return v;
}
float accumulator = 0.0f;

}  // namespace

void Engine::addSystem(EngineSystem* s) {
    if (std::find(systems().begin(), systems().end(), s) == systems().end()) systems().push_back(s);
}

void Engine::removeSystem(EngineSystem* s) { std::erase(systems(), s); }

void Engine::sequenceOffRoster(Component* c) {
    if (Scene* s = c->gameObject()->scene()) s->joinRoster(c);
    if (sequencePassOpen_ && c->bornAt_ < snapshotSerial_ && !fullSnapshotTaken_) takeFullSnapshot();
}

void Engine::mayRunOffRoster(Component* c) {
    if (Scene* s = c->gameObject()->scene()) s->joinRoster(c);
    // Woken by an earlier component's Start: the original snapshot would start it in this pass.
    if (startPassOpen_ && c->bornAt_ < snapshotSerial_ && !fullSnapshotTaken_) takeFullSnapshot();
}

void Engine::beforeComponentsMove() {
    if (sequencePassOpen_ && !fullSnapshotTaken_) takeFullSnapshot();
}

namespace {
bool runnableNow(const Component* c) { return c->isActiveAndEnabled() && !c->gameObject()->destroyPending(); }
}  // namespace

uint64_t Engine::listKey(const Component* c) {
    const Scene* s = c->gameObject()->scene();
    return (s && s->persistent() ? uint64_t{1} << 63 : 0) | c->order_;
}

bool Engine::couldRunAtStartPass(const Component* c) {
    return c->flippedAt_ == snapshotSerial_ ? c->couldRunAtStartPass_ : runnableNow(c);
}

void Engine::beforeRunnableFlip(Component* c) {
    if (pass_ == Pass::Outside || pass_ == Pass::Input || c->flippedAt_ == snapshotSerial_) return;
    // Not passed yet: the Start pass sees it as it will be.
    if (pass_ == Pass::Starts && (!starting_ || listKey(c) > listKey(starting_))) return;
    c->couldRunAtStartPass_ = runnableNow(c);
    c->flippedAt_ = snapshotSerial_;
}

void Engine::updaterWoken(Component* c) {
    if (Scene* s = c->gameObject()->scene()) s->joinRoster(c);
    // Before this frame's roster is taken the refresh brings it in; after the Update pass it waits.
    if (pass_ == Pass::Outside || pass_ == Pass::Input || pass_ == Pass::AfterUpdate) return;
    // Not started yet: whatever made it able to run has brought it to the Start pass already.
    if (!c->started_ || c->updateListedAt_ == snapshotSerial_ || c->bornAt_ >= snapshotSerial_) return;
    const uint64_t key = listKey(c);
    std::vector<Component*>& list = updateList_;
    size_t from = 0;
    if (pass_ == Pass::Starts) {
        // Still ahead of the Start pass: it has to visit it, as the whole snapshot.
        if (starting_ && key > listKey(starting_)) {
            if (!fullSnapshotTaken_) takeFullSnapshot();
            return;
        }
    } else if (pass_ == Pass::Update) {
        if (updating_ >= list.size() || key <= listKey(list[updating_])) return;  // its turn has gone
        from = updating_ + 1;
    }
    if (!couldRunAtStartPass(c)) return;
    auto at = std::upper_bound(list.begin() + static_cast<std::ptrdiff_t>(from), list.end(), key,
                               [](uint64_t k, const Component* o) { return k < listKey(o); });
    list.insert(at, c);
    c->updateListedAt_ = snapshotSerial_;
}

void Engine::takeFullSnapshot() {
    // Scenes only grow during a frame (destroys and moves wait, or come here first), so the scenes'
    // components without the ones that joined after the snapshot are the snapshot.
    fullSnapshot_.clear();
    for (Scene* s : SceneManager::loadedScenes())
        for (Component* c : s->components_)
            if (c->bornAt_ < snapshotSerial_) fullSnapshot_.push_back(c);
    fullSnapshotTaken_ = true;
}

void Engine::frame(float dt) {
    inFrame_ = true;
    Time::frameCount++;
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = Time::suspended ? 0.0f : dt * Time::timeScale;
    Time::smoothDeltaTime =
        Time::frameCount == 1 ? Time::deltaTime : 0.8f * Time::smoothDeltaTime + 0.2f * Time::deltaTime;
    Time::time += Time::deltaTime;
    Time::unscaledTime += dt;
    Time::realtimeSinceStartup += dt;

    // Phase clock: a few reads of the steady clock, and only when the frame stats asked for it.
    const bool timed = measurePhases;
    using Clock = std::chrono::steady_clock;
    Clock::time_point mark = timed ? Clock::now() : Clock::time_point{};
    auto lap = [&](double& into) {
        if (!timed) return;
        const Clock::time_point now = Clock::now();
        into = std::chrono::duration<double, std::milli>(now - mark).count();
        mark = now;
    };
    FramePhases phases;

    pass_ = Pass::Input;
    Input::beginFrame();
    // A copy, as a system may come or go during the frame; kept between frames so it never allocates.
    std::vector<EngineSystem*>& sys = systemsThisFrame_;
    sys = systems();
    for (auto* s : sys) s->afterInput();

    // Lists for the whole frame: a component created during this frame starts next frame, and
    // nothing is deleted before the end of the frame, so the pointers stay valid.
    std::vector<Component*>& live = frameList_;
    std::vector<Component*>& updaters = updateList_;
    std::vector<Component*>& lateUpdaters = lateUpdateList_;
    std::vector<Component*>& fixedUpdaters = fixedUpdateList_;
    live.clear();
    updaters.clear();
    lateUpdaters.clear();
    fixedUpdaters.clear();
    auto runnable = [](Component* c) { return c->isActiveAndEnabled() && !c->gameObject()->destroyPending(); };
    // Copy first: a Start may create components or move objects to the persistent scene.
    lap(phases.input);
    ++snapshotSerial_;
    for (Scene* s : SceneManager::loadedScenes()) {
        s->refreshRoster();
        live.insert(live.end(), s->roster_.begin(), s->roster_.end());
    }
    startPassOpen_ = sequencePassOpen_ = true;
    fullSnapshotTaken_ = false;
    pass_ = Pass::Starts;
    // A Start that wakes a component off the roster, or hands one a sequence, brings in the whole
    // snapshot from the component being started on.
    const std::vector<Component*>* visiting = &live;
    for (size_t i = 0; i < visiting->size(); ++i) {
        Component* c = (*visiting)[i];
        if (c->started_ && !(c->usesUpdate_ || c->usesLateUpdate_ || c->usesFixedUpdate_)) continue;
        if (!runnable(c)) continue;
        if (!c->started_) {
            c->started_ = true;
            ++phases.started;
            const bool wasFull = fullSnapshotTaken_;
            starting_ = c;
            c->Start();
            starting_ = nullptr;
            if (!wasFull && fullSnapshotTaken_) {
                visiting = &fullSnapshot_;
                i = static_cast<size_t>(std::find(fullSnapshot_.begin(), fullSnapshot_.end(), c) - fullSnapshot_.begin());
            }
        }
        if (c->usesUpdate_) {
            updaters.push_back(c);
            c->updateListedAt_ = snapshotSerial_;
        }
        if (c->usesLateUpdate_) lateUpdaters.push_back(c);
        if (c->usesFixedUpdate_) fixedUpdaters.push_back(c);
    }
    startPassOpen_ = false;
    pass_ = Pass::Fixed;

    lap(phases.starts);
    accumulator += Time::deltaTime;
    int steps = 0;
    while (accumulator + 1e-6f >= Time::fixedDeltaTime && steps < maxFixedStepsPerFrame) {
        accumulator -= Time::fixedDeltaTime;
        ++steps;
        Time::inFixedStep = true;
        for (Component* c : fixedUpdaters)
            if (c->usesFixedUpdate_ && runnable(c)) c->FixedUpdate();
        for (auto* s : sys) s->simulate(Time::fixedDeltaTime);
        Time::fixedTime += Time::fixedDeltaTime;
        Time::inFixedStep = false;
    }
    if (steps == maxFixedStepsPerFrame) accumulator = std::min(accumulator, Time::fixedDeltaTime);
    phases.fixedSteps = steps;
    lap(phases.fixed);

    // By index: a component woken during the pass may join the list after the one running.
    pass_ = Pass::Update;
    for (updating_ = 0; updating_ < updaters.size(); ++updating_) {
        Component* c = updaters[updating_];
        if (c->usesUpdate_ && runnable(c)) c->Update();
    }
    pass_ = Pass::AfterUpdate;
    lap(phases.update);
    // Sequences step over the snapshot in scene order. The roster holds every component that had
    // one; one that got its first sequence while off the roster brings in the whole snapshot,
    // from the component being stepped on when it happens in this pass.
    const std::vector<Component*>* stepping = fullSnapshotTaken_ ? &fullSnapshot_ : &live;
    for (size_t i = 0; i < stepping->size(); ++i) {
        Component* c = (*stepping)[i];
        if (c->coroutines_.empty() || c->gameObject()->destroyPending()) continue;
        const bool wasFull = fullSnapshotTaken_;
        c->stepCoroutines();
        if (!wasFull && fullSnapshotTaken_) {
            stepping = &fullSnapshot_;
            i = static_cast<size_t>(std::find(fullSnapshot_.begin(), fullSnapshot_.end(), c) - fullSnapshot_.begin());
        }
    }
    sequencePassOpen_ = false;
    fullSnapshot_.clear();
    for (Component* c : lateUpdaters)
        if (c->usesLateUpdate_ && runnable(c)) c->LateUpdate();
    Tweens::UpdateAll(Time::deltaTime, dt);
    lap(phases.late);
    for (auto* s : sys) s->render();
    lap(phases.render);
    inFrame_ = false;
    pass_ = Pass::Outside;
    const std::string sceneBefore = timed ? SceneManager::activeSceneName() : std::string();
    SceneManager::endOfFrame();
    if (timed) {
        lap(phases.endOfFrame);
        phases.sceneLoads = SceneManager::activeSceneName() != sceneBefore ? 1 : 0;
        phases_ = phases;
    }
}

void Engine::reset() {
    pass_ = Pass::Outside;
    starting_ = nullptr;
    SceneManager::shutdown();
    Tweens::KillAll();
    Input::reset();
    Time::reset();
    Physics::resetSettings();
    accumulator = 0.0f;
}

}  // namespace cs
