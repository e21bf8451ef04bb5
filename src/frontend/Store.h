// The counter strip of a store screen: the player's coins and cash, written when the screen shows
// and kept current while it stays open, so a purchase shows at once.
#pragma once
#include "engine/UI.h"

namespace cs {

class Store : public Component {
  public:
    Ref<Text> availableCoinsText;
    Ref<Text> availableCashText;
    void OnEnable() override;
    void LateUpdate() override;

  private:
    void write();
};

}  // namespace cs
