// A counter that shows a balance of the save and follows it: whatever pays or spends coins or cash
// (through the rewards path), the label shows the new balance.
#pragma once
#include "engine/Object.h"
#include "frontend/Payouts.h"

namespace cs {

class BalanceLabel : public Component {
  public:
    Currency currency = Currency::Coins;

    void Start() override;
    void OnEnable() override;
    // The save's balance now.
    void Refresh();
};

}  // namespace cs
