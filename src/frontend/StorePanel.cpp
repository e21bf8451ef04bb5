// The menu's store panel: counters, a way to the video offers, four tabs (vehicle packs with live
// turntable previews, trail packs with a car laying the trail, power-ups in fives, cash bundles)
// and the store's toast line, all wired to GSF_MainMenu.
#include "frontend/GSF_MainMenu.h"
#include "frontend/MenuBackdrop.h"
#include "frontend/MenuPanels.h"
#include "engine/Widgets.h"
#include "frontend/PackPreview.h"
#include "frontend/ScreenKit.h"
#include "frontend/Store.h"
#include "frontend/StorePacks.h"
#include "frontend/StoreScreens.h"

namespace cs {
namespace {

using namespace ui;

// Indexed by pack number without a range check, like the trail names and both backdrop tables.
// Another pack needs an entry in the tables of its kind, in the same order as the saved list.
const char* const kVehiclePackNames[] = {"STREET", "PASTEL", "NEON", "CANDY", "FOREST", "OCEAN"};
const char* const kTrailPackNames[] = {"SMOKE", "CONFETTI", "HEARTS", "STARS", "FLAMES", "BUBBLES"};
// The sky behind each preview, picked to flatter its pack.
const Color kVehicleBackdrops[] = {Color::rgb255(0xCF, 0xEA, 0xFB), Color::rgb255(0xFB, 0xE4, 0xEE),
                                   Color::rgb255(0x2E, 0x26, 0x4A), Color::rgb255(0xF3, 0xE6, 0xFF),
                                   Color::rgb255(0xDD, 0xEE, 0xD2), Color::rgb255(0xD2, 0xF1, 0xF6)};
// These colours also decide how the pack's name is drawn: packTile switches to white text on a
// dark one.
const Color kTrailBackdrops[] = {Color::rgb255(0xC9, 0xD6, 0xE2), Color::rgb255(0xFF, 0xF1, 0xC9),
                                 Color::rgb255(0xFF, 0xE0, 0xEA), Color::rgb255(0x33, 0x3E, 0x6B),
                                 Color::rgb255(0x3B, 0x2A, 0x2A), Color::rgb255(0xCC, 0xEE, 0xFA)};

// Where the preview stages stand: far below the menu's nothing, one column per kind.
glm::vec3 stageOrigin(bool vehicles, int pack) {
    // Packs stand 100 apart in z and the two kinds 200 apart in x, so no two stages share a spot:
    // vehicle pack 3 is at (1000, -500, 300), trail pack 3 at (1200, -500, 300).
    return {vehicles ? 1000.0f : 1200.0f, -500.0f, 100.0f * static_cast<float>(pack)};
}

// A green price pill: the "BUY" caption on the pill, the coin icon and the price over it. The
// three are separate objects so an owned pack can hide them together.
void pricePill(Transform* parent, glm::vec2 at, glm::vec2 size, glm::vec2 offset, Ref<GameObject>& caption,
               Ref<GameObject>& coin, Ref<Text>& price) {
    // A corner radius of half the height gives the pill fully round ends.
    Image* pill = box(parent, "BuyCaption", at, size, palette::go, size.y * 0.5f, offset);
    pill->shadowColor = palette::goDark;
    pill->shadowOffset = {0, -6};
    pill->shadowSoftness = 0;
    label(pill->transform(), "Buy", "BUY", {0.2f, 0.5f}, {80, size.y}, 30, Color::white());
    caption = pill->gameObject();
    // This node covers the same rectangle as the pill, so the coin's 0.43 is a fraction of the
    // pill's width. On a 250 by 70 pill the coin sits 107.5 from the left and is about 39 across.
    RectTransform* c = node(parent, "CoinIcon", at, at, offset - size * 0.5f, offset + size * 0.5f);
    buildCoinIcon(c->transform(), {0.43f, 0.5f}, size.y * 0.56f);
    coin = c->gameObject();
    Text* p = label(parent, "PriceLabel", "0", at, {size.x * 0.42f, size.y}, 36, Color::white());
    // Shifts the price into the right half, behind the coin: on a 250 wide pill the label is 105
    // wide and its centre lies 60 right of the pill's.
    p->gameObject()->GetComponent<RectTransform>()->place(at, {size.x * 0.42f, size.y},
                                                          offset + glm::vec2(size.x * 0.24f, 0));
    price = p;
}

// One pack tile: highlight frame, card, live preview with the pack's name over it, and the band
// under it with the price pill or the status.
StorePackRow packTile(Transform* panel, GSF_MainMenu* menu, bool vehicles, int pack, glm::vec2 at) {
    const glm::vec2 size{398, 318};
    const std::string name = (vehicles ? "VehiclePack" : "TrailPack") + std::to_string(pack);
    StorePackRow row;
    // Both anchors are the same point, so the slot keeps its fixed size and is centred on `at`
    // whatever the panel's size.
    RectTransform* slot = node(panel, name, at, at, -size * 0.5f, size * 0.5f);
    Transform* s = slot->transform();
    // Made before the tile so that the tile covers its middle. The 18 extra units leave a rim of 9
    // on each side, which is the part seen when a pack is highlighted.
    Image* hl = box(s, "Highlight", {0.5f, 0.5f}, size + glm::vec2(18, 18), palette::accent, 42);
    hl->gameObject()->SetActive(false);
    row.highlight = hl->gameObject();

    Image* tile = card(s, "Tile", {0.5f, 0.5f}, size, palette::card, 34, 6);
    // The whole card acts as the button, so it has to take touches itself.
    tile->raycastTarget = true;
    auto* b = tile->gameObject()->AddComponent<Button>();
    b->targetGraphic = tile;
    b->pressedColor = Color(0.9f, 0.93f, 0.96f, 1);
    // `pack` is captured by value because the click comes long after this function has returned.
    // Only the menu method differs between the two kinds; both receive the pack number, not a
    // price.
    b->AddListener(vehicles ? kit::call(menu, [pack](GSF_MainMenu& m) { m.PurchaseVehicleWithCoins(pack); })
                            : kit::call(menu, [pack](GSF_MainMenu& m) { m.PurchaseTrailWithCoins(pack); }));
    row.button = b;
    Transform* t = tile->transform();

    const Color backdrop = vehicles ? kVehicleBackdrops[pack] : kTrailBackdrops[pack];
    // The stage supplies the scene root, the camera and the picture that camera draws, and the
    // code below hands all three to the tile.
    PreviewStage stage = vehicles ? buildVehiclePackStage(pack, stageOrigin(true, pack), backdrop)
                                  : buildTrailPackStage(pack, stageOrigin(false, pack), backdrop);
    box(t, "PreviewFrame", {0.5f, 1}, {378, 208}, backdrop, 24, {0, -118});
    // Slightly smaller than the frame and on the same centre, so the frame shows as a border in
    // the pack's backdrop colour.
    Image* picture = box(t, "Preview", {0.5f, 1}, {362, 204}, Color::white(), 0, {0, -118});
    picture->texture = stage.picture;
    auto* preview = picture->gameObject()->AddComponent<PackPreview>();
    preview->stage = stage.root;
    preview->camera = stage.camera;
    // Packs fill the grid two to a row, so the two tiles side by side get different phases, 0 on
    // the left and 1 on the right.
    preview->phase = pack % 2;

    // The channels are summed as a rough brightness between 0 and 3. NEON comes to about 0.62 and
    // gets white text with a dark outline; SMOKE comes to about 2.5 and gets dark text with a
    // light one.
    const bool darkBackdrop = (backdrop.r + backdrop.g + backdrop.b) < 1.2f;
    Text* title = label(t, "Name", vehicles ? kVehiclePackNames[pack] : kTrailPackNames[pack], {0, 1},
                        {300, 56}, 38, darkBackdrop ? Color::white() : palette::ink, TextAnchor::Left);
    // Re-anchored to the tile's top left corner: a 300 wide label centred 176 in starts 26 from
    // the edge.
    title->gameObject()->GetComponent<RectTransform>()->place({0, 1}, {300, 56}, {176, -48});
    title->outlineColor = darkBackdrop ? palette::ink.withAlpha(0.6f) : Color(1, 1, 1, 0.85f);
    title->outlineWidth = 4;

    // The pill, the status and the hint below share one spot, 54 above the tile's bottom edge, so
    // no two of them should show at the same time.
    pricePill(t, {0.5f, 0.0f}, {250, 70}, {0, 54}, row.buyCaption, row.coinIcon, row.priceLabel);
    Text* status = label(t, "Status", "", {0.5f, 0}, {360, 70}, 40, palette::goDark);
    status->gameObject()->GetComponent<RectTransform>()->place({0.5f, 0}, {360, 70}, {0, 54});
    row.status = status;
    // Owned but not worn: the band would be empty, so it says what a tap does.
    Text* use = label(t, "UseHint", "TAP TO USE", {0.5f, 0}, {360, 70}, 34, palette::inkSoft);
    use->gameObject()->GetComponent<RectTransform>()->place({0.5f, 0}, {360, 70}, {0, 54});
    use->gameObject()->SetActive(false);
    // Stays last, because the hint is given `row` only once its highlight, button, price parts and
    // status are filled in.
    auto* hint = tile->gameObject()->AddComponent<OwnedHint>();
    hint->hint = use->gameObject();
    hint->row = row;
    return row;
}

// Centres are fractions of the parent while sizes are fixed units, so the drawings suit the 200 by
// 200 bubble of powerUpTile: the 170 wide boom centred at 0.55 spans 25 to 195 there. Later shapes
// cover earlier ones, so the order within a case matters. An id other than 1, 2 or 3 draws the
// crusher.
void drawPowerUpIcon(Transform* parent, int id) {
    Transform* p = parent;
    switch (id) {
        case 1:  // a striped boom on its post
            box(p, "Post", {0.2f, 0.42f}, {26, 110}, palette::ink, 8);
            box(p, "Boom", {0.55f, 0.62f}, {170, 30}, Color::white(), 15);
            // On a 200 wide parent the stripes are centred at 80, 108 and 136, which leaves 2
            // units of white between them.
            for (int i = 0; i < 3; ++i)
                box(p, "Stripe" + std::to_string(i), {0.4f + 0.14f * i, 0.62f}, {26, 30}, palette::stop, 4);
            box(p, "Base", {0.2f, 0.16f}, {70, 18}, palette::ink, 9);
            break;
        case 2:  // a walker told to wait
            box(p, "Head", {0.5f, 0.76f}, {44, 44}, Color::rgb255(0xF0, 0xC0, 0x98), 22);
            box(p, "Body", {0.5f, 0.42f}, {64, 86}, palette::violet, 26);
            box(p, "Hand", {0.82f, 0.62f}, {52, 52}, Color::white(), 26);
            // Drawn after the white disc on the same centre; the other way round the disc would
            // hide it.
            icon(p, "Stop", "hand", {0.82f, 0.62f}, {44, 44}, palette::stop);
            break;
        case 3:  // a hammer
            box(p, "Handle", {0.5f, 0.38f}, {26, 120}, Color::rgb255(0xB0, 0x7A, 0x48), 10);
            box(p, "Head", {0.5f, 0.74f}, {130, 50}, Color::rgb255(0x6A, 0x74, 0x80), 12);
            box(p, "Shine", {0.42f, 0.78f}, {60, 12}, Color(1, 1, 1, 0.5f), 6);
            break;
        default:  // the crusher block coming down on a car
            box(p, "Block", {0.5f, 0.7f}, {120, 70}, palette::asphalt, 14);
            box(p, "Band", {0.5f, 0.7f}, {120, 16}, palette::accent, 0);
            // Each tooth overlaps the block's lower edge by a few units, so the two read as one
            // shape with the teeth sticking out below.
            for (int i = 0; i < 4; ++i)
                box(p, "Tooth" + std::to_string(i), {0.29f + 0.14f * i, 0.5f}, {18, 22}, palette::asphalt, 4);
            buildCar(p, "Car", {0.5f, 0.26f}, true, palette::stop, 0.55f);
            break;
    }
}

// Takes an id from 1 to 4, not checked here. The tables are indexed by id - 1, while the menu, the
// icon and the stock label receive the id itself.
void powerUpTile(Transform* panel, GSF_MainMenu* menu, int id, glm::vec2 at) {
    static const char* const names[] = {"BARRIER", "WALKERS", "HAMMER", "CRUSHER"};
    // Captioned as their buttons on the board are.
    static const char* const captions[] = {"NO BARRIERS", "FREEZE", "HAMMER", "CRUSHER"};
    // The 6 s is plain text, not read from the power-ups, so a change to their duration has to be
    // repeated here.
    static const char* const blurbs[] = {"Barriers vanish for 6 s", "People, trains wait 6 s",
                                         "Smash one stuck car", "Plough a whole lane"};
    static const Color tints[] = {Color::rgb255(0xFF, 0xE9, 0xE9), Color::rgb255(0xEE, 0xE8, 0xFF),
                                  Color::rgb255(0xE8, 0xF2, 0xFF), Color::rgb255(0xFF, 0xF4, 0xD6)};
    const int k = id - 1;
    const glm::vec2 size{398, 470};
    Image* tile = card(panel, std::string("PowerUp") + names[k], at, size, palette::card, 34, 6);
    tile->raycastTarget = true;
    auto* b = tile->gameObject()->AddComponent<Button>();
    b->targetGraphic = tile;
    b->pressedColor = Color(0.9f, 0.93f, 0.96f, 1);
    b->AddListener(kit::call(menu, [id](GSF_MainMenu& m) { m.PowerUpWithCoinsReward(id); }));
    Transform* t = tile->transform();
    // A radius of 100 on a 200 wide box makes a circle.
    Image* bubble = box(t, "Bubble", {0.5f, 1}, {200, 200}, tints[k], 100, {0, -130});
    drawPowerUpIcon(bubble->transform(), id);
    Image* badge = box(t, "Five", {0.5f, 1}, {96, 56}, palette::ink, 28, {84, -50});
    label(badge->transform(), "Text", "x5", {0.5f, 0.5f}, {90, 52}, 36, Color::white());
    label(t, "Name", captions[k], {0.5f, 0.42f}, {360, 60}, 44, palette::ink);
    label(t, "Blurb", blurbs[k], {0.5f, 0.33f}, {370, 48}, 30, palette::inkSoft);
    Text* owned = label(t, "Owned", "", {0.5f, 0.245f}, {360, 44}, 28, palette::skyDeep);
    // The label is created empty and nothing in this function writes a number to it; the component
    // on it is told which power-up it belongs to.
    auto* live = owned->gameObject()->AddComponent<PowerUpStock>();
    live->powerUpID = id;
    // pricePill hands its parts back through references. Only the price is used here, because this
    // tile has no owned state that would hide the pill.
    Ref<GameObject> caption, coin;
    Ref<Text> price;
    pricePill(t, {0.5f, 0.1f}, {250, 70}, {0, 0}, caption, coin, price);
    // Listed in id order: barrier, character, hammer, crusher. The values are read once, while the
    // panel is built, so a later change to the menu's prices does not reach these labels.
    const int prices[] = {menu->coinsForPurchasingBarrierPowerUps, menu->coinsForPurchasingCharacterPowerUps,
                          menu->coinsForPurchasingHammerPowerUps, menu->coinsForPurchasingCrusherPowerUps};
    price->text = store_packs::priceText(prices[k]);
}

// Takes an offer from 1 to 3, not checked here. The cash and coin tables only label the tile: a
// click passes the offer number alone, so the amounts must agree with what PurchaseCashByCoins
// trades.
void cashTile(Transform* panel, GSF_MainMenu* menu, int offer, glm::vec2 at) {
    static const int cash[] = {100, 200, 350};
    static const int coins[] = {3000, 5000, 7000};
    static const char* const tags[] = {"", "POPULAR", "BEST VALUE"};
    const int k = offer - 1;
    const glm::vec2 size{844, 270};
    Image* tile = card(panel, "CashOffer" + std::to_string(offer), at, size, palette::card, 34, 6);
    tile->raycastTarget = true;
    auto* b = tile->gameObject()->AddComponent<Button>();
    b->targetGraphic = tile;
    b->pressedColor = Color(0.9f, 0.93f, 0.96f, 1);
    b->AddListener(kit::call(menu, [offer](GSF_MainMenu& m) { m.PurchaseCashByCoins(offer); }));
    Transform* t = tile->transform();
    Image* bubble = box(t, "Bubble", {0, 0.5f}, {210, 210}, Color::rgb255(0xE4, 0xF8, 0xEA), 105, {135, 0});
    // Draws one more icon per offer, stepping up and to the right around the bubble's middle.
    // Offer 3 puts them at (0.42, 0.38), (0.50, 0.52) and (0.58, 0.66); offer 1 has a single one
    // at (0.50, 0.38).
    for (int i = 0; i <= k; ++i)
        buildCashIcon(bubble->transform(),
                      {0.5f + 0.08f * (static_cast<float>(i) - 0.5f * static_cast<float>(k)),
                       0.38f + 0.14f * static_cast<float>(i)},
                      118);
    Text* amount = label(t, "Amount", std::to_string(cash[k]) + " CASH", {0, 0.6f}, {300, 80}, 56,
                         palette::ink, TextAnchor::Left);
    // The label's left edge falls at 260, which is 20 clear of the bubble's right edge at 240.
    amount->gameObject()->GetComponent<RectTransform>()->place({0, 0.6f}, {300, 80}, {410, 0});
    Text* blurb = label(t, "Blurb", "For your lot", {0, 0.36f}, {190, 50}, 30, palette::inkSoft,
                        TextAnchor::Left);
    blurb->gameObject()->GetComponent<RectTransform>()->place({0, 0.36f}, {190, 50}, {410, 0});
    // Tests the first character, so a blank tag builds no ribbon at all rather than an empty one.
    if (*tags[k]) {
        Image* tag =
            box(t, "Tag", {1, 1}, {220, 56}, k == 2 ? palette::stop : palette::violet, 28, {-130, -40});
        label(tag->transform(), "Text", tags[k], {0.5f, 0.5f}, {210, 50}, 28, Color::white());
    }
    Ref<GameObject> caption, coin;
    Ref<Text> price;
    pricePill(t, {0.85f, 0.42f}, {230, 76}, {0, 0}, caption, coin, price);
    price->text = store_packs::priceText(coins[k]);
}

}  // namespace

// Builds the whole panel and fills the menu's lists with its tabs, tab panels and pack rows, so
// `menu` must not be null. Returns the modal's root for the caller to show.
GameObject* buildStorePanel(Transform* canvas, GSF_MainMenu* menu) {
    // Called before the pack tiles below build their preview stages.
    ensurePreviewLight();
    Modal m = buildModal(canvas, "StorePanel", {960, 1620}, "STORE");
    Transform* c = m.card;
    // The labels can be assigned after the component is added, because Store checks each one
    // before writing to it.
    auto* counters = m.root->AddComponent<Store>();

    // Counters and the way to the video offers, just under the header.
    Image* coinPill = card(c, "Coins", {0.2f, 0.865f}, {250, 84}, Color::rgb255(0xF2, 0xF7, 0xFB), 42, 0);
    buildCoinIcon(coinPill->transform(), {0.18f, 0.5f}, 56);
    counters->availableCoinsText =
        label(coinPill->transform(), "Value", "0", {0.6f, 0.5f}, {170, 70}, 42, palette::ink);
    Image* cashPill = card(c, "Cash", {0.48f, 0.865f}, {250, 84}, Color::rgb255(0xF2, 0xF7, 0xFB), 42, 0);
    buildCashIcon(cashPill->transform(), {0.18f, 0.5f}, 58);
    counters->availableCashText =
        label(cashPill->transform(), "Value", "0", {0.6f, 0.5f}, {170, 70}, 42, palette::ink);
    GameObject* videos = buildVideoStore(canvas, menu);
    ButtonStyle free;
    free.face = palette::go;
    free.shade = palette::goDark;
    free.textColor = Color::white();
    free.fontSize = 36;
    free.radius = 42;
    free.drop = 8;
    // The button holds a Ref and tests it, so a press after the video store has been destroyed
    // does nothing.
    Ref<GameObject> videosRef = videos;
    Button* freeBtn = button(c, "FreeRewards", "FREE COINS", {0.8f, 0.865f}, {290, 90}, free, [videosRef] {
        if (videosRef) videosRef->SetActive(true);
    });
    icon(freeBtn->transform()->Find("Face"), "Play", "play", {0.13f, 0.5f}, {40, 40}, Color::white());
    // Moves the left edge of the caption 40 units in, to make room for the play icon. It relies on
    // the names "Face" and "Label" that the button's children carry.
    freeBtn->transform()
        ->Find("Face")
        ->Find("Label")
        ->gameObject()
        ->GetComponent<RectTransform>()
        ->offsetMin.x = 40;

    const char* tabs[] = {"VEHICLES", "TRAILS", "POWER-UPS", "CASH"};
    // The loops below append, and an entry's position is its tab or pack number. Without the
    // clearing, a second build would add its entries behind the old ones and those numbers would
    // point at the earlier panel.
    menu->btnsArr.clear();
    menu->btnsHighlights.clear();
    menu->panelsArr.clear();
    menu->vehiclesArr.clear();
    menu->trailsArr.clear();
    for (int t = 0; t < 4; ++t) {
        // The tabs are centred at 0.14, 0.38, 0.62 and 0.86 of the card's width. The index passed
        // to OpenStorePanel is also the tab's position in the button, highlight and panel lists.
        Button* tab = button(c, std::string("Tab") + tabs[t], tabs[t], {0.14f + 0.24f * t, 0.775f}, {214, 96},
                             ButtonStyle{Color::rgb255(0xE6, 0xF4, 0xFD), Color::rgb255(0xBF, 0xDC, 0xEF),
                                         palette::skyDeep, 40, 32, 8},
                             kit::call(menu, [t](GSF_MainMenu& mm) { mm.OpenStorePanel(t); }));
        // Covers the entire tab, caption included, which is why it carries a copy of the caption.
        Image* hl = fill(tab->transform(), "Highlight", {0, 0}, {1, 1}, palette::accent, 40);
        label(hl->transform(), "Label", tabs[t], {0.5f, 0.5f}, {214, 90}, 32, palette::ink);
        hl->gameObject()->SetActive(false);
        menu->btnsArr.push_back(tab);
        menu->btnsHighlights.push_back(hl->gameObject());

        // The four panels take the same area of the card, so only one should be active at a time.
        Image* panel = fill(c, std::string("Panel") + tabs[t], {0.03f, 0.075f}, {0.97f, 0.735f},
                            Color::rgb255(0xEA, 0xF2, 0xF8), 40);
        Transform* p = panel->transform();
        if (t == 0 || t == 1) {
            for (int i = 0; i < store_packs::kPackCount; ++i) {
                // Two columns by three rows, where the integer division i / 2 gives the row. Pack
                // 3 lands at (0.74, 0.5).
                const glm::vec2 at{0.26f + 0.48f * static_cast<float>(i % 2),
                                   0.835f - 0.335f * static_cast<float>(i / 2)};
                // Rows must be added in pack order, since their position in the list stands for
                // the pack number.
                StorePackRow row = packTile(p, menu, t == 0, i, at);
                (t == 0 ? menu->vehiclesArr : menu->trailsArr).push_back(row);
            }
        } else if (t == 2) {
            // Ids start at 1, so the grid works from id - 1: power-up 4 lands at (0.74, 0.255).
            for (int id = 1; id <= 4; ++id)
                powerUpTile(p, menu, id,
                            {0.26f + 0.48f * static_cast<float>((id - 1) % 2),
                             0.745f - 0.49f * static_cast<float>((id - 1) / 2)});
        } else {
            label(p, "Heading", "Trade coins for lot cash", {0.5f, 0.93f}, {800, 70}, 44, palette::inkSoft);
            // The three offers are stacked at heights 0.76, 0.48 and 0.20.
            for (int offer = 1; offer <= 3; ++offer)
                cashTile(p, menu, offer, {0.5f, 0.76f - 0.28f * static_cast<float>(offer - 1)});
        }
        // Every tab panel starts hidden and none is opened here, so the store shows no tab's
        // content until one is opened.
        panel->gameObject()->SetActive(false);
        menu->panelsArr.push_back(panel->gameObject());
    }
    // Sits in the strip below the tab panels, which end at 0.075 of the card's height. On a 1620
    // high card that is 121, and the toast reaches only to about 92.
    menu->toastMsg = toast(c, "Toast", {0.5f, 0.037f}, {880, 64}, 38);
    return m.root;
}

}  // namespace cs
