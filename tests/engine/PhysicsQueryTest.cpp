// Scene queries: nearest ray hit under layer masks and trigger rules, box sweeps, box overlaps, and
// layer names.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestSupport.h"

namespace cs {
namespace {

using test::PhysicsFixture;

class PhysicsQueries : public PhysicsFixture {
protected:
    // Along +X from the origin: a trigger at 1, a hurdle at 3, a plain box at 6 (all unit boxes).
    void SetUp() override {
        PhysicsFixture::SetUp();
        box("zone", {1, 0, 0}, {1, 1, 1}, true);
        box("hurdle", {3, 0, 0})->layer = LayerMask::Hurdle;
        GameObject* car = box("car", {6, 0, 0});
        rb = body(car, true);
    }
    Rigidbody* rb = nullptr;
};

struct RayCase {
    const char* name;
    int mask;
    QueryTriggerInteraction triggers;
    const char* expectName;  // null: no hit
    float expectDistance;
};

class PhysicsRaycast : public PhysicsQueries, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PhysicsRaycast, NearestHitUnderMaskAndTriggerRule) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    bool got = Physics::Raycast({0, 0, 0}, {1, 0, 0}, &hit, 20.0f, c.mask, c.triggers);
    ASSERT_EQ(got, c.expectName != nullptr);
    if (!got) return;
    EXPECT_EQ(hit.collider->name(), c.expectName);
    EXPECT_NEAR(hit.distance, c.expectDistance, 1e-3f);
    EXPECT_NEAR(hit.point.x, c.expectDistance, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hit.transform(), hit.collider->transform());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsRaycast,
    ::testing::Values(
        RayCase{"DefaultSkipsTriggers", Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "hurdle", 2.5f},
        RayCase{"TriggersWhenAsked", Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide, "zone", 0.5f},
        RayCase{"MaskSkipsHurdleLayer", LayerMask::GetMask({"Default"}), QueryTriggerInteraction::Ignore, "car", 5.5f},
        RayCase{"MaskOfHurdlesOnly", LayerMask::GetMask({"Hurdle"}), QueryTriggerInteraction::Collide, "hurdle", 2.5f},
        RayCase{"EmptyMask", 0, QueryTriggerInteraction::Collide, nullptr, 0.0f},
        RayCase{"IgnoreRaycastLayerMissingFromDefault", LayerMask::GetMask({"Ignore Raycast"}),
                QueryTriggerInteraction::Collide, nullptr, 0.0f}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueries, RaycastReportsBodyStopsAtMaxDistanceAndSkipsShapeItStartsIn) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({4.5f, 0, 0}, {1, 0, 0}, &hit, 10.0f));
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({4.5f, 0, 0}, {1, 0, 0}, 0.9f));
    // From inside the hurdle, along +X: the hurdle is not reported, the car is.
    ASSERT_TRUE(Physics::Raycast({3, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_EQ(hit.collider->name(), "car");
    // An unnormalised direction measures the same.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {7, 0, 0}, &hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

TEST_F(PhysicsQueries, QueriesSeeTransformsMovedThisFrame) {
    // No step has run: the car was placed by code and is found where its Transform says.
    GameObject::Find("car")->transform()->setLocalPosition({0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider->name(), "car");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, &hit, 20.0f, LayerMask::GetMask({"Default"})));
}

TEST_F(PhysicsQueries, BackToBackQueriesSeeAParentMovedOrALayerChangedBetweenThem) {
    // A collider on a child: only its parent's Transform is written.
    GameObject* holder = GameObject::Create("holder");
    GameObject* post = GameObject::Create("post", holder->transform());
    post->transform()->setLocalPosition({0, 0, 5});
    post->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));  // nothing changed in between
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    holder->transform()->setLocalPosition({0, 0, 2});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider->name(), "post");
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
    // A layer change alone, with no pose written since the last query.
    const int defaultOnly = LayerMask::GetMask({"Default"});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20.0f, defaultOnly));
    post->layer = LayerMask::Hurdle;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20.0f, defaultOnly));
    post->layer = LayerMask::Default;
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20.0f, defaultOnly));
}

TEST_F(PhysicsQueries, DisabledColliderIsNotHit) {
    GameObject::Find("hurdle")->GetComponent<BoxCollider>()->setEnabled(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_EQ(hit.collider->name(), "car");
}

TEST_F(PhysicsQueries, BoxCastFindsNearestAndIgnoresShapesItStartsIn) {
    RaycastHit hit;
    // A 0.5-half-extent box swept from the origin touches the hurdle (face at 2.5) after 2.0.
    ASSERT_TRUE(Physics::BoxCast({0, 0, 0}, glm::vec3(0.5f), {1, 0, 0}, &hit));
    EXPECT_EQ(hit.collider->name(), "hurdle");
    EXPECT_NEAR(hit.distance, 2.0f, 0.02f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    // Starting inside the hurdle (as a vehicle probing from its own body does): the hurdle is skipped.
    ASSERT_TRUE(Physics::BoxCast({3, 0, 0}, glm::vec3(0.4f), {1, 0, 0}, &hit));
    EXPECT_EQ(hit.collider->name(), "car");
    EXPECT_NEAR(hit.distance, 2.1f, 0.02f);
    // Passing beside it, rotated 45 degrees about Y: the corner reaches 0.57 sideways, which clears a box 1.1 away.
    glm::quat yaw = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    EXPECT_FALSE(Physics::BoxCast({0, 0, 1.1f}, glm::vec3(0.4f), {1, 0, 0}, &hit, yaw, 10.0f));
    EXPECT_TRUE(Physics::BoxCast({0, 0, 0.9f}, glm::vec3(0.4f), {1, 0, 0}, &hit, yaw, 10.0f));
    EXPECT_FALSE(Physics::BoxCast({0, 0, 0}, glm::vec3(0.5f), {1, 0, 0}, &hit, glm::quat(1, 0, 0, 0), 1.9f));
}

TEST_F(PhysicsQueries, OverlapBoxListsTouchingCollidersInStableOrder) {
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->name());
        return out;
    };
    auto all = Physics::OverlapBox({2, 0, 0}, {1.2f, 0.5f, 0.5f}, glm::quat(1, 0, 0, 0), Physics::AllLayers,
                                   QueryTriggerInteraction::Collide);
    EXPECT_EQ(names(all), (std::vector<std::string>{"zone", "hurdle"}));
    auto solid = Physics::OverlapBox({2, 0, 0}, {1.2f, 0.5f, 0.5f});
    EXPECT_EQ(names(solid), (std::vector<std::string>{"hurdle"}));
    EXPECT_TRUE(Physics::OverlapBox({2, 0, 0}, {0.3f, 0.3f, 0.3f}).empty());
}

// Box overlaps are settled by a separating-axis test where the answer is clear; it must agree with
// Bullet's own contact test (which rounds a collider's edges by its margin) everywhere, grazing
// faces, edges and corners included.
TEST_F(PhysicsQueries, OverlapBoxAgreesWithBulletsContactTestOnTurnedBoxes) {
    GameObject* turned = box("turned", {0, 0, -8}, {1.0f, 0.6f, 2.0f});
    turned->transform()->setRotation(glm::quat(glm::vec3(0.2f, 0.5f, 0.1f)));
    Physics::SyncTransforms();
    const btCollisionObject* target = Physics::ensureWorld().objectOf(turned->GetComponent<BoxCollider>());
    ASSERT_NE(target, nullptr);

    struct Touching final : btCollisionWorld::ContactResultCallback {
        bool touching = false;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            touching |= cp.getDistance() <= 0;
            return 0;
        }
    };
    // Bullet's answer for a probe box as OverlapBox builds it, and OverlapBox's own.
    auto bulletTouches = [&](const glm::vec3& at, const glm::vec3& half, const glm::quat& turn) {
        btBoxShape shape(btVector3(half.x, half.y, half.z));
        shape.setMargin(0.0f);
        btCollisionObject probe;
        probe.setCollisionShape(&shape);
        probe.setWorldTransform(btTransform(btQuaternion(turn.x, turn.y, turn.z, turn.w), btVector3(at.x, at.y, at.z)));
        Touching bullet;
        Physics::ensureWorld().dynamics().contactPairTest(&probe, const_cast<btCollisionObject*>(target), bullet);
        return bullet.touching;
    };
    auto oursTouch = [&](const glm::vec3& at, const glm::vec3& half, const glm::quat& turn) {
        const auto found = Physics::OverlapBox(at, half, turn, LayerMask::GetMask({"Default"}));
        return std::find(found.begin(), found.end(), turned->GetComponent<BoxCollider>()) != found.end();
    };
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    int inside = 0, apart = 0;
    for (int i = 0; i < 3000; ++i) {
        const glm::vec3 half{next(0.05f, 0.6f), next(0.05f, 0.6f), next(0.05f, 0.6f)};
        const glm::quat turn = i % 3 == 0 ? glm::quat(1, 0, 0, 0)
                                          : glm::quat(glm::vec3(next(-3.2f, 3.2f), next(-3.2f, 3.2f), next(-3.2f, 3.2f)));
        const glm::vec3 at = glm::vec3(0, 0, -8) + glm::vec3(next(-1.8f, 1.8f), next(-1.4f, 1.4f), next(-2.2f, 2.2f));

        const bool ours = oursTouch(at, half, turn);
        ASSERT_EQ(ours, bulletTouches(at, half, turn)) << "case " << i;
        (ours ? inside : apart)++;
    }
    // Both answers came up often enough for the agreement to mean something.
    EXPECT_GT(inside, 300);
    EXPECT_GT(apart, 300);

    // Grazing: along a line through the box, find where Bullet's answer flips, then ask just
    // either side of it, where the separating-axis test must hand over to Bullet.
    int grazes = 0;
    for (int i = 0; i < 300; ++i) {
        const glm::vec3 half{next(0.05f, 0.6f), next(0.05f, 0.6f), next(0.05f, 0.6f)};
        const glm::quat turn = i % 4 == 0 ? glm::quat(1, 0, 0, 0)
                                          : glm::quat(glm::vec3(next(-3.2f, 3.2f), next(-3.2f, 3.2f), next(-3.2f, 3.2f)));
        const glm::vec3 u = glm::normalize(glm::vec3(next(-1, 1), next(-1, 1), next(-1, 1)) + glm::vec3(1e-3f));
        const glm::vec3 c{0, 0, -8};
        float in = 0.0f, out = 4.0f;  // the centres overlap; four units out they are apart
        if (!bulletTouches(c, half, turn) || bulletTouches(c + u * out, half, turn)) continue;
        for (int k = 0; k < 40; ++k) {
            const float mid = 0.5f * (in + out);
            (bulletTouches(c + u * mid, half, turn) ? in : out) = mid;
        }
        for (float off : {-0.02f, -0.005f, -0.002f, -0.001f, -0.0005f, 0.0005f, 0.001f, 0.002f, 0.005f, 0.02f}) {
            const glm::vec3 at = c + u * (in + off);
            ASSERT_EQ(oursTouch(at, half, turn), bulletTouches(at, half, turn)) << "graze " << i << " offset " << off;
        }
        ++grazes;
    }
    EXPECT_GT(grazes, 250);
}

// The pairs a step never reports (kinematic with kinematic, kinematic with static) are what the
// contact test is for; its own body's colliders, masked layers and disabled colliders stay out.
TEST_F(PhysicsQueries, ContactTestFindsKinematicAndStaticPartnersOfAKinematicBody) {
    GameObject* mover = box("mover", {6, 0, 0.6f}, {1, 1, 1});
    body(mover, true);
    GameObject* part = GameObject::Create("part", mover->transform());
    part->transform()->setLocalPosition({0, 0, 0.5f});
    part->AddComponent<BoxCollider>();  // rides on the mover's body
    GameObject* wall = box("wall", {6, 0, 1.5f});
    wall->layer = LayerMask::Hurdle;
    GameObject* off = box("off", {6, 0, -0.2f});  // overlaps the mover, but switched off
    off->GetComponent<BoxCollider>()->setEnabled(false);
    Physics::Simulate(0.02f);

    std::vector<std::string> names;
    for (Collider* c : Physics::ContactTest(mover->GetComponent<BoxCollider>())) names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"car", "wall"}));  // the kinematic car and the static wall
    names.clear();
    for (Collider* c : Physics::ContactTest(mover->GetComponent<BoxCollider>(), LayerMask::GetMask({"Default"})))
        names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"car"}));
    mover->transform()->setPosition({6, 0, 10});  // moved by code: seen at once
    EXPECT_TRUE(Physics::ContactTest(mover->GetComponent<BoxCollider>()).empty());
    EXPECT_TRUE(Physics::ContactTest(off->GetComponent<BoxCollider>()).empty());
}

TEST(PhysicsLayerNames, NamesMasksAndMatrixDefaults) {
    Physics::resetSettings();
    struct Named {
        const char* name;
        int layer;
    };
    for (Named n : {Named{"Default", 0}, Named{"TransparentFX", 1}, Named{"Ignore Raycast", 2}, Named{"Water", 4},
                    Named{"UI", 5}, Named{"vehicles", 8}, Named{"movingVehicle", 9}, Named{"ignoreVehicle", 10},
                    Named{"Hurdle", 11}}) {
        EXPECT_EQ(LayerMask::NameToLayer(n.name), n.layer) << n.name;
        EXPECT_EQ(LayerMask::LayerToName(n.layer), n.name);
    }
    EXPECT_EQ(LayerMask::NameToLayer("Vehicles"), -1);  // names are exact
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::GetMask({"vehicles", "Hurdle", "nope"}), (1 << 8) | (1 << 11));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(LayerMask::IgnoreVehicle, LayerMask::MovingVehicle));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(LayerMask::Vehicles, LayerMask::IgnoreVehicle));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(LayerMask::IgnoreVehicle, LayerMask::Default));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(LayerMask::MovingVehicle, LayerMask::Vehicles));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(LayerMask::MovingVehicle, LayerMask::Water));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(-1, 40));
}

}  // namespace
}  // namespace cs
