// The save file's JSON mapping and its integrity hash. This is the only translation unit of the
// progress code that sees nlohmann-json and OpenSSL.
#include "core/GSF_SaveLoad.h"

#include <openssl/evp.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace cs {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kSaveFileName = "SavedGame.json";
constexpr const char* kModifiedWarning = "Save file modification detected, Resetting your progress !";

// The operations are documented as needing a live record; one that is missing gets a fresh one
// rather than a null dereference.
SaveData& liveRecord() {
    if (!SaveData::Instance) SaveData::Instance = std::make_shared<SaveData>();
    return *SaveData::Instance;
}

// One writer for the hashed text and the file: the hash covers every character, so both must
// come out of the same call. Invalid UTF-8 in a string is replaced rather than thrown on.
std::string dumpText(const Json& j) {
    return j.dump(2, ' ', false, Json::error_handler_t::replace);
}

// ---- record -> JSON ----

Json toJson(const ParkingLotLevelsSaveableData& d) {
    Json j = Json::object();
    j["StartStandsToAvtive"] = d.StartStandsToAvtive;
    j["ParkingSlotsToActive"] = d.ParkingSlotsToActive;
    return j;
}

template <class Attributes>
Json packToJson(const Attributes& d) {
    Json j = Json::object();
    j["Price"] = d.Price;
    j["Locked"] = d.Locked;
    return j;
}
Json toJson(const VehicleSaveableAttributes& d) {
    return packToJson(d);
}
Json toJson(const TrailSaveableAttributes& d) {
    return packToJson(d);
}

template <class T>
Json toJson(const SharedList<T>& list) {
    Json a = Json::array();
    if (list)
        for (const T& item : *list) a.push_back(toJson(item));
    return a;
}

Json toJson(const SaveData& s) {
    Json j = Json::object();
    j["playerName"] = s.playerName;
    j["playerAvatarIndex"] = s.playerAvatarIndex;
    j["ParkingLevel"] = s.ParkingLevel;
    j["usevibration"] = s.usevibration;
    j["Cash"] = s.Cash;
    j["Coins"] = s.Coins;
    j["Score"] = s.Score;
    j["currentVehiclePack"] = s.currentVehiclePack;
    j["currentTrailPack"] = s.currentTrailPack;
    j["BarrierPowerUps"] = s.BarrierPowerUps;
    j["CharacterPowerUps"] = s.CharacterPowerUps;
    j["HammerPowerUps"] = s.HammerPowerUps;
    j["CrusherPowerUps"] = s.CrusherPowerUps;
    j["BarrierPowerUpTutorial"] = s.BarrierPowerUpTutorial;
    j["CharacterPowerUpTutorial"] = s.CharacterPowerUpTutorial;
    j["HammerPowerUpTutorial"] = s.HammerPowerUpTutorial;
    j["CrusherPowerUpTutorial"] = s.CrusherPowerUpTutorial;
    j["ParkingJamModeCompleted"] = s.ParkingJamModeCompleted;
    j["ParkingJamFirstTrial"] = s.ParkingJamFirstTrial;
    j["LotManagementLevel"] = s.LotManagementLevel;
    j["LotManagementTutorial"] = s.LotManagementTutorial;
    j["isLotManagementUnlocked"] = s.isLotManagementUnlocked;
    j["isHexaParkingUnlocked"] = s.isHexaParkingUnlocked;
    j["ParkingLotLevelData"] = toJson(s.ParkingLotLevelData);
    j["vehiclesPack"] = toJson(s.vehiclesPack);
    j["trailsPack"] = toJson(s.trailsPack);
    Json rewarded = Json::object();
    rewarded["rewardVideoCount"] = s.rewardedInfo ? Json(s.rewardedInfo->rewardVideoCount) : Json::array();
    j["rewardedInfo"] = std::move(rewarded);
    j["hashOfSaveData"] = s.hashOfSaveData;
    return j;
}

// ---- JSON -> record ----
// A member of the wrong type counts as absent: the field keeps its value, and because the record
// then no longer serialises to the file's text, the hash check reports the file as modified.

std::optional<std::int32_t> asInt32(const Json& v) {
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return static_cast<std::int32_t>(u);
    } else if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(i);
    }
    return std::nullopt;
}

void read(const Json& obj, const char* key, std::int32_t& field) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (auto v = asInt32(*it)) field = *v;
}

void read(const Json& obj, const char* key, bool& field) {
    auto it = obj.find(key);
    if (it != obj.end() && it->is_boolean()) field = it->get<bool>();
}

void read(const Json& obj, const char* key, std::string& field) {
    auto it = obj.find(key);
    if (it != obj.end() && it->is_string()) field = it->get<std::string>();
}

void readElement(const Json& o, ParkingLotLevelsSaveableData& d) {
    read(o, "StartStandsToAvtive", d.StartStandsToAvtive);
    read(o, "ParkingSlotsToActive", d.ParkingSlotsToActive);
}

template <class Attributes>
void readElement(const Json& o, Attributes& d) {
    read(o, "Price", d.Price);
    read(o, "Locked", d.Locked);
}

// Lists are rebuilt, never merged. An element that is not an object becomes a default element so
// the list keeps its length: positions are pack and lot-level numbers.
template <class T>
void read(const Json& obj, const char* key, SharedList<T>& field) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return;
    auto list = std::make_shared<std::vector<T>>();
    list->reserve(it->size());
    for (const Json& e : *it) {
        T item{};
        if (e.is_object()) readElement(e, item);
        list->push_back(item);
    }
    field = std::move(list);
}

void read(const Json& obj, const char* key, std::shared_ptr<RewardedInfo>& field) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_object()) return;
    auto info = std::make_shared<RewardedInfo>();
    auto counts = it->find("rewardVideoCount");
    if (counts != it->end() && counts->is_array()) {
        info->rewardVideoCount.reserve(counts->size());
        for (const Json& c : *counts) info->rewardVideoCount.push_back(asInt32(c).value_or(0));
    }
    field = std::move(info);
}

void overwriteFrom(const Json& j, SaveData& s) {
    read(j, "playerName", s.playerName);
    read(j, "playerAvatarIndex", s.playerAvatarIndex);
    read(j, "ParkingLevel", s.ParkingLevel);
    read(j, "usevibration", s.usevibration);
    read(j, "Cash", s.Cash);
    read(j, "Coins", s.Coins);
    read(j, "Score", s.Score);
    read(j, "currentVehiclePack", s.currentVehiclePack);
    read(j, "currentTrailPack", s.currentTrailPack);
    read(j, "BarrierPowerUps", s.BarrierPowerUps);
    read(j, "CharacterPowerUps", s.CharacterPowerUps);
    read(j, "HammerPowerUps", s.HammerPowerUps);
    read(j, "CrusherPowerUps", s.CrusherPowerUps);
    read(j, "BarrierPowerUpTutorial", s.BarrierPowerUpTutorial);
    read(j, "CharacterPowerUpTutorial", s.CharacterPowerUpTutorial);
    read(j, "HammerPowerUpTutorial", s.HammerPowerUpTutorial);
    read(j, "CrusherPowerUpTutorial", s.CrusherPowerUpTutorial);
    read(j, "ParkingJamModeCompleted", s.ParkingJamModeCompleted);
    read(j, "ParkingJamFirstTrial", s.ParkingJamFirstTrial);
    read(j, "LotManagementLevel", s.LotManagementLevel);
    read(j, "LotManagementTutorial", s.LotManagementTutorial);
    read(j, "isLotManagementUnlocked", s.isLotManagementUnlocked);
    read(j, "isHexaParkingUnlocked", s.isHexaParkingUnlocked);
    read(j, "ParkingLotLevelData", s.ParkingLotLevelData);
    read(j, "vehiclesPack", s.vehiclesPack);
    read(j, "trailsPack", s.trailsPack);
    read(j, "rewardedInfo", s.rewardedInfo);
    read(j, "hashOfSaveData", s.hashOfSaveData);
}

// ---- file handling ----

// An unreadable save file that could be neither moved nor copied aside: saves of this process
// leave it alone, as the log promised, until it is deleted.
std::string& protectedPath() {
    static std::string path;
    return path;
}

void writeSaveText(const std::string& path, const std::string& text) {
    if (!protectedPath().empty() && protectedPath() == path) {
        Debug::LogError("Progress not saved: " + path + " is an unreadable save file kept for recovery");
        return;
    }
    std::string error;
    if (!writeFileAtomic(path, text, &error))
        Debug::LogError("Could not write save file " + path + ": " + error);
}

// Keeps an unusable save file under a name of its own so nothing overwrites what might still be
// recovered by hand: renamed, or where that fails copied byte for byte. Never replaces an earlier
// file kept aside in the same second.
std::optional<std::string> moveAside(const std::string& path) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string base = path + ".corrupt-" + std::to_string(seconds);
    std::string target = base;
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (!ec) return target;
    std::string why = ec.message();
    if (auto bytes = readTextFile(path)) {
        std::string copyError;
        if (writeFileAtomic(target, *bytes, &copyError)) return target;
        why += "; copy: " + copyError;
    }
    protectedPath() = path;
    Debug::LogError("Save file " + path + " is unreadable and could not be moved aside: " + why +
                    "; it is left in place and this session is not saved over it");
    return std::nullopt;
}

// The file's contents as a JSON object, or nullopt when the file cannot be read or is not one.
std::optional<Json> readSaveObject(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    auto text = readTextFile(path);
    if (!text) return std::nullopt;
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

}  // namespace

std::string GSF_SaveLoad::GetSavePath() {
    return (fs::path(Platform::dataPath()) / kSaveFileName).string();
}

SaveData GSF_SaveLoad::SaveObjectCreator() {
    const SaveData& s = liveRecord();
    SaveData copy(s.playerName, s.playerAvatarIndex, s.ParkingLevel, s.Cash, s.Coins, s.Score,
                  s.currentVehiclePack, s.currentTrailPack, s.BarrierPowerUps, s.CharacterPowerUps,
                  s.HammerPowerUps, s.CrusherPowerUps, s.BarrierPowerUpTutorial, s.CharacterPowerUpTutorial,
                  s.HammerPowerUpTutorial, s.CrusherPowerUpTutorial, s.ParkingJamModeCompleted,
                  s.ParkingJamFirstTrial, s.LotManagementLevel, s.ParkingLotLevelData, s.vehiclesPack,
                  s.trailsPack, s.LotManagementTutorial, s.isLotManagementUnlocked, s.isHexaParkingUnlocked,
                  s.rewardedInfo);
    // The full constructor has no vibration parameter; without this the hash would not cover
    // the setting and the hashed text would differ from the file's.
    copy.usevibration = s.usevibration;
    return copy;
}

std::string GSF_SaveLoad::SaveObjectJSON() {
    return dumpText(toJson(SaveObjectCreator()));
}

std::string GSF_SaveLoad::HashGenerator(const std::string& saveContent) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(saveContent.data(), saveContent.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        Debug::LogError("SHA-256 of the save data failed");
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(2 * static_cast<std::size_t>(length), '0');
    for (unsigned int i = 0; i < length; ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    return hex;
}

void GSF_SaveLoad::SaveProgress() {
    SaveData& live = liveRecord();
    live.hashOfSaveData = HashGenerator(SaveObjectJSON());
    writeSaveText(GetSavePath(), dumpText(toJson(live)));
}

void GSF_SaveLoad::LoadProgress() {
    SaveData& live = liveRecord();
    const std::string path = GetSavePath();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) {
        SaveProgress();
        return;
    }

    std::optional<Json> file = readSaveObject(path);
    if (!file) {
        auto aside = moveAside(path);
        if (!aside) return;
        Debug::LogWarning("Save file " + path + " could not be read as JSON; kept aside as " + *aside);
        SaveProgress();
        return;
    }

    overwriteFrom(*file, live);
    // Compared with the member as written, not the field: a file without a hash must not borrow
    // the one the live record already held.
    auto stored = file->find("hashOfSaveData");
    const std::string fileHash =
        stored != file->end() && stored->is_string() ? stored->get<std::string>() : "";
    if (HashGenerator(SaveObjectJSON()) == fileHash) return;

    SaveProgress();
    Debug::LogWarning(kModifiedWarning);
}

void GSF_SaveLoad::DeleteProgress() {
    const std::string path = GetSavePath();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return;
    if (!fs::remove(path, ec) && ec) {
        Debug::LogError("Could not delete save file " + path + ": " + ec.message());
        return;
    }
    if (protectedPath() == path) protectedPath().clear();
}

}  // namespace cs
