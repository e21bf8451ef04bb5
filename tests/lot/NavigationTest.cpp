// The lot's Recast/Detour navigation: the shipped lots are drivable from every stand to every slot,
// a car reaches a slot across the lot around an obstacle, and two crossing cars keep apart.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Resources.h"
#include "engine/Time.h"
#include "lot/LotContent.h"
#include "lot/LotNavigation.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

TEST(LotNavMesh, EveryShippedSlotIsReachableFromEveryStand) {
    const auto levels = loadLotLevels(Resources::path("lot/levels.json"));
    ASSERT_GE(levels.size(), 8u);
    for (size_t li = 0; li < levels.size(); ++li) {
        const LotLevelRecord& L = levels[li];
        LotNavMesh nav;
        ASSERT_TRUE(nav.build(L.walkable, L.obstacles)) << "level " << li + 1;
        for (size_t s = 0; s < L.stands.size(); ++s)
            for (size_t d = 0; d < L.slots.size(); ++d) {
                const auto path = nav.findPath(L.stands[s].stand.position, L.slots[d].park.position);
                ASSERT_FALSE(path.empty()) << "level " << li + 1 << " stand " << s + 1 << " slot " << d + 1;
                EXPECT_LT(glm::distance(path.back(), L.slots[d].park.position), 0.3f)
                    << "level " << li + 1 << " slot " << d + 1 << " is off the mesh";
            }
        for (size_t d = 0; d < L.slots.size(); ++d)
            EXPECT_FALSE(nav.findPath(L.slots[d].backOut, L.exitPoint).empty())
                << "level " << li + 1 << " slot " << d + 1;
    }
}

// A 30 x 20 yard with a 12 x 8 block in the middle.
struct Yard {
    std::vector<LotRect> ground{{-15, -10, 15, 10}};
    std::vector<LotObstacle> block{{{-6, -4, 6, 4}, 1.0f, "kiosk"}};
};

class LotCrowd : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        nav = GameObject::Create("Navigation")->AddComponent<LotNavigation>();
        frames(1);
        ASSERT_TRUE(nav->build(yard.ground, yard.block));
    }
    NavAgent* car(glm::vec3 at, glm::vec3 to) {
        GameObject* g = GameObject::Create("Car");
        g->transform()->setPosition(at);
        auto* a = g->AddComponent<NavAgent>();
        a->SetDestination(to);
        a->setMayMove(true);
        return a;
    }
    Yard yard;
    LotNavigation* nav = nullptr;
};

TEST_F(LotCrowd, CarReachesTheFarSideAroundTheObstacle) {
    NavAgent* a = car({-12, 0, 0}, {12, 0, 0});
    bool enteredBlock = false;
    const int n = framesUntil(
        [&] {
            const glm::vec3 p = a->transform()->position();
            enteredBlock = enteredBlock || (std::abs(p.x) < 6 && std::abs(p.z) < 4);
            return a->reachedEnd();
        },
        900);
    ASSERT_GT(n, 0) << "never arrived";
    EXPECT_FALSE(enteredBlock);
    EXPECT_GT(n, 24 / 7.0 * 60) << "a straight line through the block would be this fast";
    EXPECT_LT(glm::distance(a->transform()->position(), glm::vec3(12, 0, 0)), 0.4f);
    // The path really bends: it has a corner beside the block.
    EXPECT_GE(nav->navMesh().findPath({-12, 0, 0}, {12, 0, 0}).size(), 3u);
}

TEST_F(LotCrowd, TwoCrossingCarsKeepApart) {
    // Head-on along the free lane above the block, each to the other's start.
    NavAgent* a = car({-12, 0, 7}, {12, 0, 7});
    NavAgent* b = car({12, 0, 7}, {-12, 0, 7});
    float closest = 1e9f;
    const int n = framesUntil(
        [&] {
            closest =
                std::min(closest, glm::distance(a->transform()->position(), b->transform()->position()));
            return a->reachedEnd() && b->reachedEnd();
        },
        1500);
    ASSERT_GT(n, 0);
    // Two radii apart at the closest (a little give for the avoidance's own overlap solving).
    EXPECT_GT(closest, 2 * a->radius * 0.9f);
}

TEST_F(LotCrowd, DisabledAgentNeitherPlansNorMoves) {
    NavAgent* a = car({-12, 0, 0}, {12, 0, 0});
    a->setEnabled(false);
    frames(60);
    EXPECT_EQ(a->transform()->position(), glm::vec3(-12, 0, 0));
    EXPECT_FALSE(a->reachedEnd());
    EXPECT_EQ(nav->activeAgents(), 0);
    a->setEnabled(true);  // the destination set while disabled is taken up
    EXPECT_GT(framesUntil([&] { return a->reachedEnd(); }, 900), 0);
}

TEST_F(LotCrowd, HeldAgentStaysAndTimeScaleZeroFreezesTheCrowd) {
    NavAgent* a = car({-12, 0, 0}, {12, 0, 0});
    frames(30);
    const glm::vec3 p = a->transform()->position();
    Time::timeScale = 0.0f;
    frames(30);
    EXPECT_EQ(a->transform()->position(), p);
    Time::timeScale = 1.0f;
    a->setMayMove(false);
    frames(60);
    EXPECT_LT(glm::distance(a->transform()->position(), p), 1.0f);
    EXPECT_LT(glm::length(a->velocity()), 0.5f);
}

}  // namespace
}  // namespace cs
