// Contact and trigger callbacks, frame by frame: begin once, stay every step, end once, for bodies
// driven by velocity, moved by tweens or by code; body kind switches, the layer matrix, removal in
// the middle of a contact, and the simulation switch.
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsTestSupport.h"

namespace cs {
namespace {

using test::PhysicsFixture;

class PhysicsContacts : public PhysicsFixture {
  protected:
    // Steps the world by hand, one step per call, for tests that switch the frame's stepping off.
    static void steps(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Physics::Simulate(dt);
    }
};

TEST_F(PhysicsContacts, DrivenBoxHitsWall_EnterOnceStayEachStepExitAfterSeparation) {
    GameObject* car = box("car", {0, 0, 0});
    body(car, false);
    auto* driver = car->AddComponent<test::Driver>();
    driver->velocity = {5, 0, 0};
    box("wall", {3, 0, 0});

    frames(60);  // 1 s: reaches the wall after ~0.4 s and keeps pushing
    ASSERT_EQ(count("car", "CollisionEnter"), 1);
    EXPECT_EQ(count("car", "CollisionStay"), static_cast<int>(step() - eventsOf("car").front().step));
    EXPECT_EQ(count("car", "CollisionExit"), 0);
    // The wall stops it: the two unit boxes touch, they do not pass through.
    EXPECT_NEAR(car->transform()->position().x, 2.0f, 0.05f);

    driver->velocity = {-5, 0, 0};
    frames(30);
    expectEnterStayExit("car", "Collision", true);
    expectEnterStayExit("wall", "Collision", true);
    EXPECT_EQ(eventsOf("wall").size(), eventsOf("car").size());
    EXPECT_LT(car->transform()->position().x, 1.0f);
}

// Every way a body can cross a static trigger: the trigger and the body each hear Enter once, Stay
// on every step inside, Exit once.
struct CrossCase {
    const char* name;
    bool kinematic;
    std::function<void(GameObject* mover, GameObject* trigger)> start;
    std::function<void(GameObject* mover, GameObject* trigger)> perFrame;
};

struct PerFrame : Component {
    std::function<void()> fn;
    void Update() override {
        if (fn) fn();
    }
};

class PhysicsCrossing : public PhysicsFixture, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(PhysicsCrossing, CrossesStaticTrigger_EnterStayExit) {
    const CrossCase& c = GetParam();
    GameObject* mover = box("mover", {-4, 0, 0});
    body(mover, c.kinematic);
    GameObject* zone = box("zone", {0, 0, 0}, {1, 1, 1}, true);
    c.start(mover, zone);
    if (c.perFrame) mover->AddComponent<PerFrame>()->fn = [&] { c.perFrame(mover, zone); };

    frames(120);  // 2 s; every mover is well past the zone after 1.6 s
    expectEnterStayExit("mover", "Trigger", true);
    expectEnterStayExit("zone", "Trigger", true);
    // At 5 units/s through a 1-unit zone with unit boxes: inside for about 2 units, 20 steps.
    EXPECT_NEAR(static_cast<int>(eventsOf("zone").size()), 21, 2);
    EXPECT_EQ(count("mover", "CollisionEnter"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Movers, PhysicsCrossing,
    ::testing::Values(
        CrossCase{"KinematicByTween", true,
                  [](GameObject* m, GameObject*) { Tweens::Move(m->transform(), {4, 0, 0}, 1.6f)->SetEase(Ease::Linear); },
                  nullptr},
        CrossCase{"KinematicBySettingPosition", true, [](GameObject*, GameObject*) {},
                  [](GameObject* m, GameObject*) {
                      glm::vec3 p = m->transform()->localPosition();
                      p.x = std::min(4.0f, p.x + 5.0f * Time::deltaTime);
                      m->transform()->setLocalPosition(p);
                  }},
        CrossCase{"KinematicByVelocity", true,
                  [](GameObject* m, GameObject*) { m->GetComponent<Rigidbody>()->setVelocity({5, 0, 0}); }, nullptr},
        CrossCase{"DynamicByVelocity", false,
                  [](GameObject* m, GameObject*) { m->GetComponent<Rigidbody>()->setVelocity({5, 0, 0}); }, nullptr},
        // The trigger is the one moved by code: a static collider still follows its Transform.
        CrossCase{"StaticTriggerMovedOverKinematic", true,
                  [](GameObject* m, GameObject* z) {
                      m->transform()->setLocalPosition({0, 0, 0});
                      z->transform()->setLocalPosition({-4, 0, 0});
                  },
                  [](GameObject*, GameObject* z) {
                      glm::vec3 p = z->transform()->localPosition();
                      p.x = std::min(4.0f, p.x + 5.0f * Time::deltaTime);
                      z->transform()->setLocalPosition(p);
                  }}),
    [](const ::testing::TestParamInfo<CrossCase>& info) { return std::string(info.param.name); });

// Bodies that stood still for many steps keep what Bullet worked out for them; the first move
// after that must count in full: a trigger put down on a parked body, then taken away, and a parked
// body sent off again. Stepped by hand, one step per call.
TEST_F(PhysicsContacts, MovesAfterALongRestCountInFull) {
    constexpr float dt = 0.02f;
    GameObject* parked = box("parked", {0, 0, 0});
    body(parked, true);
    GameObject* zone = box("zone", {0, 0, 10}, {1, 1, 1}, true);
    Physics::autoSimulation = false;
    frames(1);  // starts the components
    steps(30);
    EXPECT_TRUE(log.empty());

    zone->transform()->setLocalPosition({0, 0, 0.5f});
    steps(1);
    EXPECT_EQ(count("parked", "TriggerEnter"), 1);
    EXPECT_EQ(count("zone", "TriggerEnter"), 1);
    steps(30);
    zone->transform()->setLocalPosition({0, 0, 10});
    steps(1);
    EXPECT_EQ(count("parked", "TriggerExit"), 1);

    // Bullet derives a kinematic body's velocity from its move over the step.
    const auto* rb = btRigidBody::upcast(Physics::ensureWorld().objectOf(parked->GetComponent<BoxCollider>()));
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->getLinearVelocity().length(), 0.0f);
    parked->GetComponent<Rigidbody>()->MovePosition({0.5f, 0, 0});
    steps(1);
    EXPECT_NEAR(rb->getLinearVelocity().x(), 0.5f / dt, 1e-2f);
    steps(1);  // and standing still again, none
    EXPECT_EQ(rb->getLinearVelocity().length(), 0.0f);
}

// A trigger resting on a parked body: Stay on every step of a long rest, and any change of either
// box at rest (its size, the other's place by a hair past the edge) is seen on the next step.
TEST_F(PhysicsContacts, TriggerAtRestKeepsStayingAndSeesEveryChange) {
    GameObject* parked = box("parked", {0, 0, 0});
    body(parked, true);
    GameObject* zone = box("zone", {0, 0, 0.9f}, {1, 1, 1}, true);
    Physics::autoSimulation = false;
    frames(1);
    steps(40);
    EXPECT_EQ(count("zone", "TriggerEnter"), 1);
    EXPECT_EQ(count("zone", "TriggerStay"), 39);
    EXPECT_EQ(count("parked", "TriggerStay"), 39);

    auto* sensor = zone->GetComponent<BoxCollider>();
    sensor->setSize({1, 1, 0.5f});  // now 0.65 from the parked box's face
    steps(1);
    EXPECT_EQ(count("zone", "TriggerExit"), 1);
    steps(10);
    EXPECT_EQ(count("zone", "TriggerEnter"), 1);
    sensor->setSize({1, 1, 1});
    steps(1);
    EXPECT_EQ(count("zone", "TriggerEnter"), 2);

    parked->transform()->setLocalPosition({0, 0, -0.2f});  // faces 0.1 apart
    steps(1);
    EXPECT_EQ(count("zone", "TriggerExit"), 2);
    parked->transform()->setLocalPosition({0, 0, -0.05f});  // back into the zone by 0.05
    steps(1);
    EXPECT_EQ(count("zone", "TriggerEnter"), 3);
    EXPECT_EQ(count("parked", "TriggerEnter"), 3);
}

// Listeners that override one callback each: every one hears its own callback on every step,
// however often the others' unused base versions ran before it.
struct OnlyStay : Component {
    int stays = 0;
    void OnTriggerStay(Collider*) override { ++stays; }
};
struct OnlyExit : Component {
    int exits = 0;
    void OnTriggerExit(Collider*) override { ++exits; }
};

TEST_F(PhysicsContacts, ListenerOfOneCallbackHearsItEveryTime) {
    constexpr float dt = 0.02f;
    GameObject* parked = box("parked", {0, 0, 0});
    body(parked, true);
    GameObject* zone = box("zone", {0, 0, 10}, {1, 1, 1}, true);
    auto* stay = zone->AddComponent<OnlyStay>();
    auto* exit = zone->AddComponent<OnlyExit>();
    Physics::autoSimulation = false;
    frames(1);
    for (int round = 1; round <= 3; ++round) {
        zone->transform()->setLocalPosition({0, 0, 0.5f});
        for (int i = 0; i < 5; ++i) Physics::Simulate(dt);
        zone->transform()->setLocalPosition({0, 0, 10});
        Physics::Simulate(dt);
        EXPECT_EQ(stay->stays, 4 * round);
        EXPECT_EQ(exit->exits, round);
    }
    EXPECT_EQ(count("zone", "TriggerEnter"), 3);
}

// A game class may derive from a physics component to listen; the plain ones beside it never hear
// anything and do not get in the way of the listeners after them.
struct ListeningBox : BoxCollider {
    int enters = 0, stays = 0, exits = 0;
    void OnTriggerEnter(Collider*) override { ++enters; }
    void OnTriggerStay(Collider*) override { ++stays; }
    void OnTriggerExit(Collider*) override { ++exits; }
};

TEST_F(PhysicsContacts, ColliderSubclassHearsItsTriggerAndPlainOnesStayOutOfTheWay) {
    GameObject* car = box("car", {0, 0, 10});
    body(car, true);
    GameObject* gate = GameObject::Create("gate");
    gate->AddComponent<BoxCollider>()->setSize({0.2f, 0.2f, 0.2f});  // a plain one first
    auto* sensor = gate->AddComponent<ListeningBox>();
    sensor->setIsTrigger(true);
    auto* stay = gate->AddComponent<OnlyStay>();
    auto* exit = gate->AddComponent<OnlyExit>();
    Physics::autoSimulation = false;
    frames(1);
    for (int round = 1; round <= 2; ++round) {
        car->transform()->setLocalPosition({0, 0, 0.5f});
        steps(4);
        car->transform()->setLocalPosition({0, 0, 10});
        steps(1);
        EXPECT_EQ(sensor->enters, round);
        EXPECT_EQ(sensor->stays, 3 * round);
        EXPECT_EQ(sensor->exits, round);
        // The plain solid box pairs with nothing here (static against kinematic): every call the
        // object's listeners get comes from the sensor.
        EXPECT_EQ(stay->stays, 3 * round);
        EXPECT_EQ(exit->exits, round);
    }
    EXPECT_EQ(count("car", "TriggerEnter"), 2);
    EXPECT_EQ(count("car", "TriggerStay"), 6);
    EXPECT_EQ(count("car", "TriggerExit"), 2);
}

TEST_F(PhysicsContacts, KinematicSwitchKeepsBodyAndContacts) {
    GameObject* car = box("car", {0, 0, 0});
    Rigidbody* rb = body(car, true);
    box("zone", {0, 0, 0}, {3, 3, 3}, true);
    box("wall", {4, 0, 0});

    frames(6);
    ASSERT_EQ(count("car", "TriggerEnter"), 1);
    // Toggling the kind while inside neither ends nor restarts the trigger contact.
    for (int i = 0; i < 4; ++i) {
        rb->setKinematic(!rb->isKinematic());
        frames(3);
    }
    EXPECT_EQ(count("car", "TriggerEnter"), 1);
    EXPECT_EQ(count("car", "TriggerExit"), 0);
    EXPECT_TRUE(rb->isKinematic());

    // Dynamic again, it drives off under its velocity, leaves the zone and hits the wall.
    rb->setKinematic(false);
    rb->setVelocity({5, 0, 0});
    EXPECT_FLOAT_EQ(rb->velocity().x, 5.0f);
    frames(60);
    expectEnterStayExit("zone", "Trigger", true);
    EXPECT_EQ(count("car", "CollisionEnter"), 1);
    EXPECT_NEAR(car->transform()->position().x, 3.0f, 0.05f);

    // Kinematic drops the motion; a kinematic body next to a static wall reports nothing.
    rb->setKinematic(true);
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
    frames(3);
    EXPECT_EQ(count("car", "CollisionExit"), 1);
    EXPECT_NEAR(car->transform()->position().x, 3.0f, 0.05f);
}

// A vehicle's contact rule: on the first contact stop, become kinematic, set back and go back to
// the parked layer, all from inside the callback.
struct StopOnHit : Component {
    int hits = 0;
    float setBack = 0.35f;
    void OnCollisionEnter(Collider*) override {
        ++hits;
        GetComponent<test::Driver>()->setEnabled(false);
        GetComponent<Rigidbody>()->setKinematic(true);
        transform()->setLocalPosition(transform()->localPosition() - glm::vec3(setBack, 0, 0));
        gameObject()->layer = LayerMask::Vehicles;
    }
};

TEST_F(PhysicsContacts, SwitchToKinematicInsideCallback_StopsAndSetsBack) {
    GameObject* car = box("car", {0, 0, 0});
    car->layer = LayerMask::MovingVehicle;
    body(car, false);
    car->AddComponent<test::Driver>()->velocity = {5, 0, 0};
    auto* rule = car->AddComponent<StopOnHit>();
    GameObject* parked = box("parked", {3, 0, 0});
    parked->layer = LayerMask::Vehicles;
    body(parked, true);

    frames(90);
    EXPECT_EQ(rule->hits, 1);
    // Touching at x = 2 (unit boxes 3 apart), then set back. Contacts are found at the steps, so the
    // car may be reported up to one step's travel (0.1) deep.
    float x = car->transform()->position().x;
    EXPECT_GE(x, 2.0f - rule->setBack - 0.01f);
    EXPECT_LE(x, 2.0f + 0.1f - rule->setBack + 0.01f);
    frames(30);
    EXPECT_EQ(car->transform()->position().x, x);  // it stays where it was set
    EXPECT_EQ(parked->transform()->position(), glm::vec3(3, 0, 0));
    EXPECT_TRUE(car->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(count("parked", "CollisionEnter"), 1);
    EXPECT_EQ(count("parked", "CollisionExit"), 1);  // two kinematic bodies: the contact ends
    EXPECT_EQ(count("parked", "CollisionStay"), 0);
}

struct LayerCase {
    const char* name;
    int moverLayer, otherLayer;
    bool otherIsTrigger;
    std::function<void()> configure;
    bool expectContact;
};

class PhysicsLayers : public PhysicsFixture, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(PhysicsLayers, MatrixDecidesWhetherPairTouches) {
    const LayerCase& c = GetParam();
    if (c.configure) c.configure();
    GameObject* mover = box("mover", {-3, 0, 0});
    mover->layer = c.moverLayer;
    body(mover, false)->setVelocity({5, 0, 0});
    GameObject* other = box("other", {0, 0, 0}, {1, 1, 1}, c.otherIsTrigger);
    other->layer = c.otherLayer;
    frames(60);
    EXPECT_EQ(static_cast<int>(eventsOf("mover").size()) > 0, c.expectContact);
    EXPECT_EQ(static_cast<int>(eventsOf("other").size()) > 0, c.expectContact);
    // Nothing stops an ignored mover.
    if (!c.expectContact) {
        EXPECT_GT(mover->transform()->position().x, 1.0f);
    }
}

constexpr int kDefault = LayerMask::Default;
constexpr int kHurdle = LayerMask::Hurdle;

INSTANTIATE_TEST_SUITE_P(
    Pairs, PhysicsLayers,
    ::testing::Values(LayerCase{"DefaultsTouch", kDefault, kDefault, false, nullptr, true},
                      LayerCase{"IgnoredPair", kDefault, kHurdle, false,
                                [] { Physics::IgnoreLayerCollision(kDefault, kHurdle); }, false},
                      LayerCase{"IgnoredPairSwappedArguments", kHurdle, kDefault, false,
                                [] { Physics::IgnoreLayerCollision(kDefault, kHurdle); }, false},
                      LayerCase{"IgnoreRestored", kDefault, kHurdle, false,
                                [] {
                                    Physics::IgnoreLayerCollision(kDefault, kHurdle);
                                    Physics::IgnoreLayerCollision(kHurdle, kDefault, false);
                                },
                                true},
                      LayerCase{"CommittedVehiclePassesParkedOne", LayerMask::IgnoreVehicle, LayerMask::Vehicles, false,
                                nullptr, false},
                      LayerCase{"CommittedVehiclePassesHurdle", LayerMask::IgnoreVehicle, kHurdle, false, nullptr, false},
                      LayerCase{"CommittedVehicleStillFiresTriggers", LayerMask::IgnoreVehicle, kDefault, true, nullptr,
                                true},
                      LayerCase{"DrivingVehicleHitsParkedOne", LayerMask::MovingVehicle, LayerMask::Vehicles, false,
                                nullptr, true}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsContacts, LayerChangeDuringContactEndsIt) {
    GameObject* car = box("car", {0, 0, 0});
    car->layer = LayerMask::MovingVehicle;
    body(car, false);
    car->AddComponent<test::Driver>()->velocity = {5, 0, 0};
    GameObject* parked = box("parked", {3, 0, 0});
    parked->layer = LayerMask::Vehicles;
    frames(30);
    ASSERT_EQ(count("car", "CollisionEnter"), 1);
    car->layer = LayerMask::NameToLayer("ignoreVehicle");
    frames(30);
    EXPECT_EQ(count("car", "CollisionExit"), 1);
    EXPECT_EQ(eventsOf("car").back().what, "CollisionExit");
    EXPECT_GT(car->transform()->position().x, 4.0f);  // drove through
}

// Destroys or hides the other party from inside a callback.
struct Remover : Component {
    enum Mode { Destroy, Deactivate, DisableCollider } mode = Destroy;
    int calls = 0;
    void OnCollisionEnter(Collider* other) override {
        ++calls;
        switch (mode) {
            case Destroy: other->gameObject()->Destroy(); break;
            case Deactivate: other->gameObject()->SetActive(false); break;
            case DisableCollider: other->setEnabled(false); break;
        }
    }
};

class PhysicsRemoval : public PhysicsFixture, public ::testing::WithParamInterface<Remover::Mode> {};

TEST_P(PhysicsRemoval, OtherRemovedInCallback_NoCallbackToItAfterwards) {
    GameObject* car = box("car", {0, 0, 0});
    body(car, false);
    car->AddComponent<test::Driver>()->velocity = {5, 0, 0};
    GameObject* wall = box("wall", {3, 0, 0});
    wall->AddComponent<Remover>()->mode = GetParam();
    GameObject* zone = box("zone", {2, 0, 0}, {3, 3, 3}, true);  // the car is inside it throughout
    (void)zone;

    frames(40);  // reaches the wall after 2 units, 20 steps
    ASSERT_EQ(count("wall", "CollisionEnter"), 1);
    uint64_t removedAt = eventsOf("wall").front().step;
    frames(40);
    // The car hears nothing after the step it was removed in; the wall and the zone hear it leave once.
    for (auto& e : eventsOf("car")) EXPECT_LE(e.step, removedAt) << e.what << " from " << e.other;
    EXPECT_EQ(count("wall", "CollisionExit"), 1);
    EXPECT_EQ(count("zone", "TriggerExit"), 1);
    EXPECT_EQ(wall->GetComponent<Remover>()->calls, 1);
    for (auto& e : eventsOf("zone")) EXPECT_LE(e.step, removedAt + 1) << e.what;
}

INSTANTIATE_TEST_SUITE_P(Modes, PhysicsRemoval,
                         ::testing::Values(Remover::Destroy, Remover::Deactivate, Remover::DisableCollider));

TEST_F(PhysicsContacts, SceneUnloadMidContactIsQuiet) {
    SceneManager::Register("Lot", [this](Scene&) {
        GameObject* car = box("car", {0, 0, 0});
        body(car, false);
        car->AddComponent<test::Driver>()->velocity = {5, 0, 0};
        box("wall", {2.5f, 0, 0});
        box("zone", {0, 0, 0}, {4, 4, 4}, true);
    });
    SceneManager::LoadSceneNow("Lot");
    frames(30);
    ASSERT_GT(count("car", "CollisionStay"), 0);
    ASSERT_GT(count("zone", "TriggerStay"), 0);
    size_t before = log.size();
    // Reload: everything is torn down together, so there is no survivor to tell.
    SceneManager::LoadSceneNow("Lot");
    EXPECT_EQ(log.size(), before);
    Physics::SyncTransforms();
    EXPECT_EQ(Physics::ensureWorld().bodiesInWorld(), 3);  // the new scene's car, wall and zone
    EXPECT_EQ(Physics::ensureWorld().contactPairs(), 0);
    frames(30);
    EXPECT_GT(count("car", "CollisionEnter"), 1);  // the new car's first contact
}

TEST_F(PhysicsContacts, AutoSimulationOff_NoStepsNoCallbacks) {
    Physics::autoSimulation = false;
    GameObject* car = box("car", {0, 0, 0});
    Rigidbody* rb = body(car, false);
    rb->setVelocity({5, 0, 0});
    box("wall", {0.5f, 0, 0});  // already overlapping
    frames(30);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(car->transform()->position(), glm::vec3(0.0f));
    // A step by hand still simulates and reports.
    Physics::Simulate(0.02f);
    EXPECT_EQ(count("car", "CollisionEnter"), 1);
}

TEST_F(PhysicsContacts, ChildTriggerOfBodyReportsToChildAndBody) {
    GameObject* car = box("car", {-4, 0, 0});
    body(car, true)->setVelocity({5, 0, 0});
    GameObject* sensor = GameObject::Create("sensor", car->transform());
    sensor->transform()->setLocalPosition({1, 0, 0});
    auto* col = sensor->AddComponent<BoxCollider>();
    col->setIsTrigger(true);
    sensor->AddComponent<test::ContactRecorder>()->log = &log;
    box("post", {0, 0, 0});  // static, solid: only the trigger reacts to it

    EXPECT_EQ(col->attachedRigidbody(), car->GetComponent<Rigidbody>());
    frames(60);
    EXPECT_EQ(count("sensor", "TriggerEnter"), 1);
    EXPECT_EQ(count("car", "TriggerEnter"), 1);  // through its body
    EXPECT_EQ(count("post", "TriggerEnter"), 1);
    EXPECT_EQ(count("car", "CollisionEnter"), 0);  // kinematic against static: silent

    // Detached to the root it is a static collider of its own and no longer speaks for the car.
    sensor->transform()->SetParent(nullptr);
    log.clear();
    car->transform()->setLocalPosition({0, 0, 0});
    car->GetComponent<Rigidbody>()->setVelocity({0, 0, 0});
    sensor->transform()->setLocalPosition({0, 0, 0});
    frames(5);
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    EXPECT_EQ(count("sensor", "TriggerEnter"), 1);  // now the car enters it
    EXPECT_EQ(count("car", "TriggerEnter"), 1);
}

}  // namespace
}  // namespace cs
