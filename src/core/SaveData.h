// The player's progress record: every persistent field of the game in the order the save file
// lists them, plus the one live instance that every scene controller holds as `_saveData`.
// Plain data only; reading and writing the file lives in GSF_SaveLoad.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cs {

struct ParkingLotLevelsSaveableData {
    std::int32_t StartStandsToAvtive = 0;
    std::int32_t ParkingSlotsToActive = 0;
};

struct VehicleSaveableAttributes {
    std::int32_t Price = 0;
    bool Locked = false;
};

struct TrailSaveableAttributes {
    std::int32_t Price = 0;
    bool Locked = false;
};

struct RewardedInfo {
    std::vector<std::int32_t> rewardVideoCount;
};

// The longest lists the game uses; longer ones in a save file are cut to these when it is read.
inline constexpr std::size_t kSavedLotLevels = 8;    // the lot pack's levels (a lot test holds it)
inline constexpr std::size_t kSavedPacks = 6;        // vehicle and trail packs in the store
inline constexpr std::size_t kSavedVideoOffers = 6;  // the store's watch-videos offers

// Lists are held by shared pointer because the record has reference semantics for them: a null
// pointer is an absent list (distinct from a present, empty one), and the hash copy shares the
// live record's lists instead of duplicating them. Copying a SaveData is therefore shallow.
template <class T>
using SharedList = std::shared_ptr<std::vector<T>>;

class SaveData {
  public:
    // The live record. Held by shared pointer so controllers keep `_saveData` on the same object;
    // a progress reset assigns a fresh record here.
    static inline std::shared_ptr<SaveData> Instance;

    std::string playerName = "(No Name)";
    std::int32_t playerAvatarIndex = 0;
    std::int32_t ParkingLevel = 1;
    bool usevibration = true;
    std::int32_t Cash = 0;
    std::int32_t Coins = 0;
    std::int32_t Score = 0;
    std::int32_t currentVehiclePack = 0;
    std::int32_t currentTrailPack = 0;
    std::int32_t BarrierPowerUps = 0;
    std::int32_t CharacterPowerUps = 0;
    std::int32_t HammerPowerUps = 0;
    std::int32_t CrusherPowerUps = 0;
    bool BarrierPowerUpTutorial = false;
    bool CharacterPowerUpTutorial = false;
    bool HammerPowerUpTutorial = false;
    bool CrusherPowerUpTutorial = false;
    bool ParkingJamModeCompleted = false;
    bool ParkingJamFirstTrial = false;
    std::int32_t LotManagementLevel = 1;
    std::int32_t LotManagementTutorial = 0;
    bool isLotManagementUnlocked = false;
    bool isHexaParkingUnlocked = false;
    SharedList<ParkingLotLevelsSaveableData> ParkingLotLevelData;
    SharedList<VehicleSaveableAttributes> vehiclesPack;
    SharedList<TrailSaveableAttributes> trailsPack;
    std::shared_ptr<RewardedInfo> rewardedInfo = std::make_shared<RewardedInfo>();
    std::string hashOfSaveData;

    // A fresh record: the non-zero starting values above and an empty RewardedInfo.
    SaveData() = default;

    // Builds the hash copy. Lists and rewardedInfo are shared, not copied; the hash stays empty.
    // There is no vibration parameter: the caller copies usevibration itself.
    SaveData(std::string playerName, std::int32_t playerAvatarIndex, std::int32_t c_levels,
             std::int32_t coinsCash, std::int32_t coins, std::int32_t score, std::int32_t currentVehicle,
             std::int32_t currentTrail, std::int32_t barriersCount, std::int32_t charactersCount,
             std::int32_t hammersCount, std::int32_t crusherCount, bool barriersTutorialFlag,
             bool charactersTutorialFlag, bool hammersTutorialFlag, bool crusherTutorialFlag,
             bool pjModeCompleteFlag, bool firstTime, std::int32_t lotLevel,
             SharedList<ParkingLotLevelsSaveableData> parkingLotdata,
             SharedList<VehicleSaveableAttributes> vehiclesdata,
             SharedList<TrailSaveableAttributes> trailsdata, std::int32_t lotTutorial, bool lotUnlocked,
             bool hexaUnlocked, std::shared_ptr<RewardedInfo> _rewardedInfo);
};

}  // namespace cs
