// The save file's JSON mapping and its integrity hash. This is the only translation unit of the
// progress code that sees nlohmann-json and OpenSSL.
#include "core/GSF_SaveLoad.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/GameManager.h"
#include "engine/Files.h"
#include "engine/json/JsonBounds.h"
#include "engine/JsonNumbers.h"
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
// A member that cannot be read (wrong type, out of range, a value the scan had to replace) costs
// only itself: the field takes its fresh value and the member is named. Missing members keep the
// field as it is, unknown ones are ignored.

struct Damage {
    std::string path;
    std::string why;
};

std::string describe(const Json& v) {
    if (v.is_null()) return "null";
    std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

class MemberReader {
  public:
    MemberReader(const std::vector<JsonRepair>& repairs, std::vector<Damage>& damage)
        : repairs_(repairs), damage_(damage) {}

    void read(const Json& obj, const std::string& at, const char* key, std::int32_t& field,
              std::int32_t fresh) {
        const Json* v = find(obj, key);
        if (!v) return;
        if (auto i = jsonInt(*v))
            field = *i;
        else
            lose(path(at, key), *v, "a 32-bit integer", field, fresh);
    }

    void read(const Json& obj, const std::string& at, const char* key, bool& field, bool fresh) {
        const Json* v = find(obj, key);
        if (!v) return;
        if (v->is_boolean())
            field = v->get<bool>();
        else
            lose(path(at, key), *v, "true or false", field, fresh);
    }

    void read(const Json& obj, const std::string& at, const char* key, std::string& field,
              const std::string& fresh) {
        const Json* v = find(obj, key);
        if (!v) return;
        if (v->is_string())
            field = v->get<std::string>();
        else
            lose(path(at, key), *v, "a string", field, fresh);
    }

    // Lists are rebuilt, never merged. An element that cannot be read becomes a default element so
    // the list keeps its length: positions are pack and lot-level numbers. Entries past what the
    // game uses are dropped.
    template <class T>
    void readList(const Json& obj, const char* key, SharedList<T>& field, std::size_t cap) {
        const Json* v = find(obj, key);
        if (!v) return;
        if (!v->is_array()) {
            SharedList<T> absent;
            lose(key, *v, "a list", field, absent);
            return;
        }
        auto list = std::make_shared<std::vector<T>>();
        list->reserve(std::min(v->size(), cap));
        for (std::size_t i = 0; i < v->size() && i < cap; ++i) {
            const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
            const Json& e = (*v)[i];
            T item{};
            if (e.is_object()) {
                readElement(e, at, item);
            } else {
                const T fresh{};
                lose(at, e, "an object", item, fresh);
            }
            list->push_back(item);
        }
        if (std::string why = repairedAt(key); !why.empty())
            damage_.push_back({key, why});
        else if (v->size() > cap)
            damage_.push_back({key, std::to_string(v->size()) + " entries where the game uses " +
                                        std::to_string(cap) + "; the rest dropped"});
        field = std::move(list);
    }

    void readRewarded(const Json& obj, std::shared_ptr<RewardedInfo>& field) {
        const Json* v = find(obj, "rewardedInfo");
        if (!v) return;
        if (!v->is_object()) {
            auto fresh = std::make_shared<RewardedInfo>();
            lose("rewardedInfo", *v, "an object", field, fresh);
            return;
        }
        auto info = std::make_shared<RewardedInfo>();
        auto counts = v->find("rewardVideoCount");
        if (counts != v->end() && !counts->is_array()) {
            std::vector<std::int32_t> fresh;
            lose("rewardedInfo.rewardVideoCount", *counts, "a list", info->rewardVideoCount, fresh);
        } else if (counts != v->end()) {
            const std::size_t cap = kSavedVideoOffers;
            for (std::size_t i = 0; i < counts->size() && i < cap; ++i) {
                const Json& c = (*counts)[i];
                constexpr std::int32_t kFresh = 0;
                std::int32_t n = kFresh;
                if (auto k = jsonInt(c))
                    n = *k;
                else
                    lose("rewardedInfo.rewardVideoCount[" + std::to_string(i) + "]", c, "a 32-bit integer", n,
                         kFresh);
                info->rewardVideoCount.push_back(n);
            }
            if (counts->size() > cap)
                damage_.push_back({"rewardedInfo.rewardVideoCount",
                                   std::to_string(counts->size()) + " entries where the game uses " +
                                       std::to_string(cap) + "; the rest dropped"});
        }
        field = std::move(info);
    }

  private:
    static const Json* find(const Json& obj, const char* key) {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }
    static std::string path(const std::string& at, const char* key) {
        return at.empty() ? std::string(key) : at + "." + key;
    }
    std::string repairedAt(const std::string& p) const {
        for (const JsonRepair& r : repairs_)
            if (r.path == p) return r.why;
        return "";
    }
    template <class Field>
    void lose(const std::string& p, const Json& v, const char* expected, Field& field, const Field& fresh) {
        std::string why = repairedAt(p);
        if (why.empty()) why = "expected " + std::string(expected) + ", found " + describe(v);
        damage_.push_back({p, why});
        field = fresh;
    }

    void readElement(const Json& o, const std::string& at, ParkingLotLevelsSaveableData& d) {
        read(o, at, "StartStandsToAvtive", d.StartStandsToAvtive, 0);
        read(o, at, "ParkingSlotsToActive", d.ParkingSlotsToActive, 0);
    }
    template <class Attributes>
    void readElement(const Json& o, const std::string& at, Attributes& d) {
        read(o, at, "Price", d.Price, 0);
        read(o, at, "Locked", d.Locked, false);
    }

    const std::vector<JsonRepair>& repairs_;
    std::vector<Damage>& damage_;
};

std::vector<Damage> overwriteFrom(const Json& j, SaveData& s, const std::vector<JsonRepair>& repairs) {
    const SaveData fresh;
    std::vector<Damage> damage;
    MemberReader r(repairs, damage);
    r.read(j, "", "playerName", s.playerName, fresh.playerName);
    r.read(j, "", "playerAvatarIndex", s.playerAvatarIndex, fresh.playerAvatarIndex);
    r.read(j, "", "ParkingLevel", s.ParkingLevel, fresh.ParkingLevel);
    r.read(j, "", "usevibration", s.usevibration, fresh.usevibration);
    r.read(j, "", "Cash", s.Cash, fresh.Cash);
    r.read(j, "", "Coins", s.Coins, fresh.Coins);
    r.read(j, "", "Score", s.Score, fresh.Score);
    r.read(j, "", "currentVehiclePack", s.currentVehiclePack, fresh.currentVehiclePack);
    r.read(j, "", "currentTrailPack", s.currentTrailPack, fresh.currentTrailPack);
    r.read(j, "", "BarrierPowerUps", s.BarrierPowerUps, fresh.BarrierPowerUps);
    r.read(j, "", "CharacterPowerUps", s.CharacterPowerUps, fresh.CharacterPowerUps);
    r.read(j, "", "HammerPowerUps", s.HammerPowerUps, fresh.HammerPowerUps);
    r.read(j, "", "CrusherPowerUps", s.CrusherPowerUps, fresh.CrusherPowerUps);
    r.read(j, "", "BarrierPowerUpTutorial", s.BarrierPowerUpTutorial, fresh.BarrierPowerUpTutorial);
    r.read(j, "", "CharacterPowerUpTutorial", s.CharacterPowerUpTutorial, fresh.CharacterPowerUpTutorial);
    r.read(j, "", "HammerPowerUpTutorial", s.HammerPowerUpTutorial, fresh.HammerPowerUpTutorial);
    r.read(j, "", "CrusherPowerUpTutorial", s.CrusherPowerUpTutorial, fresh.CrusherPowerUpTutorial);
    r.read(j, "", "ParkingJamModeCompleted", s.ParkingJamModeCompleted, fresh.ParkingJamModeCompleted);
    r.read(j, "", "ParkingJamFirstTrial", s.ParkingJamFirstTrial, fresh.ParkingJamFirstTrial);
    r.read(j, "", "LotManagementLevel", s.LotManagementLevel, fresh.LotManagementLevel);
    r.read(j, "", "LotManagementTutorial", s.LotManagementTutorial, fresh.LotManagementTutorial);
    r.read(j, "", "isLotManagementUnlocked", s.isLotManagementUnlocked, fresh.isLotManagementUnlocked);
    r.read(j, "", "isHexaParkingUnlocked", s.isHexaParkingUnlocked, fresh.isHexaParkingUnlocked);
    r.readList(j, "ParkingLotLevelData", s.ParkingLotLevelData, kSavedLotLevels);
    r.readList(j, "vehiclesPack", s.vehiclesPack, kSavedPacks);
    r.readList(j, "trailsPack", s.trailsPack, kSavedPacks);
    r.readRewarded(j, s.rewardedInfo);
    // The hash is not progress: one that cannot be read is a mismatch like any other.
    auto hash = j.find("hashOfSaveData");
    if (hash != j.end()) s.hashOfSaveData = hash->is_string() ? hash->get<std::string>() : "";
    return damage;
}

// ---- file handling ----

// An unreadable save file that could be neither moved nor copied aside: saves of this process
// leave it alone, as the log promised, until it is deleted.
std::string& protectedPath() {
    static std::string path;
    return path;
}

// What this process last wrote and synced to disk. A win saves, then its payout saves the same
// record again; each write costs an fsync.
struct LastSave {
    std::string path;
    std::string text;
};

LastSave& lastSave() {
    static LastSave last;
    return last;
}

// The same text again, over a file that still holds exactly what we wrote and synced, changes
// nothing. Anything else on disk (deleted, replaced, edited, a link) is written over as before.
bool alreadyOnDisk(const std::string& path, const std::string& text) {
    const LastSave& last = lastSave();
    if (last.path != path || last.text != text) return false;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return false;
    auto onDisk = readTextFile(path, nullptr, text.size() + 1);
    return onDisk && *onDisk == text;
}

void writeSaveText(const std::string& path, const std::string& text) {
    if (!protectedPath().empty() && protectedPath() == path) {
        Debug::LogError("Progress not saved: " + path + " is an unreadable save file kept for recovery");
        return;
    }
    if (alreadyOnDisk(path, text)) return;
    std::string error;
    if (!writeFileAtomic(path, text, &error)) {
        lastSave() = {};
        Debug::LogError("Could not write save file " + path + ": " + error);
        return;
    }
    lastSave() = {path, text};
}

// Keeps an unusable save file under a name of its own so nothing overwrites what might still be
// recovered by hand: renamed, or where that fails copied byte for byte.
std::optional<std::string> moveAside(const std::string& path) {
    std::string why;
    if (auto kept = keepFileAside(path, true, &why)) return kept;
    protectedPath() = path;
    Debug::LogError("Save file " + path + " is unreadable and could not be moved aside: " + why +
                    "; it is left in place and this session is not saved over it");
    return std::nullopt;
}

// Far above any file the game writes (a few kilobytes), low enough to read at the start.
constexpr JsonBounds kSaveBounds{128u << 20, 512, 1000};

// The file's contents as a JSON object with what the scan mended in *repairs, or nullopt with the
// reason in *why when the file cannot be read or is not one.
std::optional<Json> readSaveObject(const std::string& path, std::string* why,
                                   std::vector<JsonRepair>* repairs) {
    auto text = readTextFile(path, why, kSaveBounds.maxBytes);
    if (!text) return std::nullopt;
    auto j = parseJsonBounded<Json>(*text, kSaveBounds, why, repairs);
    if (j && !j->is_object()) {
        *why = "not a JSON object";
        return std::nullopt;
    }
    return j;
}

void noteDamage(const std::string& path, const std::vector<Damage>& damage) {
    for (const Damage& d : damage)
        Debug::LogWarning("Save file member " + d.path + " could not be read (" + d.why +
                          "); it starts again from its fresh value");
    std::string why;
    if (auto kept = keepFileAside(path, false, &why))
        Debug::LogWarning("Save file " + path + " was repaired; the file as it was is kept as " + *kept);
    else
        Debug::LogError("Save file " + path + " was repaired but no copy of it could be kept: " + why);
    GameManager::Instance().progressFileDamaged = true;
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

    std::string why;
    std::vector<JsonRepair> repairs;
    std::optional<Json> file = readSaveObject(path, &why, &repairs);
    if (!file) {
        auto aside = moveAside(path);
        if (!aside) return;
        Debug::LogWarning("Save file " + path + " could not be read as JSON (" + why + "); kept aside as " +
                          *aside);
        GameManager::Instance().progressFileDamaged = true;
        SaveProgress();
        return;
    }

    const std::vector<Damage> damage = overwriteFrom(*file, live, repairs);
    if (!damage.empty()) noteDamage(path, damage);
    // Compared with the member as written, not the field: a file without a hash must not borrow
    // the one the live record already held.
    auto stored = file->find("hashOfSaveData");
    const std::string fileHash =
        stored != file->end() && stored->is_string() ? stored->get<std::string>() : "";
    const bool matches = HashGenerator(SaveObjectJSON()) == fileHash;
    // A repaired file is rewritten even where the hash still matches (a list cut back to what it
    // was when hashed): its damaged text must not be read again at the next start.
    if (matches && damage.empty()) return;
    SaveProgress();
    if (!matches) Debug::LogWarning(kModifiedWarning);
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
