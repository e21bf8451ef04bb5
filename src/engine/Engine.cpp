#include "engine/Engine.h"

#include <algorithm>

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

void Engine::frame(float dt) {
    // Lambdas share this member's access to the scene's component lists.
    auto snapshot = [] {
        std::vector<Component*> out;
        for (Scene* s : SceneManager::loadedScenes())
            out.insert(out.end(), s->components_.begin(), s->components_.end());
        return out;
    };
    auto forEachLive = [&](auto fn) {
        for (Component* c : snapshot())
            if (c->isActiveAndEnabled() && !c->gameObject()->destroyPending()) fn(c);
    };
    Time::frameCount++;
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = dt * Time::timeScale;
    Time::smoothDeltaTime = Time::frameCount == 1 ? Time::deltaTime : 0.8f * Time::smoothDeltaTime + 0.2f * Time::deltaTime;
    Time::time += Time::deltaTime;
    Time::unscaledTime += dt;
    Time::realtimeSinceStartup += dt;

    Input::beginFrame();
    auto sys = systems();
    for (auto* s : sys) s->afterInput();

    forEachLive([](Component* c) {
        if (!c->started_) {
            c->started_ = true;
            c->Start();
        }
    });

    accumulator += Time::deltaTime;
    int steps = 0;
    while (accumulator + 1e-6f >= Time::fixedDeltaTime && steps < maxFixedStepsPerFrame) {
        accumulator -= Time::fixedDeltaTime;
        ++steps;
        Time::inFixedStep = true;
        forEachLive([](Component* c) {
            if (c->started_) c->FixedUpdate();
        });
        for (auto* s : sys) s->simulate(Time::fixedDeltaTime);
        Time::fixedTime += Time::fixedDeltaTime;
        Time::inFixedStep = false;
    }
    if (steps == maxFixedStepsPerFrame) accumulator = std::min(accumulator, Time::fixedDeltaTime);

    forEachLive([](Component* c) {
        if (c->started_) c->Update();
    });
    for (Component* c : snapshot())
        if (!c->gameObject()->destroyPending()) c->stepCoroutines();
    forEachLive([](Component* c) {
        if (c->started_) c->LateUpdate();
    });
    Tweens::UpdateAll(Time::deltaTime, dt);
    for (auto* s : sys) s->render();
    SceneManager::endOfFrame();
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
