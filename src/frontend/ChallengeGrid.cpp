/*
 * Builds the challenge tiles and returns handles to the parts that change later. Each tile is made
 * complete, with the cleared chip hidden, the price texts empty and the button dead, so the caller
 * fills in prices and opens tiles through the returned ChallengeTile. Places come from column and
 * row fractions of the card, while the tile size is fixed.
 */
#include "frontend/ChallengeGrid.h"

#include <string>

#include "frontend/MenuPanels.h"
#include "engine/Widgets.h"

namespace cs::ui {
namespace {

constexpr Color kTile = palette::violet;
constexpr Color kTileShade = Color::rgb255(0x6A, 0x4C, 0xC8);
constexpr Color kLockPlate = Color::rgb255(0x4A, 0x3F, 0x73);
constexpr Color kLockInk = Color::rgb255(0xE8, 0xE2, 0xFF);

ChallengeTile tile(Transform* card, int n, glm::vec2 at, glm::vec2 size, std::function<void(int)> onPlay) {
    ChallengeTile t;
    GameObject* go = GameObject::Create("Challenge " + std::to_string(n), card);
    go->AddComponent<RectTransform>()->place(at, size);
    // The tile's own image is its face, so its children are exactly the four parts below.
    auto* face = go->AddComponent<Image>();
    face->color = kTile;
    face->cornerRadius = 36;
    face->shadowColor = kTileShade;
    face->shadowOffset = {0, -10};
    face->shadowSoftness = 2;
    Transform* tt = go->transform();

    Image* price = box(tt, "Price", {0.5f, 0.17f}, {size.x - 24, 58}, Color(1, 1, 1, 0.22f), 29);
    price->raycastTarget = false;
    t.price = label(price->transform(), "Label", "", {0.6f, 0.5f}, {size.x - 80, 54}, 40, Color::white());
    buildCoinIcon(price->transform(), {0.16f, 0.5f}, 40);

    // Has the same place and size as the price chip and comes after it among the children, so
    // marking a tile as cleared only takes switching this object on.
    Image* cleared = box(tt, "Cleared", {0.5f, 0.17f}, {size.x - 24, 58}, palette::go, 29);
    cleared->raycastTarget = false;
    t.clearedPrice =
        label(cleared->transform(), "Label", "", {0.6f, 0.5f}, {size.x - 80, 54}, 40, Color::white());
    icon(cleared->transform(), "Tick", "check", {0.16f, 0.5f}, {40, 40}, Color::white());
    cleared->gameObject()->SetActive(false);
    t.cleared = cleared->gameObject();

    label(tt, "Number", std::to_string(n), {0.5f, 0.62f}, {size.x - 20, size.y * 0.5f}, 96, Color::white());

    // The plate covers the number only: the price stays readable on a locked tile.
    RectTransform* lock = node(tt, "Lock", {0, 0.33f}, {1, 1}, {0, 0}, {0, 0});
    auto* plate = lock->gameObject()->AddComponent<Image>();
    plate->color = kLockPlate;
    plate->cornerRadius = 36;
    plate->raycastTarget = false;
    icon(lock->transform(), "LockIcon", "lock", {0.5f, 0.64f}, {64, 64}, kLockInk);
    // Tile 3 reads "BEAT 30", in step with the menu's test that ParkingLevel is above 10 * n; the
    // two must change together.
    label(lock->transform(), "Need", "BEAT " + std::to_string(10 * n), {0.5f, 0.24f}, {size.x - 20, 44}, 34,
          kLockInk);
    t.lock = lock->gameObject();

    auto* b = go->AddComponent<Button>();
    b->targetGraphic = face;
    b->interactable = false;
    // The lock plate says a tile is closed; fading the whole tile would only make its price hard to read.
    b->disabledColor = Color::white();
    // The callback is captured by value, so each tile keeps its own copy after the builder
    // returns.
    b->AddListener([onPlay, n] {
        if (onPlay) onPlay(n);
    });
    t.button = b;
    return t;
}

}  // namespace

std::vector<ChallengeTile> buildChallengeGrid(Transform* card, float top, float bottom,
                                              std::function<void(int)> onPlay) {
    std::vector<ChallengeTile> out;
    // Twenty tiles at four a row make five rows, so another tile count needs another divisor. With
    // top 0.9 and bottom 0.1 the step is 0.16, and tile 6 (i = 5) is centred at x 0.38, y 0.66.
    const float rowStep = (top - bottom) / 5.0f;
    for (int i = 0; i < kChallengeTiles; ++i) {
        const glm::vec2 at{0.14f + 0.24f * static_cast<float>(i % 4),
                           top - rowStep * (0.5f + static_cast<float>(i / 4))};
        out.push_back(tile(card, i + 1, at, {206, 206}, onPlay));
    }
    return out;
}

}  // namespace cs::ui
