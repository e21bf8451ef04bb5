// The twenty challenge tiles, one design for the menu's panel and the board's: a violet tile with
// its number, a price chip with a coin, a lock plate over the number until the challenge opens
// ("BEAT 10" says which level opens it) and a green chip once it has been cleared.
#pragma once
#include <functional>
#include <glm/glm.hpp>

#include "engine/UI.h"

namespace cs::ui {

inline constexpr int kChallengeTiles = 20;

// Children of a tile, in this order: 0 price chip (its label is child 0), 1 cleared chip (its
// label is child 0), 2 number, 3 lock plate.
struct ChallengeTile {
    Button* button = nullptr;
    GameObject* lock = nullptr;
    Text* price = nullptr;
    GameObject* cleared = nullptr;
    Text* clearedPrice = nullptr;
};

// Lays out tiles 1..20 in four columns from `top` down to `bottom` (anchor heights of the card);
// onPlay gets the challenge number. Tiles start locked and not interactable.
std::vector<ChallengeTile> buildChallengeGrid(Transform* card, float top, float bottom,
                                              std::function<void(int)> onPlay);

}  // namespace cs::ui
