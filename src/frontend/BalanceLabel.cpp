/*
 * The text is rebuilt from the save on start, on enable and when a payout names this label's
 * currency; without a save or a Text it stays as it was.
 */
#include "frontend/BalanceLabel.h"

#include <string>

#include "core/SaveData.h"
#include "engine/UI.h"

namespace cs {

void BalanceLabel::Start() {
    Refresh();
    Payouts::listen(this, [this](Currency c, int) {
        if (c == currency) Refresh();
    });
}

void BalanceLabel::OnEnable() {
    Refresh();
}

void BalanceLabel::Refresh() {
    const SaveData* save = SaveData::Instance.get();
    Text* t = GetComponent<Text>();
    if (!save || !t) return;
    t->text = std::to_string(currency == Currency::Coins ? save->Coins : save->Cash);
}

}  // namespace cs
