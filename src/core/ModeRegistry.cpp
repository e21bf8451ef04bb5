/*
 * Keeps the modes in one function-local vector that exists from its first use. add() compares a
 * new entry with those stored, and only an accepted one has its tags and scenes registered before
 * it is appended. The lookups scan in order and return pointers into the vector, which a later
 * add() or clear() can invalidate.
 */
#include "core/ModeRegistry.h"

#include <algorithm>

#include "core/SaveData.h"
#include "engine/Log.h"
#include "engine/UiAutomation.h"

namespace cs {
namespace {

std::vector<ModeEntry>& entries() {
    static std::vector<ModeEntry> e;
    return e;
}

}  // namespace

bool ModeRegistry::add(ModeEntry entry) {
    for (const ModeEntry& e : entries()) {
        std::string clash;
        if (e.id == entry.id) clash = "id \"" + e.id + "\"";
        if (e.scene == entry.scene) clash = "scene \"" + e.scene + "\"";
        for (int r : entry.rewardIndices)
            if (std::find(e.rewardIndices.begin(), e.rewardIndices.end(), r) != e.rewardIndices.end())
                clash = "reward index " + std::to_string(r);
        // The first stored entry that clashes ends the search; if it clashes in several ways, the
        // last one checked is reported.
        if (!clash.empty()) {
            Debug::LogError("Mode \"" + entry.id + "\" not registered: its " + clash + " belongs to \"" + e.id + "\"");
            return false;
        }
    }
    for (const std::string& tag : entry.worldTags) automation::addWorldTag(tag);
    if (entry.registerScenes) entry.registerScenes();
    entries().push_back(std::move(entry));
    return true;
}

const std::vector<ModeEntry>& ModeRegistry::all() { return entries(); }

const ModeEntry* ModeRegistry::byId(const std::string& id) {
    for (const ModeEntry& e : entries())
        if (e.id == id) return &e;
    return nullptr;
}

const ModeEntry* ModeRegistry::byScene(const std::string& scene) {
    for (const ModeEntry& e : entries())
        if (e.scene == scene) return &e;
    return nullptr;
}

bool ModeRegistry::isUnlocked(const ModeEntry& e, SaveData& save) {
    if (e.unlocked) return e.unlocked(save);
    // The level must be passed, not just reached: with unlockAfter 5 the mode opens at
    // ParkingLevel 6.
    return e.unlockAfter <= 0 || save.ParkingLevel > e.unlockAfter;
}

void ModeRegistry::clear() { entries().clear(); }

}  // namespace cs
