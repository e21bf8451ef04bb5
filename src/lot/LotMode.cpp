/*
 * Fills the registry record of the lot mode: its texts, scene, unlock rules, and the functions
 * that draw its card and promo picture. The two unlock functions share one flag in the save:
 * openEarly sets it on purchase, and unlocked sets it once the level is high enough, then answers
 * from it.
 */
#include "lot/LotMode.h"

#include <string>

#include "core/SaveData.h"
#include "engine/Widgets.h"

namespace cs {
namespace {

void drawLotPromo(Transform* art) {
    ui::fill(art, "Asphalt", {0, 0}, {1, 1}, ui::palette::asphalt, 36);
    // Five lines make four bays, and the cars below stand midway between them: lines at 0.14 and
    // 0.32 give the first car 0.23. A change of the 0.18 step must be made in both loops.
    for (int i = 0; i < 5; ++i) {
        const float x = 0.14f + 0.18f * static_cast<float>(i);
        ui::box(art, "StallTop" + std::to_string(i), {x, 0.78f}, {8, 170}, ui::palette::line);
        ui::box(art, "StallBottom" + std::to_string(i), {x, 0.22f}, {8, 170}, ui::palette::line);
    }
    const Color cars[] = {ui::palette::accent, ui::palette::stop, ui::palette::skyDeep, ui::palette::go};
    for (int i = 0; i < 4; ++i) {
        const float x = 0.23f + 0.18f * static_cast<float>(i);
        // Parked nose to the lane: the windscreen faces the middle.
        const Color glass(0.12f, 0.17f, 0.24f, 0.6f);
        // The third bay above and the second below stay empty, which leaves three cars in each
        // row.
        if (i != 2) {
            ui::box(art, "CarTop" + std::to_string(i), {x, 0.76f}, {92, 150}, cars[i], 22);
            ui::box(art, "GlassTop" + std::to_string(i), {x, 0.69f}, {70, 30}, glass, 10);
        }
        if (i != 1) {
            // The colours run backwards in the lower row, so facing cars differ: the first bay has
            // accent above and go below.
            ui::box(art, "CarBottom" + std::to_string(i), {x, 0.24f}, {92, 150}, cars[3 - i], 22);
            ui::box(art, "GlassBottom" + std::to_string(i), {x, 0.31f}, {70, 30}, glass, 10);
        }
    }
    ui::box(art, "Lane", {0.5f, 0.5f}, {620, 10}, ui::palette::accent);
    ui::icon(art, "Cash", "cash", {0.86f, 0.5f}, {96, 96}, ui::palette::go);
}

}  // namespace

ModeEntry lotMode() {
    ModeEntry e;
    e.id = "lot";
    e.scene = "LotManagementAStar";
    e.cardName = "LotCard";
    e.title = "LOT MANAGER";
    e.blurb = "Run a busy car park";
    e.colour = ui::palette::go;
    e.drawCard = [](Transform* tile) {
        ui::label(tile, "P", "P", {0.5f, 0.56f}, {140, 140}, 120, Color::white());
        ui::box(tile, "Line", {0.5f, 0.18f}, {110, 10}, Color::white(), 5);
    };
    e.unlockAfter = 30;
    // Once open (by level or bought with cash), open for good.
    e.unlocked = [](SaveData& save) {
        // Asking also writes to the save: level 30 is not enough, level 31 sets the flag, and from
        // then on the level no longer matters.
        if (save.ParkingLevel > 30) save.isLotManagementUnlocked = true;
        return save.isLotManagementUnlocked;
    };
    e.earlyUnlockCash = kLotUnlockPrice;
    e.earlyUnlockTitle = "OPEN THE LOT EARLY";
    e.earlyUnlockDone = "LOT MANAGER IS OPEN!";
    // The unlock is kept with the payment: without the flag the next start would lock the mode
    // again while the cash stays spent.
    e.openEarly = [](SaveData& save) { save.isLotManagementUnlocked = true; };
    e.promoTitle = "Lot Manager";
    e.promoTagline = "Run a busy car park:\nbuy stands, park cars, earn cash";
    e.drawPromo = drawLotPromo;
    e.rewardIndices = {kRewardLotDoubleCash};
    e.worldTags = {"StandPoint", "ParkingPoint", "PurchaseButton", "LotCar"};
    e.analyticsPrefix = "lm_startedlvl_";
    return e;
}

}  // namespace cs
