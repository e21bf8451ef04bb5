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

    Input::beginFrame();
    auto sys = systems();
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
            c->Start();
            if (!wasFull && fullSnapshotTaken_) {
                visiting = &fullSnapshot_;
                i = static_cast<size_t>(std::find(fullSnapshot_.begin(), fullSnapshot_.end(), c) - fullSnapshot_.begin());
            }
        }
        if (c->usesUpdate_) updaters.push_back(c);
        if (c->usesLateUpdate_) lateUpdaters.push_back(c);
        if (c->usesFixedUpdate_) fixedUpdaters.push_back(c);
    }
    startPassOpen_ = false;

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

    for (Component* c : updaters)
        if (c->usesUpdate_ && runnable(c)) c->Update();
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
    const std::string sceneBefore = timed ? SceneManager::activeSceneName() : std::string();
    SceneManager::endOfFrame();
    if (timed) {
        lap(phases.endOfFrame);
        phases.sceneLoads = SceneManager::activeSceneName() != sceneBefore ? 1 : 0;
        phases_ = phases;
    }
}

void Engine::reset() {
    SceneManager::shutdown();
    Tweens::KillAll();
    Input::reset();
    Time::reset();
    Physics::resetSettings();
    accumulator = 0.0f;
}

}  // namespace cs
