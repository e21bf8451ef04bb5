// The menu's store: pack lists created or read at menu start, the four tabs, pack selection and
// purchase, power-ups in fives and cash bundles. Every purchase saves at once and refreshes the
// counters; a short balance changes nothing and says "NOT ENOUGH COINS".
#include "core/GSF_SaveLoad.h"
#include "engine/Log.h"
#include "frontend/GSF_MainMenu.h"
#include "frontend/Payouts.h"
#include "frontend/StorePacks.h"

namespace cs {

namespace {

constexpr float kStoreToastSeconds = 3.0f;

// Rows may lack some of their widgets, so a null reference is skipped rather than treated as an
// error.
void setActive(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void showPriceWidgets(StorePackRow& row, bool on) {
    setActive(row.coinIcon, on);
    if (row.priceLabel) row.priceLabel->gameObject()->SetActive(on);
    setActive(row.buyCaption, on);
}

}  // namespace

// Settles the lists and prices first and writes the labels last, because FetchFromSavedData can
// overwrite the scene prices that the labels are made from. When both lists are missing or empty
// they are created from the scene prices; otherwise they are repaired in place, and the save is
// written only if a repair changed something.
void GSF_MainMenu::StoreSetup() {
    if (!_saveData) return;
    SaveData& save = *_saveData;
    const bool noVehicles = !save.vehiclesPack || save.vehiclesPack->empty();
    const bool noTrails = !save.trailsPack || save.trailsPack->empty();
    if (noVehicles && noTrails) {
        FetchSaveableInfo();
    } else {
        // One list of a pair can be short or missing while the other holds purchases: complete it
        // rather than create both anew, so nothing bought is lost.
        bool changed = store_packs::normalise(save.vehiclesPack, vehiclesPriceArr);
        // The |= operator, unlike ||, still evaluates its right-hand side once changed is true, so
        // the trail list and the selection are checked even after the vehicle list needed repair.
        changed |= store_packs::normalise(save.trailsPack, trailsPriceArr);
        changed |= store_packs::normaliseSelection(save);
        if (changed) {
            Debug::LogWarning("Store: pack lists in the save file were repaired");
            GSF_SaveLoad::SaveProgress();
        }
        FetchFromSavedData();
    }
    // The loop follows the rows, not the prices: a row beyond the end of the price list has its
    // highlight cleared but keeps the label text it had.
    for (std::size_t i = 0; i < vehiclesArr.size(); ++i) {
        setActive(vehiclesArr[i].highlight, false);
        if (vehiclesArr[i].priceLabel && i < vehiclesPriceArr.size())
            vehiclesArr[i].priceLabel->text = store_packs::priceText(vehiclesPriceArr[i]);
    }
    for (std::size_t i = 0; i < trailsArr.size(); ++i) {
        setActive(trailsArr[i].highlight, false);
        if (trailsArr[i].priceLabel && i < trailsPriceArr.size())
            trailsArr[i].priceLabel->text = store_packs::priceText(trailsPriceArr[i]);
    }
    // A store already open (opened with the menu) shows what was just read.
    for (std::size_t t = 0; t < panelsArr.size(); ++t)
        if (panelsArr[t] && panelsArr[t]->activeInHierarchy()) OpenStorePanel(static_cast<int>(t));
}

// Replaces both lists outright, so purchases held in them would be lost. StoreSetup calls it only
// when both are missing or empty. The selection is normalised after the lists exist, and the
// result is saved at once.
void GSF_MainMenu::FetchSaveableInfo() {
    if (!_saveData) return;
    _saveData->vehiclesPack = store_packs::create<VehicleSaveableAttributes>(vehiclesPriceArr);
    _saveData->trailsPack = store_packs::create<TrailSaveableAttributes>(trailsPriceArr);
    store_packs::normaliseSelection(*_saveData);
    GSF_SaveLoad::SaveProgress();
}

// Copies stored prices over the scene prices, so a pack bought earlier brings its 0 with it: a
// scene price of 1500 becomes 0 once the save says so. The shortest of the pack count, the stored
// list and the price list sets the limit.
void GSF_MainMenu::FetchFromSavedData() {
    if (!_saveData) return;
    auto apply = [](const auto& list, std::vector<int>& prices, std::vector<StorePackRow>& rows) {
        if (!list) return;
        const std::size_t n = std::min({std::size_t{store_packs::kPackCount}, list->size(), prices.size()});
        for (std::size_t i = 0; i < n; ++i) {
            prices[i] = (*list)[i].Price;
            // Uses continue, not break, so that prices are still copied for packs that have no row
            // on screen.
            if (i >= rows.size()) continue;
            // Visibility follows Locked here, while OpenStorePanel goes by a price of 0 and hides
            // the widgets of those rows when a tab opens.
            showPriceWidgets(rows[i], (*list)[i].Locked);
            if (rows[i].status) rows[i].status->text = "";
        }
    };
    apply(_saveData->vehiclesPack, vehiclesPriceArr, vehiclesArr);
    apply(_saveData->trailsPack, trailsPriceArr, trailsArr);
}

// Clears every row before marking one, so each list shows at most one selected pack. Without save
// data, pack 0 of each list is marked.
void GSF_MainMenu::SettingHighlightsInStore() {
    const int vehicle = _saveData ? _saveData->currentVehiclePack : 0;
    const int trail = _saveData ? _saveData->currentTrailPack : 0;
    auto apply = [](std::vector<StorePackRow>& rows, int selected) {
        for (auto& row : rows) {
            setActive(row.highlight, false);
            if (row.status) row.status->text = "";
        }
        // An index outside the rows leaves the list with nothing marked.
        if (selected >= 0 && selected < static_cast<int>(rows.size())) {
            StorePackRow& row = rows[static_cast<std::size_t>(selected)];
            setActive(row.highlight, true);
            if (row.status) row.status->text = "SELECTED";
        }
    };
    apply(vehiclesArr, vehicle);
    apply(trailsArr, trail);
}

// Refreshes both pack lists whichever tab is opened, then makes one tab current. An index that
// matches no tab closes every panel that has a tab button and leaves all those buttons pressable.
void GSF_MainMenu::OpenStorePanel(int index) {
    if (_saveData) {
        auto hideOwned = [](const auto& list, std::vector<StorePackRow>& rows) {
            if (!list) return;
            // This pass only hides price widgets; it does not bring them back for packs with a
            // price.
            for (std::size_t i = 0; i < list->size() && i < rows.size(); ++i)
                if ((*list)[i].Price == 0) showPriceWidgets(rows[i], false);
        };
        hideOwned(_saveData->vehiclesPack, vehiclesArr);
        hideOwned(_saveData->trailsPack, trailsArr);
    }
    SettingHighlightsInStore();
    const int tabs = static_cast<int>(btnsArr.size());
    for (int t = 0; t < tabs; ++t) {
        const bool open = t == index;
        // The open tab's button is disabled while its panel shows, and the others are enabled
        // again.
        if (Button* b = btnsArr[t].get()) b->interactable = !open;
        if (t < static_cast<int>(btnsHighlights.size()) && btnsHighlights[t])
            btnsHighlights[t]->SetActive(open);
        if (t < static_cast<int>(panelsArr.size()) && panelsArr[t]) panelsArr[t]->SetActive(open);
    }
}

void GSF_MainMenu::PurchaseVehicleWithCoins(int ID) {
    purchasePack(true, ID);
}

void GSF_MainMenu::PurchaseTrailWithCoins(int ID) {
    purchasePack(false, ID);
}

// Serves both lists, and one button does two jobs: a stored price of 0 marks a pack as owned, so
// pressing it selects the pack, while any other price tries to buy it. A successful purchase also
// selects the pack.
void GSF_MainMenu::purchasePack(bool vehicles, int ID) {
    if (!_saveData || ID < 0 || ID >= store_packs::kPackCount) return;
    SaveData& save = *_saveData;
    std::vector<int>& prices = vehicles ? vehiclesPriceArr : trailsPriceArr;
    std::vector<StorePackRow>& rows = vehicles ? vehiclesArr : trailsArr;
    // Stays null when the list is missing or too short for this ID, which ends the call before
    // anything changes.
    std::int32_t* storedPrice = nullptr;
    if (vehicles && save.vehiclesPack && ID < static_cast<int>(save.vehiclesPack->size()))
        storedPrice = &(*save.vehiclesPack)[static_cast<std::size_t>(ID)].Price;
    if (!vehicles && save.trailsPack && ID < static_cast<int>(save.trailsPack->size()))
        storedPrice = &(*save.trailsPack)[static_cast<std::size_t>(ID)].Price;
    // The lists are made at menu start; a store button pressed before that has nothing to sell.
    if (!storedPrice || ID >= static_cast<int>(prices.size())) return;
    // A reference, so assigning to current below writes the selection straight into the save.
    std::int32_t& current = vehicles ? save.currentVehiclePack : save.currentTrailPack;

    // Selecting an owned pack costs nothing but is still saved, so the choice lasts beyond this
    // session.
    if (*storedPrice == 0) {
        current = ID;
        SettingHighlightsInStore();
        GSF_SaveLoad::SaveProgress();
        return;
    }
    // Copied by value because the list entry is set to 0 before the coins are deducted; a
    // reference would then deduct nothing. With 2000 coins and a price of 1500, 500 remain. A
    // balance equal to the price is enough.
    const int cost = prices[static_cast<std::size_t>(ID)];
    if (save.Coins >= cost) {
        *storedPrice = 0;
        // The working price is cleared along with the stored one, keeping the two lists in step.
        prices[static_cast<std::size_t>(ID)] = 0;
        if (ID < static_cast<int>(rows.size())) showPriceWidgets(rows[static_cast<std::size_t>(ID)], false);
        current = ID;
        SettingHighlightsInStore();
        if (Text* t = toastMsg.get())
            ShowToast(t,
                      vehicles ? "VEHICLE PACK PURCHASED SUCCESSFULLY" : "TRAIL PACK PURCHASED SUCCESSFULLY",
                      Color::black(), kStoreToastSeconds);
        // The deduction must come before SaveProgress, so that the zero price, the new selection
        // and the lower balance are written together.
        save.Coins -= cost;
        Payouts::announce(Currency::Coins);
        GSF_SaveLoad::SaveProgress();
        UpdateCoins();
    } else if (Text* t = toastMsg.get()) {
        ShowToast(t, "NOT ENOUGH COINS", Color::black(), kStoreToastSeconds);
    }
}

// The switch picks a price and a pointer to the matching counter, so one block below handles all
// four kinds. With 4000 coins and 2 hammers, ID 3 at the default price of 1500 leaves 2500 coins
// and 7 hammers.
void GSF_MainMenu::PowerUpWithCoinsReward(int ID) {
    if (!_saveData) return;
    SaveData& save = *_saveData;
    int cost = 0;
    std::int32_t* counter = nullptr;
    switch (ID) {
        case 1:
            cost = coinsForPurchasingBarrierPowerUps;
            counter = &save.BarrierPowerUps;
            break;
        case 2:
            cost = coinsForPurchasingCharacterPowerUps;
            counter = &save.CharacterPowerUps;
            break;
        case 3:
            cost = coinsForPurchasingHammerPowerUps;
            counter = &save.HammerPowerUps;
            break;
        case 4:
            cost = coinsForPurchasingCrusherPowerUps;
            counter = &save.CrusherPowerUps;
            break;
        // Returning here means counter is never null when the purchase block writes through it.
        default:
            return;
    }
    if (save.Coins >= cost) {
        if (Text* t = toastMsg.get())
            ShowToast(t, "POWER-UPS PURCHASED SUCCESSFULLY", Color::black(), kStoreToastSeconds);
        save.Coins -= cost;
        Payouts::announce(Currency::Coins);
        *counter += 5;
        GSF_SaveLoad::SaveProgress();
        UpdateCoins();
    } else if (Text* t = toastMsg.get()) {
        ShowToast(t, "NOT ENOUGH COINS", Color::black(), kStoreToastSeconds);
    }
}

// Offers grow cheaper per unit of cash: 30 coins each in the first, 25 in the second and 20 in the
// third. The chosen amounts are kept in members, so they still hold the last valid offer after the
// call, even if the balance was too short.
void GSF_MainMenu::PurchaseCashByCoins(int Offid) {
    if (!_saveData) return;
    switch (Offid) {
        case 1:
            amountToaddCash = 100;
            coinsToDeduct = 3000;
            break;
        case 2:
            amountToaddCash = 200;
            coinsToDeduct = 5000;
            break;
        case 3:
            amountToaddCash = 350;
            coinsToDeduct = 7000;
            break;
        default:
            return;
    }
    SaveData& save = *_saveData;
    if (save.Coins >= coinsToDeduct) {
        // The coins go before the cash is paid, so any code run by announce or pay already sees
        // the lower balance. With 6000 coins, offer 2 leaves 1000 and pays 200 cash.
        save.Coins -= coinsToDeduct;
        Payouts::announce(Currency::Coins);
        Payouts::pay({Currency::Cash, amountToaddCash, "store_trade"});
        UpdateCoins();
        // Said, as every other purchase is: the toast of the last one must not stand for this one.
        if (Text* t = toastMsg.get()) ShowToast(t, "CASH PURCHASED SUCCESSFULLY", Color::black(), kStoreToastSeconds);
    } else if (Text* t = toastMsg.get()) {
        ShowToast(t, "NOT ENOUGH COINS", Color::black(), kStoreToastSeconds);
    }
}

}  // namespace cs
