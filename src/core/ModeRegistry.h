// The game's modes, one entry each: where a mode leads, how its menu card and house ad look, when it
// opens, which rewarded videos and touchable objects are its own. The menu, the command line, the UI
// dump, the house ads and the stand-in scenes read this table; a mode appears in none of them by name.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Color.h"

namespace cs {

class Transform;
class SaveData;

struct ModeEntry {
    std::string id;     // --mode name and analytics key ("parkingjam")
    std::string scene;  // what the menu loads ("ParkingJam")
    // The menu card: its object name, texts, tile colour and the picture drawn on the tile.
    std::string cardName, title, blurb;
    Color colour = Color::white();
    std::function<void(Transform* tile)> drawCard;
    // When set, the blurb as the card is built (a day's stars and streak), instead of `blurb`.
    std::function<std::string()> liveBlurb;
    // A second way in on the card, a small pill under the title (PLAY A CODE); empty: none. It
    // works whether or not the mode is open yet.
    std::string actionCaption;
    std::function<void()> action;
    // Parking-jam level that opens the mode (0: open from the start). `unlocked` says whether it is
    // open now and may record the opening in the save; without it, the level alone decides.
    int unlockAfter = 0;
    std::function<bool(SaveData&)> unlocked;
    // Opening it early for cash from its locked card (price 0: no such offer): the panel's title, the
    // news once open, and what records the opening in the save.
    int earlyUnlockCash = 0;
    std::string earlyUnlockTitle, earlyUnlockDone;
    std::function<void(SaveData&)> openEarly;
    // Shown only in the menu of the remote flag's fuller layout (the three-mode menu).
    bool fullMenuOnly = false;
    // Its PLAY pill pulses once open, to be noticed.
    bool pulseWhenOpen = false;
    // Only with the setting "showExampleModes": the modes docs/ADDING-A-MODE.md walks through.
    bool example = false;
    // A house ad for the mode: title, two-line tagline and art; no art, no house ad.
    std::string promoTitle, promoTagline;
    std::function<void(Transform* art)> drawPromo;
    // Rewarded-video indices this mode's controllers register handlers for (no two modes share one).
    std::vector<int> rewardIndices;
    // Tags of its touchable world objects: the UI dump lists them with their screen point.
    std::vector<std::string> worldTags;
    // Progression events are "<prefix><level>", e.g. "hp_level_" + 3.
    std::string analyticsPrefix;
    // Registers the mode's scenes with SceneManager.
    std::function<void()> registerScenes;
    // --autoplay --mode <id>: the scene it opens (default `scene`), and the run's exit code once done.
    std::string autoplayScene;
    std::function<std::optional<int>()> autoplayResult;
};

// The autoplay result of a mode whose run record is `Run::get()` with `finished` and `exitCode`.
template <class Run>
std::function<std::optional<int>()> autoplayResultOf() {
    return []() -> std::optional<int> {
        const Run& run = Run::get();
        if (!run.finished) return std::nullopt;
        return run.exitCode;
    };
}

class ModeRegistry {
  public:
    // Refuses (and logs) an entry whose id, scene or a reward index is already taken.
    static bool add(ModeEntry entry);
    // In registration order, which is the menu's order.
    static const std::vector<ModeEntry>& all();
    static const ModeEntry* byId(const std::string& id);
    static const ModeEntry* byScene(const std::string& scene);
    // Open for this save: the mode's own rule, else its unlock level.
    static bool isUnlocked(const ModeEntry& e, SaveData& save);
    static void clear();
};

}  // namespace cs
