// Shared pieces of the physics tests: a fresh engine and physics settings per test, boxes in one
// call, and a recorder that logs every contact callback with the step it arrived in.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace cs::test {

struct ContactEvent {
    std::string self, what, other;
    uint64_t step;
};

// Logs into a list the test owns, so entries outlive a destroyed recorder.
struct ContactRecorder : Component {
    std::vector<ContactEvent>* log = nullptr;
    void note(const char* what, Collider* other) {
        if (log) log->push_back({name(), what, other->name(), Physics::ensureWorld().stepCount()});
    }
    void OnCollisionEnter(Collider* c) override { note("CollisionEnter", c); }
    void OnCollisionStay(Collider* c) override { note("CollisionStay", c); }
    void OnCollisionExit(Collider* c) override { note("CollisionExit", c); }
    void OnTriggerEnter(Collider* c) override { note("TriggerEnter", c); }
    void OnTriggerStay(Collider* c) override { note("TriggerStay", c); }
    void OnTriggerExit(Collider* c) override { note("TriggerExit", c); }
};

// Sets a body's velocity every frame, as a driving vehicle does.
struct Driver : Component {
    glm::vec3 velocity{0.0f};
    void Update() override {
        if (auto* rb = GetComponent<Rigidbody>()) rb->setVelocity(velocity);
    }
};

class PhysicsFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        Engine::reset();
        Physics::resetSettings();
        Physics::gravity = glm::vec3(0.0f);
    }
    void TearDown() override {
        Engine::reset();
        Physics::resetSettings();
    }

    GameObject* box(const std::string& name, glm::vec3 pos, glm::vec3 size = glm::vec3(1.0f), bool trigger = false) {
        GameObject* go = GameObject::Create(name);
        go->transform()->setLocalPosition(pos);
        auto* col = go->AddComponent<BoxCollider>();
        col->setSize(size);
        col->setIsTrigger(trigger);
        go->AddComponent<ContactRecorder>()->log = &log;
        return go;
    }
    Rigidbody* body(GameObject* go, bool kinematic) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->setKinematic(kinematic);
        rb->setConstraints(RigidbodyConstraints::FreezeRotation);
        return rb;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Engine::frame(kDt);
    }
    uint64_t step() const { return Physics::ensureWorld().stepCount(); }

    std::vector<ContactEvent> eventsOf(const std::string& self) const {
        std::vector<ContactEvent> out;
        for (auto& e : log)
            if (e.self == self) out.push_back(e);
        return out;
    }
    int count(const std::string& self, const std::string& what) const {
        int n = 0;
        for (auto& e : log) n += e.self == self && e.what == what;
        return n;
    }
    // The events of one receiver must read Enter once, then Stay on every following step, then
    // (when exitExpected) Exit once, and nothing else.
    void expectEnterStayExit(const std::string& self, const std::string& kind, bool exitExpected) const {
        auto ev = eventsOf(self);
        ASSERT_GE(ev.size(), 2u) << self;
        EXPECT_EQ(ev.front().what, kind + "Enter") << self;
        size_t stays = exitExpected ? ev.size() - 1 : ev.size();
        for (size_t i = 1; i < stays; ++i) {
            EXPECT_EQ(ev[i].what, kind + "Stay") << self << " #" << i;
            EXPECT_EQ(ev[i].step, ev[i - 1].step + 1) << self << " #" << i;
        }
        if (exitExpected) {
            EXPECT_EQ(ev.back().what, kind + "Exit") << self;
            EXPECT_EQ(ev.back().step, ev[ev.size() - 2].step + 1) << self;
        }
    }

    std::vector<ContactEvent> log;
};

}  // namespace cs::test
