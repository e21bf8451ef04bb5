// The full constructor of the progress record; the fresh record needs nothing beyond the
// member initialisers in the header.
#include "core/SaveData.h"

#include <utility>

namespace cs {

// Copies each argument into its field and moves in the name and the pointers, so the lists
// themselves are not duplicated. Inside the parentheses a name such as playerName means the
// parameter, outside them the field. The initialisers follow the declaration order in the header,
// but the parameters do not: lotTutorial, lotUnlocked and hexaUnlocked come after the three lists.
// Many neighbours share the type int32 or bool, so two swapped arguments still compile. An
// initialiser here replaces the header's default: a null _rewardedInfo leaves rewardedInfo null,
// not an empty RewardedInfo. The usevibration field is not listed and so starts as true.
SaveData::SaveData(std::string playerName, std::int32_t playerAvatarIndex, std::int32_t c_levels,
                   std::int32_t coinsCash, std::int32_t coins, std::int32_t score,
                   std::int32_t currentVehicle, std::int32_t currentTrail, std::int32_t barriersCount,
                   std::int32_t charactersCount, std::int32_t hammersCount, std::int32_t crusherCount,
                   bool barriersTutorialFlag, bool charactersTutorialFlag, bool hammersTutorialFlag,
                   bool crusherTutorialFlag, bool pjModeCompleteFlag, bool firstTime, std::int32_t lotLevel,
                   SharedList<ParkingLotLevelsSaveableData> parkingLotdata,
                   SharedList<VehicleSaveableAttributes> vehiclesdata,
                   SharedList<TrailSaveableAttributes> trailsdata, std::int32_t lotTutorial, bool lotUnlocked,
                   bool hexaUnlocked, std::shared_ptr<RewardedInfo> _rewardedInfo)
    : playerName(std::move(playerName)),
      playerAvatarIndex(playerAvatarIndex),
      ParkingLevel(c_levels),
      Cash(coinsCash),
      Coins(coins),
      Score(score),
      currentVehiclePack(currentVehicle),
      currentTrailPack(currentTrail),
      BarrierPowerUps(barriersCount),
      CharacterPowerUps(charactersCount),
      HammerPowerUps(hammersCount),
      CrusherPowerUps(crusherCount),
      BarrierPowerUpTutorial(barriersTutorialFlag),
      CharacterPowerUpTutorial(charactersTutorialFlag),
      HammerPowerUpTutorial(hammersTutorialFlag),
      CrusherPowerUpTutorial(crusherTutorialFlag),
      ParkingJamModeCompleted(pjModeCompleteFlag),
      ParkingJamFirstTrial(firstTime),
      LotManagementLevel(lotLevel),
      LotManagementTutorial(lotTutorial),
      isLotManagementUnlocked(lotUnlocked),
      isHexaParkingUnlocked(hexaUnlocked),
      ParkingLotLevelData(std::move(parkingLotdata)),
      vehiclesPack(std::move(vehiclesdata)),
      trailsPack(std::move(trailsdata)),
      rewardedInfo(std::move(_rewardedInfo)) {}

}  // namespace cs
