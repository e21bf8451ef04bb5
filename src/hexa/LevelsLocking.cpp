#include "hexa/LevelsLocking.h"

#include <string>

#include "core/PlayerPrefHandler.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/UI.h"

namespace cs {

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
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        GameObject* entry = entries[static_cast<size_t>(i)]->gameObject();
        const bool open = i < unlocked;
        if (auto* b = entry->GetComponent<Button>()) b->interactable = open;
        // Optional parts of an entry: a lock shown while closed, stars for the best result.
        if (Transform* lock = entry->transform()->Find("Lock")) lock->gameObject()->SetActive(!open);
        if (Transform* stars = entry->transform()->Find("Stars")) {
            const int won = open ? hexaStars(i + 1) : 0;
            stars->gameObject()->SetActive(open);
            for (int s = 0; s < stars->childCount(); ++s)
                if (auto* img = stars->GetChild(s)->gameObject()->GetComponent<Image>())
                    img->color.a = s < won ? 1.0f : 0.25f;
        }
    }
}

int hexaStars(int level) {
    return PlayerPrefs::GetInt("HexaStars" + std::to_string(level), 0);
}

void recordHexaStars(int level, int stars) {
    if (stars <= hexaStars(level)) return;
    PlayerPrefs::SetInt("HexaStars" + std::to_string(level), stars);
    PlayerPrefs::Save();
}

int starsForTaps(int taps, int optimal) {
    if (optimal <= 0) return 1;
    if (taps <= optimal) return 3;
    if (taps * 2 <= optimal * 3) return 2;
    return 1;
}

}  // namespace cs
