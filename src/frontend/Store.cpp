/*
 * Copies the save's coins and cash into two labels on enable and after each frame's updates,
 * leaving them untouched without a save.
 */
#include "frontend/Store.h"

#include "core/SaveData.h"

namespace cs {

void Store::OnEnable() {
    write();
}

void Store::LateUpdate() {
    write();
}

void Store::write() {
    const SaveData* save = SaveData::Instance.get();
    if (!save) return;
    if (availableCoinsText) availableCoinsText->text = std::to_string(save->Coins);
    if (availableCashText) availableCashText->text = std::to_string(save->Cash);
}

}  // namespace cs
