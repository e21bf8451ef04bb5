// A small hand-made level pack for board tests: 320 records of one 5 x 5 layout on patch 0 whose
// vehicles must leave in order, with chosen records turned into boss, water, all-sides and
// car-out boards. Written in grid terms and placed with the board model's own geometry.
#pragma once
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "parkingjam/board/Board.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs::test {

inline const Templates& shippedTemplates() {
    static Templates t = loadTemplates(Resources::path("parkingjam/templates.json"));
    return t;
}

struct GridVehicle {
    int templateIndex;
    int col, row;  // lowest covered cell
    pj::Facing facing;
};

inline void addVehicle(LevelData& d, const GridVehicle& v) {
    const auto& tv = shippedTemplates().vehicles.at(static_cast<size_t>(v.templateIndex));
    const auto& patch = shippedTemplates().patches.at(static_cast<size_t>(d.envPatchIndex));
    d.vehiclePrefabIndexArr.push_back(v.templateIndex);
    d.vehiclePOSArr.push_back(pj::vehicleCentre(patch.cols, patch.rows, v.col, v.row, tv.cells, v.facing));
    d.vehicleROTArr.push_back(pj::rotationOf(v.facing));
}

inline void addHurdle(LevelData& d, int templateIndex, int col, int row) {
    const auto& patch = shippedTemplates().patches.at(static_cast<size_t>(d.envPatchIndex));
    d.hurdlePrefabIndexArr.push_back(templateIndex);
    d.hurdlePOSArr.push_back(pj::cellCentre(patch.cols, patch.rows, col, row));
    d.hurdleROTArr.push_back({0, 0, 0});
    d.hurdleSCLArr.push_back({1, 1, 1});
}

// Four vehicles on 5 x 5: v1 (+X, row 3) must leave before v0 (+Z, column 1) can; v2 (-Z) and
// v3 (-X) are free. Optimal: 4 swipes.
inline LevelData orderedBoard() {
    LevelData d;
    d.dataAlreadyStored = true;
    d.gridSize = "5x5";
    d.envPatchIndex = 0;
    d.envNum = 0;
    addVehicle(d, {1, 1, 0, pj::Facing::PosZ});
    addVehicle(d, {0, 0, 3, pj::Facing::PosX});
    addVehicle(d, {2, 3, 1, pj::Facing::NegZ});
    addVehicle(d, {4, 3, 4, pj::Facing::NegX});
    return d;
}

inline std::vector<LevelData> handMadePack() {
    std::vector<LevelData> pack;
    for (int r = 0; r < kLevelRecordCount; ++r) {
        LevelData d = orderedBoard();
        d.envNum = r % kPatchVariantCount;
        const int level = r + 1;
        if (r < kRegularLevelCount && level % 11 == 0) {
            d.isBossLevel = true;
            d.totalMoves = 6;
            addHurdle(d, 0, 0, 0);
        }
        if (level == 9) {
            d.isWaterLevel = true;
            addHurdle(d, 4, 4, 0);
        }
        if (level == 10) d.isAllSidesLevel = true;
        if (r >= kRegularLevelCount) {
            // The police car (template 9) must get out past v1.
            d = LevelData{};
            d.dataAlreadyStored = true;
            d.gridSize = "5x5";
            d.envNum = r % kPatchVariantCount;
            d.isCarOutLevel = true;
            addVehicle(d, {9, 1, 0, pj::Facing::PosZ});
            addVehicle(d, {0, 0, 3, pj::Facing::PosX});
            addVehicle(d, {2, 3, 1, pj::Facing::NegZ});
        }
        pack.push_back(d);
    }
    return pack;
}

}  // namespace cs::test
