// The lot's traffic rule: car bodies as ground boxes, their overlap depth, the probe that counts
// overlap episodes, lane claims, and the bay a car backs out of while the next car comes for it.
#include <gtest/gtest.h>

#include "LotFixture.h"
#include "lot/LotTraffic.h"

namespace cs {
namespace {

using test::LotFixture;

TEST(LotTraffic, OverlapDepthOfTwoCarBodies) {
    struct Case {
        const char* what;
        glm::vec3 b;
        float yawB;
        float depth;
    };
    // A is at the origin facing +Z: 1.5 wide (x), 3.4 long (z).
    const Case cases[] = {
        {"same place", {0, 0, 0}, 0, 1.5f},
        {"side by side, 0.1 into each other", {1.4f, 0, 0}, 0, 0.1f},
        {"side by side, apart", {1.6f, 0, 0}, 0, 0.0f},
        {"nose to tail, 0.2 into each other", {0, 0, 3.2f}, 0, 0.2f},
        {"nose to tail, touching only", {0, 0, 3.4f}, 0, 0.0f},
        {"crossing at right angles in front", {0, 0, 2.1f}, 90, 0.35f},
        {"turned a quarter beside, clear", {2.5f, 0, 0}, 90, 0.0f},
        {"facing the other way, half a width in", {0.75f, 0, 0}, 180, 0.75f},
    };
    const GroundBox a = carBox({0, 0, 0}, 0);
    for (const Case& c : cases) {
        const GroundBox b = carBox(c.b, c.yawB);
        EXPECT_NEAR(overlapDepth(a, b), c.depth, 1e-4f) << c.what;
        EXPECT_NEAR(overlapDepth(b, a), c.depth, 1e-4f) << c.what;
    }
    // A box turned 45 degrees reaches (0.75 + 1.7) / sqrt(2) = 1.73 to its side.
    EXPECT_GT(overlapDepth(a, carBox({2.4f, 0, 0}, 45)), 0.0f);
    EXPECT_EQ(overlapDepth(a, carBox({2.6f, 0, 0}, 45)), 0.0f);
}

TEST(LotTraffic, ProbeCountsEpisodesNotFramesAndKeepsTheDeepest) {
    OverlapProbe probe;
    int a = 0, b = 0, c = 0;
    auto frame = [&](float bx, float cx, double t) {
        probe.sample({{&a, carBox({0, 0, 0}, 0)}, {&b, carBox({bx, 0, 0}, 0)}, {&c, carBox({cx, 0, 0}, 0)}}, t);
    };
    frame(1.45f, 10.0f, 0.0);  // a-b touch
    frame(1.30f, 10.0f, 0.1);  // still the same episode, deeper
    frame(3.00f, 10.0f, 0.2);  // apart
    EXPECT_EQ(probe.episodes(), 1);
    frame(1.45f, 11.4f, 0.3);  // a-b again, and c meets nobody
    EXPECT_EQ(probe.episodes(), 2);
    frame(10.0f, 11.4f, 0.4);  // b meets c: 10 and 11.4 are 1.4 apart
    EXPECT_EQ(probe.episodes(), 3);
    EXPECT_NEAR(probe.deepest(), 0.2f, 1e-4f);
    EXPECT_DOUBLE_EQ(probe.deepestAt(), 0.1);
}

class LotTrafficScene : public LotFixture {
  protected:
    void SetUp() override {
        LotFixture::SetUp();
        load(false);
        save().LotManagementTutorial = 5;
        gc->isInternetAvailable = false;
        nav = LotNavigation::instance.get();
    }
    LotNavigation* nav = nullptr;
};

TEST_F(LotTrafficScene, NoCarMayDriveIntoALaneAnotherHasClaimed) {
    CarHandler* a = carOnStand(0, supply->SimpleCars, 0);
    CarHandler* b = carOnStand(1, supply->SimpleCars, 1);
    const GroundBox lane{{0.0f, -2.5f}, 0.0f, {1.0f, 1.0f}};
    ASSERT_TRUE(nav->claimLane(a->agent(), lane));
    // b may not go in; a may; a second claim over the same ground is refused.
    EXPECT_FALSE(nav->moveBody(b->agent(), {0.0f, 0.0f, -2.5f}, 0.0f));
    EXPECT_FALSE(nav->claimLane(b->agent(), lane));
    EXPECT_TRUE(nav->moveBody(a->agent(), {0.0f, 0.0f, -2.5f}, 0.0f));
    nav->releaseLane(a->agent());
    // Nor into another body: b stops short of a, and a claim over a's body is refused.
    EXPECT_FALSE(nav->moveBody(b->agent(), {1.0f, 0.0f, -2.5f}, 0.0f));
    EXPECT_TRUE(nav->moveBody(b->agent(), {1.7f, 0.0f, -2.5f}, 0.0f));
    EXPECT_FALSE(nav->claimLane(b->agent(), lane));
}

TEST_F(LotTrafficScene, TheNextCarForABayWaitsForTheOneBackingOutOfIt) {
    save().Cash = 1000;
    gc->OnstartPointsPurchase(stand(1));
    CarHandler* a = carOnStand(0, supply->SimpleCars, 0);
    tapStand(0);
    tapSlot(0);
    ASSERT_GT(framesUntil([&] { return a->CarSituationState == CarSituationStates::IsParked; }, 600), 0);
    CarHandler* b = carOnStand(1, supply->SimpleCars, 1);
    // The moment a has paid, its bay is offered again and b is sent into it at once.
    ASSERT_GT(framesUntil([&] { return slot(0)->Parkingsituation == CurrentParkState::IsFree; }, 600), 0);
    EXPECT_TRUE(nav->holdsLane(a->agent()));
    tapStand(1);
    tapSlot(0);
    ASSERT_EQ(b->CarSituationState, CarSituationStates::Movning);
    ASSERT_GT(framesUntil([&] { return b->CarSituationState == CarSituationStates::IsParked; }, 900), 0);
    ASSERT_GT(framesUntil([&] { return a->CarSituationState == CarSituationStates::IsFreenNow; }, 900), 0);
    EXPECT_EQ(LotNavigation::probe().episodes(), 0);
    EXPECT_EQ(LotSessionStats::get().carsBlocked, 0);
}

}  // namespace
}  // namespace cs
