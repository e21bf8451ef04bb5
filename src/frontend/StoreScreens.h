// Builders for the store's screens beside the menu's store panel: the video-offer screen
// (StoreManager), the free-cash dialog (CoinsRewardOfferwall) and the early-unlock panel
// (PurchasePanel); plus two small live labels the store tiles use.
#pragma once
#include "engine/UI.h"
#include "frontend/GSF_MainMenu.h"

namespace cs {

struct ModeEntry;

// On a pack tile: says "TAP TO USE" while the pack is owned but not worn (no price, no status).
class OwnedHint : public Component {
  public:
    Ref<GameObject> hint;
    StorePackRow row;
    void LateUpdate() override;
};

// The player's stock of one power-up (1 barrier, 2 character, 3 hammer, 4 crusher).
class PowerUpStock : public Component {
  public:
    int powerUpID = 1;
    void LateUpdate() override;
};

// Hidden full-screen screens, built on `canvas`.
GameObject* buildVideoStore(Transform* canvas, GSF_MainMenu* menu);
// The free-cash dialog; `opener` (a menu button) goes away once the dialog has paid.
// `cashText` is the counter that shows the new cash once paid.
GameObject* buildOfferwall(Transform* canvas, GameObject* opener, Text* cashText);
// Opened from a locked lot-management card.
GameObject* buildPurchasePanel(Transform* canvas, GSF_MainMenu* menu, const ModeEntry& mode, Button* play);

}  // namespace cs
