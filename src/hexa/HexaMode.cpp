/*
 * Describes the hexa mode as data: hexaMode fills one ModeEntry with texts, scene, unlock rule,
 * reward indices and callbacks, and returns it by value. The two drawing callbacks build flat
 * pictures from boxes under the transform they are given, placing them by fractions of its area.
 */
#include "hexa/HexaMode.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/SaveData.h"
#include "engine/Widgets.h"
#include "hexa/HexaAutoplayer.h"

namespace cs {
namespace {

void drawHexaPromo(Transform* art) {
    ui::fill(art, "Grass", {0, 0}, {1, 1}, ui::palette::grass, 36);
    // Roads between the nodes, axis-aligned; the art area is about 790 x 590 reference pixels.
    const float w = 790.0f, h = 590.0f, road = 40.0f;
    // The extent a lane lacks is raised to the road width. From node 0 to node 2 it is 0.6 * 790 =
    // 474 wide and 40 high, centred at (0.5, 0.28); a diagonal pair would give a filled rectangle.
    auto lane = [&](const std::string& name, glm::vec2 a, glm::vec2 b) {
        const glm::vec2 mid = (a + b) * 0.5f;
        const glm::vec2 size{std::max(road, std::abs(b.x - a.x) * w),
                             std::max(road, std::abs(b.y - a.y) * h)};
        ui::box(art, name, mid, size, ui::palette::asphaltLight, road * 0.5f);
    };
    const glm::vec2 nodes[] = {{0.2f, 0.28f}, {0.5f, 0.28f}, {0.8f, 0.28f},
                               {0.2f, 0.72f}, {0.5f, 0.72f}, {0.8f, 0.72f}};
    lane("RoadBottom", nodes[0], nodes[2]);
    lane("RoadTop", nodes[3], nodes[5]);
    lane("RoadLeft", nodes[0], nodes[3]);
    lane("RoadMiddle", nodes[1], nodes[4]);
    // There are five colours for six nodes, so the test that leaves node 5 free also keeps the
    // index inside this array.
    const Color cars[] = {ui::palette::accent, ui::palette::stop, ui::palette::skyDeep, ui::palette::violet, Color::white()};
    for (int i = 0; i < 6; ++i) {
        ui::box(art, "Node" + std::to_string(i), nodes[i], {120, 120}, ui::palette::asphalt, 60);
        // One node stays free: the move the player has to find.
        if (i != 5) ui::box(art, "Car" + std::to_string(i), nodes[i], {64, 64}, cars[i], 18);
    }
}

}  // namespace

ModeEntry hexaMode() {
    ModeEntry e;
    e.id = "hexa";
    e.scene = "HPGamePlay";
    e.cardName = "HexaCard";
    e.title = "HEXA PARKING";
    e.blurb = "Slide cars to their spots";
    e.colour = ui::palette::violet;
    e.drawCard = [](Transform* tile) {
        for (int i = 0; i < 6; ++i) {
            // The first three dots form the row at 0.68 and the rest the one at 0.32; dot 4 lands
            // at (0.5, 0.32).
            const glm::vec2 at{0.25f + 0.25f * static_cast<float>(i % 3), i < 3 ? 0.68f : 0.32f};
            ui::box(tile, "Node" + std::to_string(i), at, {34, 34}, Color(1, 1, 1, 0.9f), 17);
        }
        ui::box(tile, "Link", {0.5f, 0.68f}, {100, 8}, Color(1, 1, 1, 0.7f), 4);
        ui::box(tile, "Link2", {0.5f, 0.5f}, {8, 60}, Color(1, 1, 1, 0.7f), 4);
    };
    e.unlockAfter = 50;
    // Asking also writes: from level 51 on the flag is set in the save, and it keeps the mode open
    // whatever the level is later. The 50 here has to match unlockAfter.
    e.unlocked = [](SaveData& save) {
        if (save.ParkingLevel > 50) save.isHexaParkingUnlocked = true;
        return save.isHexaParkingUnlocked;
    };
    e.fullMenuOnly = true;
    e.pulseWhenOpen = true;
    e.promoTitle = "Hexa Parking";
    e.promoTagline = "Slide every car to its own spot\nalong the roads between the nodes";
    e.drawPromo = drawHexaPromo;
    e.rewardIndices = {kRewardHexaDouble, kRewardHexaSkip};
    e.worldTags = {"HexaNode"};
    e.analyticsPrefix = "hp_level_";
    e.autoplayResult = autoplayResultOf<HexaAutoplayRun>();
    return e;
}

}  // namespace cs
