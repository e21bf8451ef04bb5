/*
 * Turns a win's tap count into stars and keeps each level's best results under per-level
 * preference keys; the record functions write and save only when the new result beats the stored
 * one.
 */
#include "hexa/HexaProgress.h"

#include <string>

#include "engine/Prefs.h"

namespace cs {

namespace {
// One wrong tap and the tap that undoes it still win three stars.
constexpr int kMistakeRoom = 2;

std::string starsKey(int level) {
    return "HexaStars" + std::to_string(level);
}
std::string bestKey(int level) {
    return "HexaBestTaps" + std::to_string(level);
}
}  // namespace

int threeStarTaps(int optimal) {
    return optimal > 0 ? optimal + kMistakeRoom : 0;
}

// With an optimum of 5, 7 taps win three stars, 8 to 10 win two and 11 win one; an unknown optimum
// gives one star.
int starsForTaps(int taps, int optimal) {
    if (optimal <= 0) return 1;
    if (taps <= threeStarTaps(optimal)) return 3;
    if (taps <= 2 * optimal) return 2;
    return 1;
}

int hexaStars(int level) {
    return PlayerPrefs::GetInt(starsKey(level), 0);
}

void recordHexaStars(int level, int stars) {
    if (stars <= hexaStars(level)) return;
    PlayerPrefs::SetInt(starsKey(level), stars);
    PlayerPrefs::Save();
}

int hexaBestTaps(int level) {
    const int best = PlayerPrefs::GetInt(bestKey(level), 0);
    return best > 0 ? best : 0;
}

int recordHexaBestTaps(int level, int taps) {
    const int best = hexaBestTaps(level);
    if (taps <= 0 || (best > 0 && best <= taps)) return best;
    PlayerPrefs::SetInt(bestKey(level), taps);
    PlayerPrefs::Save();
    return taps;
}

}  // namespace cs
