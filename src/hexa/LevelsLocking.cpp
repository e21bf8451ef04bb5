/*
 * Paints the level map from stored progress and starts the level whose entry is tapped. Refresh
 * runs on every enable and reads the unlocked count, stars and best taps anew, matching child i of
 * the container to level i + 1, so the order of the children decides which level an entry shows. A
 * tap on an entry's button takes another path: it stores that entry's own levelNum and then
 * reloads the active scene.
 */
#include "hexa/LevelsLocking.h"

#include <algorithm>
#include <string>

#include "core/PlayerPrefHandler.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "hexa/HexaProgress.h"

namespace cs {

namespace {
void setActive(Transform* entry, const char* part, bool on) {
    if (Transform* t = entry->Find(part)) t->gameObject()->SetActive(on);
}
}  // namespace

// The listener is added by a delayed call, so bound_ turns true only once that call has found a
// Button; levelNum is read at the tap, not at binding.
void HPLevelInformation::Start() {
    Invoke(
        [this] {
            if (auto* b = GetComponent<Button>()) {
                b->AddListener([this] { SetLevelToPlay(); });
                bound_ = true;
            }
        },
        0.25);
}

void HPLevelInformation::SetLevelToPlay() {
    PlayerPrefHandler::CurrentLevelIndex(levelNum);
    SceneManager::LoadScene(SceneManager::activeSceneName());
}

void LevelsLocking::OnEnable() {
    Refresh();
}

void LevelsLocking::Refresh() {
    GameObject* content = contentContainer.get();
    if (!content) return;
    const int unlocked = PlayerPrefHandler::UnlockedLevels();
    const auto& entries = content->transform()->children();
    // An empty container gives 0; the max(1, count) below then keeps the clamp's upper bound from
    // falling under its lower one.
    const int count = static_cast<int>(entries.size());
    // The scene plays the stored level clamped to the pack, so the map marks that one.
    const int current = std::clamp(PlayerPrefHandler::CurrentLevelIndex(), 1, std::max(1, count));
    for (int i = 0; i < count; ++i) {
        Transform* entry = entries[static_cast<size_t>(i)];
        const int level = i + 1;
        const bool open = i < unlocked;
        if (auto* b = entry->gameObject()->GetComponent<Button>()) b->interactable = open;
        // Optional parts of an entry: a lock while closed, the current-level mark, the stars and
        // the best taps of a solved level.
        setActive(entry, "Lock", !open);
        setActive(entry, "Current", level == current);
        const int won = open ? hexaStars(level) : 0;
        if (Transform* stars = entry->Find("Stars")) {
            stars->gameObject()->SetActive(open);
            // With 2 stars won, children 0 and 1 are opaque and later ones fade to 0.25 alpha.
            for (int s = 0; s < stars->childCount(); ++s)
                if (auto* img = stars->GetChild(s)->gameObject()->GetComponent<Image>())
                    img->color.a = s < won ? 1.0f : 0.25f;
        }
        if (Transform* best = entry->Find("BestTaps")) {
            const int taps = open ? hexaBestTaps(level) : 0;
            best->gameObject()->SetActive(taps > 0);
            if (auto* t = best->gameObject()->GetComponent<Text>())
                t->text = std::to_string(taps) + (taps == 1 ? " tap" : " taps");
        }
    }
}

void LevelsLocking::LockedTapped(int level) {
    if (Text* msg = lockMessage.get())
        ui::playToast(msg, lockHint(level, PlayerPrefHandler::UnlockedLevels()), ui::palette::ink, 2.0f);
}

// With 4 levels unlocked, level 5 is told to solve level 4, while level 7 is told that it follows
// level 6 and that level 4 comes first.
std::string LevelsLocking::lockHint(int level, int unlocked) {
    const std::string previous = std::to_string(level - 1);
    // Levels open one at a time, each by solving (or skipping) the one before it.
    if (level - 1 <= unlocked) return "Solve level " + previous + " to open level " + std::to_string(level);
    return "Level " + std::to_string(level) + " opens after level " + previous + ": solve level " +
           std::to_string(unlocked) + " first";
}

}  // namespace cs
