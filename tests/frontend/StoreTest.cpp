// The menu's store driven headless: pack lists made once and read back soundly, pack purchase and
// selection, power-ups in fives, cash bundles, and what reaches the save file after each.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "engine/Log.h"
#include "frontend/MenuFixture.h"
#include "frontend/StorePacks.h"

namespace cs {
namespace {

using test::MenuFixture;

// The record as the save file holds it now, read into a fresh record.
SaveData fromDisk() {
    // The live record is kept aside because loading fills whatever SaveData::Instance points to.
    // Restoring the same object matters: several tests hold a reference to it across this call and
    // compare against it afterwards.
    std::shared_ptr<SaveData> live = SaveData::Instance;
    SaveData::Instance = std::make_shared<SaveData>();
    GSF_SaveLoad::LoadProgress();
    SaveData onDisk = *SaveData::Instance;
    SaveData::Instance = live;
    return onDisk;
}

// Builds a list from pairs of price and locked flag without checking them, so that a case can put
// together lists the game itself should not accept.
template <class Attr>
SharedList<Attr> packs(std::initializer_list<std::pair<int, bool>> entries) {
    auto list = std::make_shared<std::vector<Attr>>();
    for (auto [price, locked] : entries) list->push_back(Attr{price, locked});
    return list;
}

// Returns a reference, so a test can also set the price, and 0 is how a pack is marked as owned.
// The list must exist and id must lie inside it, as neither is checked.
std::int32_t& storedPrice(SaveData& s, bool vehicles, int id) {
    const auto k = static_cast<std::size_t>(id);
    return vehicles ? (*s.vehiclesPack)[k].Price : (*s.trailsPack)[k].Price;
}

class Store : public MenuFixture {
  protected:
    // Tabs are numbered 0 for vehicles, 1 for trails, 2 for power-ups and 3 for cash.
    GSF_MainMenu* openStore(int tab) {
        GSF_MainMenu* m = openMenu();
        showStore(tab);
        return m;
    }
    // The panel is activated before the tab is chosen, as the store has to be showing when
    // OpenStorePanel runs. Kept apart from openStore so that it also works after a scene reload.
    void showStore(int tab) {
        find("MenuCanvas")->transform()->Find("StorePanel")->gameObject()->SetActive(true);
        menu()->OpenStorePanel(tab);
    }
    // A hidden toast gives an empty string even if its label still holds an old message, so "no
    // toast" can be compared like any other text.
    std::string toast() const {
        Text* t = menu()->toastMsg.get();
        return t && t->gameObject()->activeSelf() ? t->text : "";
    }
};

TEST_F(Store, PackListsAreMadeOnceFromTheScenePricesAndKeptAfter) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openMenu();
    SaveData first = fromDisk();
    ASSERT_TRUE(first.vehiclesPack && first.trailsPack);
    ASSERT_EQ(first.vehiclesPack->size(), 6u);
    ASSERT_EQ(first.trailsPack->size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ((*first.vehiclesPack)[i].Price, m->vehiclesPriceArr[i]);
        EXPECT_EQ((*first.trailsPack)[i].Price, m->trailsPriceArr[i]);
        // The first pack is free and unlocked from the start; the others begin locked.
        EXPECT_EQ((*first.vehiclesPack)[i].Locked, i != 0);
    }
    EXPECT_EQ(m->vehiclesArr[2].priceLabel->text, std::to_string(m->vehiclesPriceArr[2]));

    // A later scene price does not reach a player whose lists exist; a bought pack stays bought.
    (*SaveData::Instance->vehiclesPack)[2].Price = 0;
    // Saved before the reload, because the new menu should find pack 2 as bought, with a price of
    // 0, in the file.
    GSF_SaveLoad::SaveProgress();
    SceneManager::LoadSceneNow("MainMenu");
    // The scene price is changed after loading but before the menu has run its start-up, so it
    // stands for a scene shipped with another price. The stored price must win and overwrite the 1
    // in the menu's own array.
    menu()->vehiclesPriceArr[4] = 1;
    runSeconds(1.5);
    SaveData second = fromDisk();
    EXPECT_EQ((*second.vehiclesPack)[2].Price, 0);
    EXPECT_EQ((*second.vehiclesPack)[4].Price, (*first.vehiclesPack)[4].Price);
    EXPECT_EQ(menu()->vehiclesPriceArr[4], (*first.vehiclesPack)[4].Price);
}

// Coins are given relative to the pack's price, so the cases stay on the limit if the scene prices
// change: 0 is just enough and -1 is one short.
struct PackBuyCase {
    const char* what;
    bool vehicles;
    int id;
    int coinsOverPrice;  // coins the player holds beyond the pack's price
    bool ownedBefore;
    bool bought;  // selected afterwards
    const char* toast;
};

void PrintTo(const PackBuyCase& c, std::ostream* os) {
    *os << c.what;
}

class StorePackBuy : public Store, public ::testing::WithParamInterface<PackBuyCase> {};

TEST_P(StorePackBuy, PaysOnlyWhatItCostsAndSavesAtOnce) {
    const PackBuyCase c = GetParam();
    seed([](SaveData&) {});
    GSF_MainMenu* m = openStore(c.vehicles ? 0 : 1);
    // The price is read before the pack may be marked as owned below, since the checks still need
    // the original amount afterwards.
    const int price = (c.vehicles ? m->vehiclesPriceArr : m->trailsPriceArr)[static_cast<std::size_t>(c.id)];
    SaveData& s = *SaveData::Instance;
    // Ownership is written straight into the record, behind the back of the store that is already
    // open. This matters for the price label checked at the end.
    if (c.ownedBefore) storedPrice(s, c.vehicles, c.id) = 0;
    s.Coins = price + c.coinsOverPrice;
    const int coinsBefore = s.Coins;
    // Coins were changed directly, so the label has to be refreshed; a refused purchase would
    // otherwise be compared with an outdated number.
    m->UpdateCoins();

    if (c.vehicles)
        m->PurchaseVehicleWithCoins(c.id);
    else
        m->PurchaseTrailWithCoins(c.id);
    runSeconds(0.4);

    const int selected = c.vehicles ? s.currentVehiclePack : s.currentTrailPack;
    // A refused purchase leaves the selection on pack 0, where a new record starts.
    EXPECT_EQ(selected, c.bought ? c.id : 0) << c.what;
    // Choosing a pack that is already owned selects it without charging, so being selected and
    // having paid are checked apart.
    const bool charged = c.bought && !c.ownedBefore;
    EXPECT_EQ(s.Coins, charged ? coinsBefore - price : coinsBefore) << c.what;
    EXPECT_EQ(storedPrice(s, c.vehicles, c.id), c.bought ? 0 : price) << c.what;
    EXPECT_EQ(toast(), c.toast) << c.what;
    EXPECT_EQ(m->availableCoins->text, std::to_string(s.Coins)) << c.what;

    const StorePackRow& row = (c.vehicles ? m->vehiclesArr : m->trailsArr)[static_cast<std::size_t>(c.id)];
    EXPECT_EQ(row.highlight->activeSelf(), c.bought) << c.what;
    EXPECT_EQ(row.status->text, c.bought ? "SELECTED" : "") << c.what;
    // The label goes away when a purchase is made. In the owned cases the price was zeroed after
    // the store had drawn its rows, and selecting does not hide the label, so it is still showing.
    EXPECT_EQ(row.priceLabel->gameObject()->activeSelf(), !charged) << c.what;

    if (c.bought) {
        // The file is read with no save call from the test, so the purchase must have saved by
        // itself.
        SaveData disk = fromDisk();
        EXPECT_EQ(c.vehicles ? disk.currentVehiclePack : disk.currentTrailPack, c.id) << c.what;
        EXPECT_EQ(disk.Coins, s.Coins) << c.what;
        EXPECT_EQ(storedPrice(disk, c.vehicles, c.id), 0) << c.what;
    }
}

// The owned cases hold less than the price: vehicle 4 costs 7500 and the player has 3500, trail 1
// costs 1000 and the player has 500. A store that still charged would refuse them.
INSTANTIATE_TEST_SUITE_P(
    Table, StorePackBuy,
    ::testing::Values(
        PackBuyCase{"exact price leaves 0", true, 3, 0, false, true, "VEHICLE PACK PURCHASED SUCCESSFULLY"},
        PackBuyCase{"trail with change", false, 2, 150, false, true, "TRAIL PACK PURCHASED SUCCESSFULLY"},
        PackBuyCase{"one coin short", true, 5, -1, false, false, "NOT ENOUGH COINS"},
        PackBuyCase{"trail one coin short", false, 4, -1, false, false, "NOT ENOUGH COINS"},
        PackBuyCase{"owned pack selects free, no toast", true, 4, -4000, true, true, ""},
        PackBuyCase{"owned trail selects free", false, 1, -500, true, true, ""}));

TEST_F(Store, BoughtPackShowsNoPriceAfterARestartOnceTheStoreOpens) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openStore(0);
    SaveData::Instance->Coins = 100000;
    // Buying also selects, so the next purchase moves the selection from pack 2 to pack 1 and
    // leaves pack 2 owned but unworn.
    m->PurchaseVehicleWithCoins(2);
    m->PurchaseVehicleWithCoins(1);  // pack 2 stays owned but is no longer worn
    SceneManager::LoadSceneNow("MainMenu");
    runSeconds(1.5);
    // The reload replaced the menu, so the earlier pointer must not be used any more.
    m = menu();
    showStore(0);
    frames(1);
    // Both owned packs must hide price and buy caption, worn or not; pack 3, never bought, keeps
    // its price as the counterexample.
    for (int id : {1, 2}) {
        EXPECT_FALSE(m->vehiclesArr[static_cast<std::size_t>(id)].priceLabel->gameObject()->activeSelf())
            << id;
        EXPECT_FALSE(m->vehiclesArr[static_cast<std::size_t>(id)].buyCaption->activeSelf()) << id;
    }
    EXPECT_EQ(m->vehiclesArr[1].status->text, "SELECTED");
    EXPECT_EQ(m->vehiclesArr[2].status->text, "");
    EXPECT_TRUE(m->vehiclesArr[3].priceLabel->gameObject()->activeSelf());
    // Owned and not worn: the tile says what a tap does.
    EXPECT_TRUE(m->vehiclesArr[2].button->transform()->Find("UseHint")->gameObject()->activeSelf());
}

// An added value of 0 marks a purchase that must be refused, and the checks use it to pick the
// expected coins and toast.
struct PowerUpCase {
    int id;
    int price;
    int coins;
    int added;
};

class StorePowerUps : public Store, public ::testing::WithParamInterface<PowerUpCase> {};

TEST_P(StorePowerUps, FiveForTheirPrice) {
    const PowerUpCase c = GetParam();
    seed([](SaveData&) {});
    GSF_MainMenu* m = openStore(2);
    SaveData& s = *SaveData::Instance;
    // The order follows the purchase ids, which count from 1, so id 3 is found at index 2, the
    // hammers. The array of saved stocks below must keep the same order.
    std::int32_t* stocks[] = {&s.BarrierPowerUps, &s.CharacterPowerUps, &s.HammerPowerUps,
                              &s.CrusherPowerUps};
    std::int32_t& stock = *stocks[c.id - 1];
    // The starting stock is read instead of assumed, so the test does not depend on what a new
    // record holds.
    const int before = stock;
    s.Coins = c.coins;
    m->PowerUpWithCoinsReward(c.id);
    runSeconds(0.4);
    EXPECT_EQ(stock, before + c.added);
    EXPECT_EQ(s.Coins, c.added ? c.coins - c.price : c.coins);
    EXPECT_EQ(toast(), c.added ? "POWER-UPS PURCHASED SUCCESSFULLY" : "NOT ENOUGH COINS");
    SaveData disk = fromDisk();
    const std::int32_t diskStocks[] = {disk.BarrierPowerUps, disk.CharacterPowerUps, disk.HammerPowerUps,
                                       disk.CrusherPowerUps};
    EXPECT_EQ(diskStocks[c.id - 1], stock);
}

// Prices are met exactly or missed by one coin: 3000 of 3000 buys five, 1499 of 1500 buys none.
// The case with 9000 coins shows that the change, 6500, is kept.
INSTANTIATE_TEST_SUITE_P(Table, StorePowerUps,
                         ::testing::Values(PowerUpCase{1, 3000, 3000, 5}, PowerUpCase{2, 2500, 9000, 5},
                                           PowerUpCase{3, 1500, 1499, 0}, PowerUpCase{4, 10000, 10000, 5},
                                           PowerUpCase{4, 10000, 9999, 0}));

// The remaining coins are written out and not computed, since a refused or unknown offer has to
// leave them untouched.
struct CashCase {
    int offer;
    int coins;
    int cashAdded;
    int coinsLeft;
};

class StoreCash : public Store, public ::testing::WithParamInterface<CashCase> {};

TEST_P(StoreCash, BundlesTradeCoinsForCash) {
    const CashCase c = GetParam();
    seed([&c](SaveData& s) {
        s.Coins = c.coins;
        s.Cash = 50;
    });
    GSF_MainMenu* m = openStore(3);
    SaveData& s = *SaveData::Instance;
    m->PurchaseCashByCoins(c.offer);
    runSeconds(0.4);
    EXPECT_EQ(s.Cash, 50 + c.cashAdded);
    EXPECT_EQ(s.Coins, c.coinsLeft);
    // Offers are numbered 1 to 3. Any other number must neither trade nor show a message, which
    // sets it apart from a known offer the player cannot pay for.
    const bool known = c.offer >= 1 && c.offer <= 3;
    // A trade says so, as every other purchase does; a short one says why; an unknown offer nothing.
    EXPECT_EQ(toast(), c.cashAdded ? "CASH PURCHASED SUCCESSFULLY" : !known ? "" : "NOT ENOUGH COINS");
    EXPECT_EQ(m->availableCash->text, std::to_string(s.Cash));
    EXPECT_EQ(fromDisk().Cash, s.Cash);
}

// The third bundle costs 7000: 7500 coins leave 500, while 6999 are refused. Offer 9 shows that
// plenty of coins do not help an unknown offer.
INSTANTIATE_TEST_SUITE_P(Table, StoreCash,
                         ::testing::Values(CashCase{1, 3000, 100, 0}, CashCase{2, 5000, 200, 0},
                                           CashCase{3, 7500, 350, 500}, CashCase{3, 6999, 0, 6999},
                                           CashCase{9, 90000, 0, 90000}));

// The edit damages the record before the menu first opens; the other fields say what the file must
// hold after the menu has repaired it.
struct BadListCase {
    const char* what;
    std::function<void(SaveData&)> edit;
    std::vector<int> vehiclePrices;  // expected afterwards; empty = the scene prices
    std::vector<int> trailPrices;
    int vehicleSelected;
    int trailSelected;
};

void PrintTo(const BadListCase& c, std::ostream* os) {
    *os << c.what;
}

class StoreBadLists : public Store, public ::testing::WithParamInterface<BadListCase> {};

TEST_P(StoreBadLists, AreReadSoundlyAndRepairedInTheFile) {
    const BadListCase& c = GetParam();
    seed(c.edit);
    GSF_MainMenu* m = openMenu();
    // The scene prices are spelled out because the menu's own arrays are no reference here:
    // start-up overwrites them with the stored prices, as checked below.
    const std::vector<int> scene = {0, 1500, 3000, 5000, 7500, 10000};
    const std::vector<int> sceneTrails = {0, 1000, 2000, 3500, 5000, 7500};
    const std::vector<int> wantV = c.vehiclePrices.empty() ? scene : c.vehiclePrices;
    const std::vector<int> wantT = c.trailPrices.empty() ? sceneTrails : c.trailPrices;
    // The repaired lists must already be in the file once the menu has opened, without any
    // purchase or save by the test.
    SaveData disk = fromDisk();
    ASSERT_EQ(disk.vehiclesPack->size(), 6u) << c.what;
    ASSERT_EQ(disk.trailsPack->size(), 6u) << c.what;
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ((*disk.vehiclesPack)[i].Price, wantV[i]) << c.what << " vehicle " << i;
        EXPECT_EQ((*disk.trailsPack)[i].Price, wantT[i]) << c.what << " trail " << i;
        // Whatever costs something is locked, so the store shows its price.
        if (wantV[i] > 0) {
            EXPECT_TRUE((*disk.vehiclesPack)[i].Locked) << c.what << " vehicle " << i;
        }
        EXPECT_EQ(m->vehiclesPriceArr[i], wantV[i]) << c.what;
    }
    EXPECT_EQ(disk.currentVehiclePack, c.vehicleSelected) << c.what;
    EXPECT_EQ(disk.currentTrailPack, c.trailSelected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreBadLists,
    ::testing::Values(
        BadListCase{
            "short lists are completed",
            [](SaveData& s) {
                // Entry 1 has price 0 yet is flagged locked. The price decides, so it counts as
                // owned and may stay selected. Entries 3 to 5 are filled from the scene prices:
                // 5000, 7500 and 10000.
                s.vehiclesPack = packs<VehicleSaveableAttributes>({{0, false}, {0, true}, {3000, true}});
                s.trailsPack = packs<TrailSaveableAttributes>({{0, false}});
                s.currentVehiclePack = 1;
            },
            {0, 0, 3000, 5000, 7500, 10000},
            {},
            1,
            0},
        BadListCase{"long lists are cut to six",
                    [](SaveData& s) {
                        // The seventh and eighth entries are dropped, even the one priced 0. The
                        // purchase at index 3 lies inside the six and survives, along with its
                        // selection.
                        s.vehiclesPack = packs<VehicleSaveableAttributes>({{0, false},
                                                                           {1500, true},
                                                                           {3000, true},
                                                                           {0, true},
                                                                           {7500, true},
                                                                           {10000, true},
                                                                           {99, true},
                                                                           {0, true}});
                        s.trailsPack = packs<TrailSaveableAttributes>({{0, false},
                                                                       {1000, true},
                                                                       {2000, true},
                                                                       {3500, true},
                                                                       {5000, true},
                                                                       {7500, true},
                                                                       {1, true}});
                        s.currentVehiclePack = 3;
                    },
                    {0, 1500, 3000, 0, 7500, 10000},
                    {},
                    3,
                    0},
        BadListCase{
            "a negative price is not owned and cannot stay selected",
            [](SaveData& s) {
                // Pack 2 has price -5, which is replaced by the scene price 3000. It is then not
                // owned, so the selection drops from 2 to 0. The trail priced -1 goes back to 1000
                // in the same way.
                s.vehiclesPack = packs<VehicleSaveableAttributes>(
                    {{0, false}, {1500, true}, {-5, false}, {5000, true}, {7500, true}, {10000, true}});
                s.trailsPack = packs<TrailSaveableAttributes>(
                    {{0, false}, {-1, true}, {2000, true}, {3500, true}, {5000, true}, {7500, true}});
                s.currentVehiclePack = 2;
            },
            {},
            {},
            0,
            0},
        BadListCase{"a missing list beside purchases keeps the purchases",
                    [](SaveData& s) {
                        s.vehiclesPack = packs<VehicleSaveableAttributes>(
                            {{0, false}, {1500, true}, {3000, true}, {5000, true}, {0, true}, {10000, true}});
                        // With its list gone the trail side is rebuilt from scene prices, so trail
                        // 3 costs 3500 again and cannot stay selected. The vehicle list beside it
                        // is left alone and keeps pack 4 and its selection.
                        s.trailsPack.reset();
                        s.currentVehiclePack = 4;
                        s.currentTrailPack = 3;
                    },
                    {0, 1500, 3000, 5000, 0, 10000},
                    {},
                    4,
                    0},
        BadListCase{"a selection outside the six packs falls back to the first",
                    [](SaveData& s) {
                        // Valid indexes run from 0 to 5, so one value lies above and one below.
                        // The edit leaves the lists alone, which is why the scene prices are
                        // expected.
                        s.currentVehiclePack = 9;
                        s.currentTrailPack = -2;
                    },
                    {},
                    {},
                    0,
                    0}));

TEST_F(Store, TabsShowOnePanelAndHighlightTheirButton) {
    seed([](SaveData&) {});
    GSF_MainMenu* m = openStore(0);
    for (int open = 0; open < 4; ++open) {
        // On the first pass the tapped tab is already open and its button is not interactable, so
        // that tap must change nothing.
        tapOn(m->btnsArr[static_cast<std::size_t>(open)].get());
        frames(1);
        for (int t = 0; t < 4; ++t) {
            const auto k = static_cast<std::size_t>(t);
            EXPECT_EQ(m->panelsArr[k]->activeSelf(), t == open);
            EXPECT_EQ(m->btnsHighlights[k]->activeSelf(), t == open);
            // The open tab's own button is switched off while the other three stay usable, the
            // reverse of the panel and the highlight.
            EXPECT_EQ(m->btnsArr[k]->interactable, t != open);
        }
    }
}

TEST_F(Store, TappingATileBuysItAndOnlyTheOpenTabRendersPreviews) {
    seed([](SaveData& s) { s.Coins = 20000; });
    GSF_MainMenu* m = openStore(0);
    frames(2);
    // A preview counts as running when an object with the stage's name can be found, so a closed
    // tab's stage must not be found by that lookup.
    auto renders = [](const char* stage) {
        GameObject* cam = GameObject::Find(std::string(stage));
        return cam != nullptr;
    };
    EXPECT_TRUE(renders("VehiclePackStage3"));
    EXPECT_FALSE(renders("TrailPackStage3"));
    // The tap goes through the tile's button instead of calling the purchase directly, so it also
    // checks that tile 3 is wired to pack 3, at 5000 coins.
    tapOn(m->vehiclesArr[3].button.get());
    frames(2);
    EXPECT_EQ(SaveData::Instance->currentVehiclePack, 3);
    EXPECT_EQ(SaveData::Instance->Coins, 20000 - 5000);
    // Changing tabs must swap the previews: the vehicle stage goes away and the trail stage
    // appears within two frames.
    tapOn(m->btnsArr[1].get());
    frames(2);
    EXPECT_FALSE(renders("VehiclePackStage3"));
    EXPECT_TRUE(renders("TrailPackStage3"));
}

}  // namespace
}  // namespace cs
