// Pedestrian walkers frame by frame: the back-and-forth route, facing, stopping for a swipeable
// vehicle right in front, and standing still while disabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Physics.h"
#include "parkingjam/Waypoints.h"
#include "support/EngineFixture.h"

namespace cs::test {
namespace {

constexpr float kSpeed = 3.0f;

class WalkerTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
    }

    // A walker at `start` facing +Z, with its own collider and animation controller, and a route of
    // waypoint objects at `route`.
    template <class W>
    W* makeWalker(const std::vector<glm::vec3>& route, glm::vec3 start = glm::vec3(0.0f)) {
        GameObject* body = GameObject::Create("Granny");
        body->tag = "granny";
        body->transform()->setLocalPosition(start);
        body->AddComponent<BoxCollider>()->setSize({0.4f, 1.6f, 0.4f});
        animator = body->AddComponent<Animator>();
        W* w = body->AddComponent<W>();
        w->speed = kSpeed;
        GameObject* path = GameObject::Create("Route");
        for (std::size_t i = 0; i < route.size(); ++i) {
            GameObject* p = GameObject::Create("WP" + std::to_string(i), path->transform());
            p->transform()->setLocalPosition(route[i]);
            w->waypoints.emplace_back(p);
        }
        return w;
    }

    GameObject* obstacle(const std::string& tag, glm::vec3 centre, glm::vec3 size) {
        GameObject* o = GameObject::Create("Obstacle");
        o->tag = tag;
        o->transform()->setLocalPosition(centre);
        o->AddComponent<BoxCollider>()->setSize(size);
        return o;
    }

    // Frames until `current` has taken `count` values in a row (the first included), checking every
    // frame that the walker faces the waypoint it walks to and that it only moves on from a
    // waypoint it has reached.
    std::vector<int> walkRoute(PedestrianWalker* w, std::size_t count, int maxFrames = 3000) {
        std::vector<int> seen{w->current};
        for (int f = 0; f < maxFrames && seen.size() < count; ++f) {
            const int before = w->current;
            // Arrival is judged where the walker stood when its frame began.
            const glm::vec3 probe =
                w->player ? w->player->transform()->position() : w->transform()->position();
            frames(1);
            if (w->current < 0 || w->current >= static_cast<int>(w->waypoints.size())) {
                ADD_FAILURE() << "current left the route: " << w->current;
                seen.push_back(w->current);
                break;
            }
            if (w->current != before) {
                const glm::vec3 reached =
                    w->waypoints[static_cast<std::size_t>(before)]->transform()->position();
                EXPECT_LE(glm::distance(reached, probe), w->WPradius + 1e-4f) << "left waypoint " << before;
                seen.push_back(w->current);
            }
            const glm::vec3 goal =
                w->waypoints[static_cast<std::size_t>(w->current)]->transform()->position();
            const glm::vec3 toGoal = goal - w->transform()->position();
            if (glm::length(toGoal) > 1e-3f) {
                EXPECT_GT(glm::dot(glm::normalize(toGoal), w->transform()->forward()), 0.999f)
                    << "frame " << f << " does not face waypoint " << w->current;
            }
        }
        return seen;
    }

    Animator* animator = nullptr;
};

// An L-shaped route, so facing the next waypoint means turning at the corner.
const std::vector<glm::vec3> kRoute = {{0, 0, 0}, {0, 0, 2}, {2, 0, 2}};

TEST_F(WalkerTest, Walker_WalksRouteBackAndForthFacingNextWaypoint) {
    auto* w = makeWalker<Waypoints>(kRoute);
    EXPECT_EQ(walkRoute(w, 6), (std::vector<int>{0, 1, 2, 1, 0, 1}));
}

TEST_F(WalkerTest, Walker1_StartsAtSecondWaypointAndArrivesWithItsPlayerBody) {
    auto* w = makeWalker<Waypoints1>(kRoute);
    // The body whose arrival counts walks a little ahead of the walker object.
    GameObject* body = GameObject::Create("Body", w->transform());
    body->transform()->setLocalPosition({0.0f, 0.0f, 0.2f});
    w->player = body;
    EXPECT_EQ(walkRoute(w, 5), (std::vector<int>{1, 2, 1, 0, 1}));
}

TEST_F(WalkerTest, Walker_SingleWaypointRouteKeepsItThere) {
    auto* w = makeWalker<Waypoints>({{1, 0, 1}}, {1, 0, 0});
    frames(120);
    EXPECT_LE(glm::distance(w->transform()->position(), glm::vec3(1, 0, 1)), w->WPradius);
    EXPECT_EQ(w->current, 0);
}

struct BlockCase {
    const char* name;
    const char* tag;
    glm::vec3 centre;
    glm::vec3 size;
    bool stops;
};

// The walker (scale 1) sweeps a box of half-size (0.5, 1, 1) 0.1 forward, so its front sweeps z 1 to
// 1.1; its probe ray starts at z 1.5 and reaches 1.6.
const BlockCase kBlockCases[] = {
    {"VehicleInBoxSweep", "Draggable", {0, 0, 1.55f}, {1, 1, 1}, true},
    {"CrashedVehicleInBoxSweep", "Untagged", {0, 0, 1.55f}, {1, 1, 1}, false},
    {"VehicleInProbeRayOnly", "Draggable", {0, 0, 1.62f}, {0.2f, 0.2f, 0.2f}, true},
    {"CrashedVehicleInProbeRayOnly", "Untagged", {0, 0, 1.62f}, {0.2f, 0.2f, 0.2f}, false},
    {"VehicleBeyondReach", "Draggable", {0, 0, 1.7f}, {1, 1, 1}, false},
};

class WalkerBlocking : public WalkerTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(WalkerBlocking, VehicleRightInFrontStopsItUntilGone) {
    const BlockCase& c = GetParam();
    auto* w = makeWalker<Waypoints>({{0, 0, 6}});
    GameObject* probe = GameObject::Create("FwdRayPoint", w->transform());
    probe->transform()->setLocalPosition({0.0f, 0.0f, 1.5f});
    w->fwdRayPoint = probe;
    GameObject* car = obstacle(c.tag, c.centre, c.size);

    frames(1);
    EXPECT_EQ(w->stopMove, c.stops);
    EXPECT_EQ(animator->GetBool("Move"), !c.stops);
    if (!c.stops) {
        EXPECT_GT(w->transform()->position().z, 0.0f);
        return;
    }
    frames(10);
    EXPECT_TRUE(w->stopMove);
    EXPECT_FALSE(animator->GetBool("Move"));
    EXPECT_EQ(w->transform()->position(), glm::vec3(0.0f));

    car->Destroy();
    frames(10);
    EXPECT_FALSE(w->stopMove);
    EXPECT_TRUE(animator->GetBool("Move"));
    EXPECT_GT(w->transform()->position().z, 0.4f);
}

INSTANTIATE_TEST_SUITE_P(Walker, WalkerBlocking, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

class WalkerBoxWidth : public WalkerTest, public ::testing::WithParamInterface<bool> {};

// A vehicle just off the walker's line, its near edge 0.46 to the side: inside the half-width of 0.5
// that a Waypoints looks ahead with, outside the 1 / 2.4 of a Waypoints1.
TEST_P(WalkerBoxWidth, VehicleJustOffTheLineStopsOnlyTheWiderWalker) {
    const bool wide = GetParam();
    const std::vector<glm::vec3> route = {{0, 0, -1}, {0, 0, 6}};
    PedestrianWalker* w = wide ? static_cast<PedestrianWalker*>(makeWalker<Waypoints>({{0, 0, 6}}))
                               : makeWalker<Waypoints1>(route);
    obstacle("Draggable", {0.96f, 0.0f, 1.55f}, {1, 1, 1});
    frames(5);
    EXPECT_EQ(w->stopMove, wide);
    EXPECT_EQ(animator->GetBool("Move"), !wide);
}

INSTANTIATE_TEST_SUITE_P(Walker, WalkerBoxWidth, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Waypoints" : "Waypoints1");
});

TEST_F(WalkerTest, Walker_DisabledStandsStillAndResumesTowardsSameWaypoint) {
    auto* w = makeWalker<Waypoints>({{0, 0, 0}, {0, 0, 4}});
    ASSERT_GT(framesUntil([&] { return w->current == 1 && w->transform()->position().z > 1.0f; }, 600), 0);
    ASSERT_TRUE(animator->GetBool("Move"));

    w->setEnabled(false);
    EXPECT_FALSE(animator->GetBool("Move"));
    const glm::vec3 stoodAt = w->transform()->position();
    frames(30);
    EXPECT_EQ(w->transform()->position(), stoodAt);
    EXPECT_FALSE(animator->GetBool("Move"));

    w->setEnabled(true);
    EXPECT_TRUE(animator->GetBool("Move"));
    EXPECT_EQ(w->current, 1);
    EXPECT_FALSE(w->isMovingReverse);
    // It walks on and turns back only at waypoint 1.
    ASSERT_GT(framesUntil([&] { return w->current != 1; }, 600), 0);
    EXPECT_LE(glm::distance(w->transform()->position(), glm::vec3(0, 0, 4)), w->WPradius);
    EXPECT_EQ(w->current, 0);
}

}  // namespace
}  // namespace cs::test
