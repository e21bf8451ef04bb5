// Cost of one physics step with a board's worth of boxes: a few vehicles driving into a field of
// parked (kinematic) ones, and the worst case of every box dynamic. Contacts are dispatched to a
// listener on every box, as the game's vehicles have one.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace {
using namespace cs;

struct Listener : Component {
    int events = 0;
    void OnCollisionEnter(Collider*) override { ++events; }
    void OnCollisionStay(Collider*) override { ++events; }
    void OnTriggerEnter(Collider*) override { ++events; }
    void OnTriggerStay(Collider*) override { ++events; }
};

// 60 vehicle-sized boxes on a 10 x 6 grid of 2-unit cells; the first `dynamic` of them drive
// along +Z, the rest are parked. Boxes on the border rows carry a trigger zone too.
void buildBoard(int dynamic) {
    Engine::reset();
    Physics::resetSettings();
    Physics::gravity = glm::vec3(0.0f);
    GameObject::Create("floor")->AddComponent<BoxCollider>()->setSize({40, 0.2f, 40});
    int n = 0;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 10; ++c, ++n) {
            GameObject* go = GameObject::Create("car");
            go->transform()->setLocalPosition({(c - 4.5f) * 2.0f, 0.6f, (r - 2.5f) * 2.0f});
            go->AddComponent<BoxCollider>()->setSize({1.5f, 1.0f, 1.5f});
            auto* rb = go->AddComponent<Rigidbody>();
            rb->setConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
            rb->setKinematic(n >= dynamic);
            if (n < dynamic) rb->setVelocity({0, 0, 8});
            go->AddComponent<Listener>();
        }
    }
    for (int side : {-1, 1}) {
        GameObject* zone = GameObject::Create("exitZone");
        zone->transform()->setLocalPosition({0, 0.6f, side * 7.0f});
        auto* col = zone->AddComponent<BoxCollider>();
        col->setSize({20, 1, 1});
        col->setIsTrigger(true);
    }
    Physics::SyncTransforms();
}

void stepBoard(benchmark::State& state, int dynamic) {
    buildBoard(dynamic);
    PhysicsWorld& world = Physics::ensureWorld();
    long steps = 0;
    for (auto _ : state) {
        world.step(Time::fixedDeltaTime);
        // Keep the drivers moving so contacts go on arising instead of the board settling.
        if (++steps % 150 == 0) {
            state.PauseTiming();
            buildBoard(dynamic);
            state.ResumeTiming();
        }
    }
    state.counters["contacts"] = world.contactPairs();
    state.counters["bodies"] = world.bodiesInWorld();
    Engine::reset();
}

void BM_Step_10Dynamic50Kinematic(benchmark::State& state) { stepBoard(state, 10); }
void BM_Step_60Dynamic(benchmark::State& state) { stepBoard(state, 60); }
void BM_Raycast_60Boxes(benchmark::State& state) {
    buildBoard(10);
    RaycastHit hit;
    float x = -9.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Physics::Raycast({x, 10, -5}, {0, -1, 0}, &hit, 20.0f));
        x = x > 9.0f ? -9.0f : x + 0.37f;
    }
    Engine::reset();
}

BENCHMARK(BM_Step_10Dynamic50Kinematic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step_60Dynamic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raycast_60Boxes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
