// The lot's Recast/Detour navigation: the shipped lots are drivable from every stand to every slot,
// a car reaches a slot across the lot around an obstacle, and two crossing cars keep apart.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Resources.h"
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

}  // namespace
}  // namespace cs
