// Rigidbody properties as the vehicles use them (impulses over mass, frozen axes, gravity, drag),
// and that a run repeats exactly after an engine reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "PhysicsTestSupport.h"

namespace cs {
namespace {

using test::PhysicsFixture;

class PhysicsBodies : public PhysicsFixture {
protected:
    Rigidbody* freeBody(glm::vec3 pos = glm::vec3(0.0f)) {
        GameObject* go = box("body", pos);
        return go->AddComponent<Rigidbody>();
    }
    // One fixed step, outside the frame loop.
    void steps(int n) {
        for (int i = 0; i < n; ++i) Physics::Simulate(Time::fixedDeltaTime);
    }
};

TEST_F(PhysicsBodies, ImpulseAndVelocityChangeScaleWithMass) {
    Rigidbody* rb = freeBody();
    // The sinking vehicle: kinematic and back drops its motion, then heavy, unconstrained, pushed down.
    rb->setVelocity({3, 0, 0});
    rb->setKinematic(true);
    rb->setKinematic(false);
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
    rb->setMass(500);
    rb->AddForce({0, -10000, 0}, ForceMode::Impulse);
    EXPECT_FLOAT_EQ(rb->velocity().y, -10000.0f / 500.0f);
    rb->AddForce({2, 0, 0}, ForceMode::VelocityChange);
    EXPECT_FLOAT_EQ(rb->velocity().x, 2.0f);
    steps(1);
    EXPECT_NEAR(rb->transform()->position().y, -20.0f * Time::fixedDeltaTime, 1e-4f);
    // A kinematic body takes no forces.
    rb->setKinematic(true);
    rb->AddForce({0, 100, 0}, ForceMode::Impulse);
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
}

TEST_F(PhysicsBodies, FrozenAxesStayPutWhateverTheVelocity) {
    Rigidbody* rb = freeBody();
    rb->setConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
    rb->setVelocity({1, 5, 0});
    rb->setAngularVelocity({0, 3, 0});
    EXPECT_EQ(rb->velocity().y, 0.0f);
    steps(10);
    glm::vec3 p = rb->transform()->position();
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_NEAR(p.x, 10 * Time::fixedDeltaTime, 1e-4f);
    EXPECT_EQ(rb->transform()->rotation(), glm::quat(1, 0, 0, 0));
    // Released, the same velocity moves it.
    rb->setConstraints(RigidbodyConstraints::None);
    rb->setVelocity({0, 5, 0});
    steps(1);
    EXPECT_GT(rb->transform()->position().y, 0.0f);
}

TEST_F(PhysicsBodies, GravityUnlessSwitchedOff) {
    Physics::gravity = {0, -10, 0};
    Rigidbody* falls = freeBody({0, 0, 0});
    Rigidbody* floats = freeBody({5, 0, 0});
    floats->setUseGravity(false);
    steps(50);  // 1 s
    EXPECT_NEAR(falls->velocity().y, -10.0f, 1e-3f);
    EXPECT_LT(falls->transform()->position().y, -4.0f);
    EXPECT_EQ(floats->transform()->position().y, 0.0f);
    floats->setUseGravity(true);
    steps(1);
    EXPECT_LT(floats->velocity().y, 0.0f);
}

TEST_F(PhysicsBodies, DragFollowsItsDocumentedLaw) {
    struct Case {
        float drag;
    };
    for (Case c : {Case{0.0f}, Case{0.5f}, Case{2.0f}}) {
        Engine::reset();
        Rigidbody* rb = freeBody();
        rb->setDrag(c.drag);
        rb->setVelocity({4, 0, 0});
        steps(25);
        float dt = Time::fixedDeltaTime;
        float expected = 4.0f * std::pow(1.0f / (1.0f + c.drag * dt), 25.0f);
        EXPECT_NEAR(rb->velocity().x, expected, 1e-3f) << "drag " << c.drag;
    }
}

TEST_F(PhysicsBodies, KinematicMoveTargetsArriveAfterTheStep) {
    Rigidbody* rb = freeBody();
    rb->setKinematic(true);
    rb->MovePosition({1, 2, 3});
    glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    rb->MoveRotation(turned);
    EXPECT_EQ(rb->transform()->position(), glm::vec3(0.0f));
    steps(1);
    EXPECT_EQ(rb->transform()->position(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::dot(rb->transform()->rotation(), turned), 1.0f, 1e-5f);
    steps(3);  // a target is used once
    EXPECT_EQ(rb->transform()->position(), glm::vec3(1, 2, 3));
}

// The same scene run twice from a reset gives the same events and the same poses, to the bit.
// Returns the final poses in hex floats.
std::string runPileUp(std::vector<test::ContactEvent>& log) {
    Engine::reset();
    Physics::resetSettings();
    log.clear();
    GameObject::Create("floor")->AddComponent<BoxCollider>()->setSize({30, 1, 30});
    std::vector<GameObject*> cars;
    for (int i = 0; i < 6; ++i) {
        GameObject* go = GameObject::Create("car" + std::to_string(i));
        go->transform()->setLocalPosition({i * 1.3f - 3.0f, 1.0f + i * 0.7f, (i % 2) * 0.4f});
        go->AddComponent<BoxCollider>();
        go->AddComponent<Rigidbody>()->setVelocity({i % 3 - 1.0f, 0, (i % 2) ? -1.0f : 1.0f});
        go->AddComponent<test::ContactRecorder>()->log = &log;
        cars.push_back(go);
    }
    for (int f = 0; f < 150; ++f) Engine::frame(1.0f / 60.0f);
    std::string digest;
    char buf[160];
    for (auto* go : cars) {
        glm::vec3 p = go->transform()->position();
        glm::quat q = go->transform()->rotation();
        std::snprintf(buf, sizeof buf, "%a %a %a %a %a %a %a;", p.x, p.y, p.z, q.w, q.x, q.y, q.z);
        digest += buf;
    }
    return digest;
}

TEST_F(PhysicsBodies, RunsRepeatExactlyAfterReset) {
    std::vector<test::ContactEvent> first, second;
    uint64_t start1 = step();
    std::string a = runPileUp(first);
    uint64_t start2 = step();
    std::string b = runPileUp(second);
    ASSERT_FALSE(first.empty());
    // Step numbers differ between the runs; compare them relative to each run's start.
    for (auto& e : first) e.step -= start1;
    for (auto& e : second) e.step -= start2;
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].self + first[i].what + first[i].other, second[i].self + second[i].what + second[i].other);
        EXPECT_EQ(first[i].step, second[i].step);
    }
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace cs
