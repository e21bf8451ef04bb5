// Exit points and road timings per facing, and the choice between the two exit points at the
// boundary (an exact tie takes the back point).
#include <gtest/gtest.h>

#include "VehicleTestSupport.h"

namespace cs::test {

struct GeometryCase {
    Facing facing;
    glm::vec2 at;
    glm::vec2 front;
    float frontYaw;  // as read back, in [0, 360)
    glm::vec2 back;
    float backYaw;
    int firstForward, firstBackward;
    std::vector<float> forwardLegs;  // leg lengths
    std::vector<float> backwardLegs;
};

class ExitGeometry : public VehicleBoardFixture, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(ExitGeometry, ExitPointsWaypointsAndLegDurationsFollowTheFacing) {
    const GeometryCase& c = GetParam();
    MovementScript* v = spawnReady(c.facing, c.at);
    const Transform* front = v->points[0]->transform();
    const Transform* back = v->points[1]->transform();
    EXPECT_NEAR(front->position().x, c.front.x, 1e-5f);
    EXPECT_NEAR(front->position().z, c.front.y, 1e-5f);
    EXPECT_NEAR(back->position().x, c.back.x, 1e-5f);
    EXPECT_NEAR(back->position().z, c.back.y, 1e-5f);
    EXPECT_NEAR(front->eulerAngles().y, c.frontYaw, 1e-3f);
    EXPECT_NEAR(back->eulerAngles().y, c.backYaw, 1e-3f);
    EXPECT_EQ(v->indexArr, (std::vector<int>{c.firstForward, c.firstBackward}));

    // Default road settings: a leg lasts its length / 18 * 0.8 = length / 22.5 seconds.
    ASSERT_EQ(v->time1.size(), c.forwardLegs.size());
    ASSERT_EQ(v->time2.size(), c.backwardLegs.size());
    for (std::size_t i = 0; i < c.forwardLegs.size(); ++i)
        EXPECT_NEAR(v->time1[i], c.forwardLegs[i] / 22.5f, 1e-5f);
    for (std::size_t i = 0; i < c.backwardLegs.size(); ++i)
        EXPECT_NEAR(v->time2[i], c.backwardLegs[i] / 22.5f, 1e-5f);
}

// Walls at +-5, exit points 3 beyond them, back points offset 1.75 sideways; road corners
// (8, 8), (8, -8), (-8, -8) and the way out at (-8, 21).
INSTANTIATE_TEST_SUITE_P(
    Table, ExitGeometry,
    ::testing::Values(
        GeometryCase{
            Facing::PosZ, {2, -1}, {2, 8}, 90, {3.75f, -8}, 270, 0, 2, {6, 16, 16, 29}, {11.75f, 29}},
        GeometryCase{
            Facing::NegZ, {2, -1}, {2, -8}, 270, {0.25f, 8}, 90, 2, 0, {10, 29}, {7.75f, 16, 16, 29}},
        GeometryCase{Facing::PosX, {-1, 2}, {8, 2}, 180, {-8, 0.25f}, 0, 1, 3, {10, 16, 29}, {20.75f}},
        GeometryCase{Facing::NegX, {-1, 2}, {-8, 2}, 0, {8, 3.75f}, 180, 3, 1, {19}, {11.75f, 16, 29}}));

TEST_F(ExitGeometry, ExitPointsTakeTheirWallsHeight) {
    walls[0]->transform()->setLocalPosition(walls[0]->transform()->localPosition() * glm::vec3(1, 0, 1) + glm::vec3(0, 0.4f, 0));
    walls[1]->transform()->setLocalPosition(walls[1]->transform()->localPosition() * glm::vec3(1, 0, 1) + glm::vec3(0, 0.2f, 0));
    MovementScript* v = spawnReady(Facing::PosZ, {2, -1});
    EXPECT_FLOAT_EQ(v->points[0]->transform()->position().y, 0.4f);
    EXPECT_FLOAT_EQ(v->points[1]->transform()->position().y, 0.2f);
}

// ---- which exit point the boundary picks ----

struct TieCase {
    float zOffset;  // from the point equally far from both exit points
    bool front;
};

class ExitPointChoice : public VehicleBoardFixture, public ::testing::WithParamInterface<TieCase> {};

TEST_P(ExitPointChoice, NearerPointWinsAndATieTakesTheBackPoint) {
    MovementScript* v = spawnReady(Facing::PosZ, {2, -1});
    // Front point (2, 8), back point (3.75, -8): (2.875, 0) is exactly as far from both.
    Ref<MovementScript> ref = v;
    v->transform()->setPosition({2.875f, 0.0f, GetParam().zOffset});
    trigger("Boundary", "boundaries", {2.875f, 0.5f, GetParam().zOffset}, {0.5f, 1.0f, 0.5f});
    ASSERT_GT(framesUntil([&] { return ref->boundaryFlag; }, 10), 0);
    EXPECT_EQ(sm->vehiclesOnRoad, 1);
    EXPECT_EQ(v->waypointIndex, GetParam().front ? 0 : 2);
    // The turn onto the point takes 0.25 s; the first road leg (along x, at 22.5 units a second)
    // then begins.
    runSeconds(0.27);
    const glm::vec3 target = v->points[GetParam().front ? 0 : 1]->transform()->position();
    EXPECT_NEAR(v->transform()->position().x, target.x, 0.4f);
    EXPECT_NEAR(v->transform()->position().z, target.z, 0.05f);
    EXPECT_NEAR(v->transform()->eulerAngles().y, GetParam().front ? 90.0f : 270.0f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Table, ExitPointChoice,
                         ::testing::Values(TieCase{0.0f, false}, TieCase{0.01f, true},
                                           TieCase{-0.01f, false}));

}  // namespace cs::test
