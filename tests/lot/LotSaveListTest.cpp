// The save file keeps one purchase entry per lot level and cuts longer lists to kSavedLotLevels
// when it is read: every shipped level must have its entry.
#include <gtest/gtest.h>

#include "core/SaveData.h"
#include "engine/Resources.h"
#include "lot/LotContent.h"

namespace cs {
namespace {

TEST(LotSaveList, ShippedLevelsFitTheSaveFilesList) {
    const auto levels = loadLotLevels(Resources::path("lot/levels.json"));
    EXPECT_LE(levels.size(), kSavedLotLevels) << "raise kSavedLotLevels with the lot pack";
}

}  // namespace
}  // namespace cs
