/*
 * Assembles three store screens out of shared widget helpers and wires the finished widgets into
 * the component that runs each one. A builder makes its modal, creates the controller, stores the
 * labels, buttons and panels in the controller's public fields and returns the root of the modal
 * that opens first. Taps reach the controllers through lambdas that hold a Ref and test it before
 * use. Two small components refresh store tile labels in LateUpdate, one from the state of its
 * row's widgets and one from the saved data.
 */
#include "frontend/StoreScreens.h"

#include "core/ModeRegistry.h"
#include "core/SaveData.h"
#include "frontend/CoinsRewardOfferwall.h"
#include "frontend/MenuPanels.h"
#include "engine/Widgets.h"
#include "frontend/PurchasePanel.h"
#include "frontend/StoreManager.h"

namespace cs {

void OwnedHint::LateUpdate() {
    if (!hint) return;
    // A missing caption or status label counts as absent, so a row with neither shows the hint.
    const bool priced = row.buyCaption && row.buyCaption->activeSelf();
    const bool status = row.status && !row.status->text.empty();
    const bool show = !priced && !status;
    // SetActive runs only when the state differs, so a hint that is already right is left alone on
    // the next pass.
    if (hint->activeSelf() != show) hint->SetActive(show);
}

void PowerUpStock::LateUpdate() {
    auto* t = GetComponent<Text>();
    const SaveData* save = SaveData::Instance.get();
    if (!t || !save) return;
    // The order of this array is the meaning of powerUpID, so a new power-up must be added here
    // and in the range check below.
    const int counts[] = {save->BarrierPowerUps, save->CharacterPowerUps, save->HammerPowerUps,
                          save->CrusherPowerUps};
    // Ids start at 1 and the array at 0: id 3 reads counts[2], the hammers. Any id outside 1 to 4
    // shows 0 instead of reading past the array.
    const int n = powerUpID >= 1 && powerUpID <= 4 ? counts[powerUpID - 1] : 0;
    t->text = "YOU HAVE " + std::to_string(n);
}

namespace {

using namespace ui;

// The shade is the face colour moved 30% of the way to ink, so a caller picks one colour and gets
// a matching darker edge.
ButtonStyle pill(Color face, float fontSize) {
    ButtonStyle s;
    s.face = face;
    s.shade = lerp(face, palette::ink, 0.3f);
    s.textColor = Color::white();
    s.fontSize = fontSize;
    s.radius = 40;
    s.drop = 8;
    return s;
}

std::function<void()> setActiveFn(GameObject* go, bool on) {
    Ref<GameObject> ref = go;
    // The Ref is captured by value and tested at the time of the tap, so the callback does nothing
    // when there is no target.
    return [ref, on] {
        if (ref) ref->SetActive(on);
    };
}

Text* counterPill(Transform* parent, const std::string& name, glm::vec2 at, bool cash) {
    // The radius of 42 is half the height of 84, which gives the pill fully round ends. The
    // returned text starts at "0", and the caller must store it where the amount can be updated.
    Image* p = card(parent, name, at, {260, 84}, Color::rgb255(0xF2, 0xF7, 0xFB), 42, 0);
    if (cash)
        buildCashIcon(p->transform(), {0.18f, 0.5f}, 58);
    else
        buildCoinIcon(p->transform(), {0.18f, 0.5f}, 56);
    return label(p->transform(), "Value", "0", {0.6f, 0.5f}, {180, 70}, 42, palette::ink);
}

void offerCard(Transform* panel, StoreManager* sm, int offer, glm::vec2 at) {
    const bool cash = StoreManager::paysCash(offer);
    // Rank is the offer's place within its currency, 0 to 2, and sets how many icons the bubble
    // holds: rank + 1. They climb in a diagonal centred across the bubble. For rank 2 the
    // positions are (0.4, 0.42), (0.5, 0.52) and (0.6, 0.62); for rank 0 the single icon sits at
    // (0.5, 0.42).
    const int rank = offer % 3;
    const glm::vec2 size{400, 340};
    Image* c = card(panel, "Offer" + std::to_string(offer), at, size, palette::card, 34, 6);
    Transform* t = c->transform();
    const Color tint = cash ? Color::rgb255(0xE4, 0xF8, 0xEA) : Color::rgb255(0xFF, 0xF4, 0xD6);
    Image* bubble = box(t, "Bubble", {0.5f, 1}, {140, 140}, tint, 70, {0, -86});
    for (int i = 0; i <= rank; ++i) {
        const glm::vec2 p{0.5f + 0.1f * (static_cast<float>(i) - 0.5f * static_cast<float>(rank)),
                          0.42f + 0.1f * static_cast<float>(i)};
        if (cash)
            buildCashIcon(bubble->transform(), p, 86);
        else
            buildCoinIcon(bubble->transform(), p, 74);
    }
    // The offer number indexes the payout table directly, so the amount on the card comes from the
    // manager's own table and needs no second copy here.
    std::string amount = std::to_string(StoreManager::kPayouts[static_cast<std::size_t>(offer)]);
    amount += cash ? " CASH" : " COINS";
    label(t, "Amount", amount, {0.5f, 0.47f}, {380, 64}, 46, palette::ink);
    Image* track = box(t, "Track", {0.5f, 0.305f}, {300, 42}, Color::rgb255(0xE3, 0xEA, 0xF1), 21);
    Image* bar = fill(track->transform(), "Fill", {0, 0}, {1, 1}, cash ? palette::go : palette::accent, 21);
    bar->fillMethod = FillMethod::Horizontal;
    // An empty bar and "0/0" are placeholders; both widgets are handed to the manager at the end
    // of this function.
    bar->fillAmount = 0;
    Text* progress = label(track->transform(), "Progress", "0/0", {0.5f, 0.5f}, {300, 42}, 30, palette::ink);
    Ref<StoreManager> ref = sm;
    Button* watch =
        button(t, "Watch", "WATCH", {0.5f, 0.1f}, {250, 78}, pill(palette::skyDeep, 36), [ref, offer] {
            if (ref) ref->WatchVideoForOffer(offer);
        });
    // Relies on the button helper naming its children Face and Label, as neither lookup is
    // checked. Moving the label's left edge in by 40 makes room for the play icon.
    Transform* face = watch->transform()->Find("Face");
    icon(face, "Play", "play", {0.2f, 0.5f}, {36, 36}, Color::white());
    face->Find("Label")->gameObject()->GetComponent<RectTransform>()->offsetMin.x = 40;
    // The three arrays share the offer number as index, so each needs a slot for every offer below
    // kOfferCount. A widget stored under another index would show the progress of the wrong offer.
    const auto k = static_cast<std::size_t>(offer);
    sm->rewardedProps[k].rewardedBtn = watch;
    sm->videoCounts[k] = progress;
    sm->progressBars[k] = bar;
}

}  // namespace

GameObject* buildVideoStore(Transform* canvas, GSF_MainMenu*) {
    Modal m = buildModal(canvas, "VideoStore", {960, 1620}, "FREE REWARDS");
    Transform* c = m.card;
    // The manager sits on the modal's root and must exist before the cards are built, since
    // offerCard writes into its arrays.
    auto* sm = m.root->AddComponent<StoreManager>();
    sm->CoinsText = counterPill(c, "Coins", {0.3f, 0.865f}, false);
    sm->CashText = counterPill(c, "Cash", {0.7f, 0.865f}, true);
    label(c, "Hint", "Every video fills a bar. A full bar pays out.", {0.5f, 0.79f}, {860, 60}, 36,
          palette::inkSoft);
    Image* panel = fill(c, "Offers", {0.03f, 0.075f}, {0.97f, 0.755f}, Color::rgb255(0xEA, 0xF2, 0xF8), 40);
    for (int offer = 0; offer < StoreManager::kOfferCount; ++offer) {
        // Currency picks the column and offer % 3 the row. A cash offer with remainder 2 lands at
        // x = 0.26 + 0.48 = 0.74 and y = 0.835 - 0.67 = 0.165. Two offers with the same currency
        // and remainder would share one spot.
        const int col = StoreManager::paysCash(offer) ? 1 : 0;
        const int row = offer % 3;
        offerCard(panel->transform(), sm, offer,
                  {0.26f + 0.48f * static_cast<float>(col), 0.835f - 0.335f * static_cast<float>(row)});
    }
    sm->toastMsg = toast(c, "Toast", {0.5f, 0.037f}, {880, 64}, 38);

    // The pop-up over the offers when one pays out.
    Image* dim = fill(m.root->transform(), "SuccessPopUp", {0, 0}, {1, 1}, palette::dim);
    // The dim layer hangs from the root, not the card, so it covers the whole modal, and it takes
    // the touches that would otherwise reach the offers below.
    dim->raycastTarget = true;
    dim->blockTouches = true;
    Image* pop = card(dim->transform(), "Card", {0.5f, 0.5f}, {760, 680}, palette::card, 56, 14);
    pop->raycastTarget = true;
    Transform* pt = pop->transform();
    Image* burst = box(pt, "Burst", {0.5f, 0.68f}, {240, 240}, Color::rgb255(0xFF, 0xF4, 0xD6), 120);
    icon(burst->transform(), "Star", "star", {0.5f, 0.5f}, {170, 170}, palette::accent);
    label(pt, "Title", "REWARD COLLECTED!", {0.5f, 0.38f}, {700, 80}, 56, palette::ink);
    sm->successText = label(pt, "Amount", "", {0.5f, 0.27f}, {700, 70}, 50, palette::goDark);
    Button* great = button(pt, "Great", "GREAT!", {0.5f, 0.11f}, {360, 110}, pill(palette::go, 48),
                           setActiveFn(dim->gameObject(), false));
    // Escape presses GREAT while the pop-up is up, so both ways out run the same listener and
    // close the pop-up, not the store.
    dim->gameObject()->AddComponent<EscapeAction>()->presses = great;
    sm->SuccessPopUp = dim->gameObject();
    dim->gameObject()->SetActive(false);
    return m.root;
}

GameObject* buildOfferwall(Transform* canvas, GameObject* opener, Text* cashText) {
    // The controller lives on its own holder instead of inside a dialog, so hiding either dialog
    // does not switch the controller off.
    GameObject* holder = GameObject::Create("CoinsRewardOfferwall", canvas);
    auto* ow = holder->AddComponent<CoinsRewardOfferwall>();
    // The "1000 CASH" label below is a separate literal; change both together.
    ow->coinsToGive = 1000;
    ow->cashText = cashText;

    Modal d = buildModal(canvas, "OfferWallDialog", {860, 980}, "FREE CASH");
    Transform* c = d.card;
    Image* bubble = box(c, "Bubble", {0.5f, 0.64f}, {280, 280}, Color::rgb255(0xE4, 0xF8, 0xEA), 140);
    buildCashIcon(bubble->transform(), {0.44f, 0.44f}, 150);
    buildCashIcon(bubble->transform(), {0.56f, 0.58f}, 150);
    label(c, "Amount", "1000 CASH", {0.5f, 0.415f}, {760, 80}, 64, palette::ink);
    label(c, "Body", "Watch one short video. The cash is yours.", {0.5f, 0.33f}, {760, 60}, 36,
          palette::inkSoft);
    Ref<CoinsRewardOfferwall> ref = ow;
    // Face and caption on the button itself, so the "not available" mark (child 0) covers both.
    GameObject* w = GameObject::Create("WatchAdButton", c);
    w->AddComponent<RectTransform>()->place({0.5f, 0.15f}, {420, 124});
    auto* face = w->AddComponent<Image>();
    face->color = palette::go;
    face->cornerRadius = 62;
    face->shadowColor = palette::goDark;
    face->shadowOffset = {0, -8};
    face->shadowSoftness = 0;
    auto* caption = w->AddComponent<Text>();
    caption->text = "WATCH";
    caption->fontSize = 50;
    caption->color = Color::white();
    auto* watch = w->AddComponent<Button>();
    watch->targetGraphic = face;
    watch->AddListener([ref] {
        if (ref) ref->WatchVideo();
    });
    // This must stay the first child made under the button, because the mark is looked up as child
    // 0.
    Image* na = fill(w->transform(), "NotAvailable", {0, 0}, {1, 1}, Color::rgb255(0xC9, 0xD2, 0xDC), 62);
    label(na->transform(), "Text", "NOT AVAILABLE", {0.5f, 0.5f}, {400, 80}, 36, palette::inkSoft);
    watch->gameObject()->AddComponent<ScaleFollower>();
    ow->OfferWallDialog = d.root;
    ow->watchAdButton = watch;

    Modal r = buildModal(canvas, "RewardedPanel", {800, 720}, "WELL DONE");
    Image* star = box(r.card, "Burst", {0.5f, 0.58f}, {220, 220}, Color::rgb255(0xE4, 0xF8, 0xEA), 110);
    buildCashIcon(star->transform(), {0.5f, 0.5f}, 150);
    ow->rewardText = label(r.card, "RewardText", "", {0.5f, 0.34f}, {740, 80}, 44, palette::ink);
    // OK just hides this panel; it does not call the controller.
    button(r.card, "Ok", "OK", {0.5f, 0.13f}, {320, 110}, pill(palette::go, 48), setActiveFn(r.root, false));
    ow->rewardedPanel = r.root;

    if (opener) {
        ow->objectToSendMessage = opener;
        // The name must match the key in the operations map below, which is how the message finds
        // the call that hides the opener.
        ow->messageMethodName = "OnOfferTaken";
        auto* target = opener->AddComponent<MessageTarget>();
        target->operations["OnOfferTaken"] = setActiveFn(opener, false);
        // The opener may carry its button on a child, hence the search. Without an opener the
        // dialog still works but needs someone else to call HandleDialogue(true).
        if (auto* b = opener->GetComponentInChildren<Button>())
            b->AddListener([ref] {
                if (ref) ref->HandleDialogue(true);
            });
    }
    // Closing the dialog with its cross is a "no thanks".
    if (Transform* close = c->Find("Close"))
        close->gameObject()->GetComponent<Button>()->AddListener([ref] {
            // This listener is added to the cross after the modal is built, so the controller
            // hears about the refusal too.
            if (ref) ref->HandleDialogue(false);
        });
    // Only the first dialog is returned; the reward panel is reached through the controller.
    return d.root;
}

// The menu must not be null, since its loading screen is read while building. The mode is needed
// only during the call: the id and texts are copied out of it.
GameObject* buildPurchasePanel(Transform* canvas, GSF_MainMenu* menu, const ModeEntry& mode, Button* play) {
    Modal m = buildModal(canvas, "PurchasePanel", {880, 1000}, mode.earlyUnlockTitle);
    Transform* c = m.card;
    auto* pp = m.root->AddComponent<PurchasePanel>();
    pp->modeId = mode.id;
    Image* tile = box(c, "Tile", {0.5f, 0.66f}, {240, 240}, mode.colour, 60);
    if (mode.drawCard) mode.drawCard(tile->transform());
    label(c, "Body",
          "Beat level " + std::to_string(mode.unlockAfter) + " to open " + mode.title + ",\nor open it right now for cash.",
          {0.5f, 0.43f}, {800, 130}, 38, palette::inkSoft);
    Ref<PurchasePanel> ref = pp;
    // The built-in caption stays empty because the face carries three pieces of its own: the word,
    // the cash icon and the price.
    Button* unlock = button(c, "Unlock", "", {0.5f, 0.2f}, {440, 124}, pill(palette::go, 46), [ref] {
        if (ref) ref->UnlockwithCoins();
    });
    Transform* face = unlock->transform()->Find("Face");
    label(face, "Label", "UNLOCK", {0.36f, 0.5f}, {220, 90}, 44, Color::white());
    buildCashIcon(face, {0.66f, 0.5f}, 56);
    label(face, "Price", std::to_string(mode.earlyUnlockCash), {0.84f, 0.5f}, {120, 80}, 40, Color::white());

    Text* noCash = label(c, "NoCoinsAvail", "Not enough cash yet: trade coins for cash in the store.",
                         {0.5f, 0.06f}, {820, 60}, 32, palette::stop);
    // Both notices occupy the same spot at the foot of the card, so they start hidden and should
    // not be shown together.
    noCash->gameObject()->SetActive(false);
    Text* noVideo = label(c, "NoVideoAvail", "No video right now. Try again soon.", {0.5f, 0.06f}, {820, 60},
                          32, palette::stop);
    noVideo->gameObject()->SetActive(false);

    // The good news covers the card's body; PLAY goes straight to the mode.
    Image* congrats = fill(c, "CongratsPanel", {0, 0}, {1, 1}, palette::card, 56);
    congrats->raycastTarget = true;
    congrats->blockTouches = true;
    icon(congrats->transform(), "Tick", "check", {0.5f, 0.66f}, {200, 200}, palette::go);
    label(congrats->transform(), "Title", mode.earlyUnlockDone, {0.5f, 0.44f}, {800, 90}, 56, palette::ink);
    Ref<GSF_MainMenu> menuRef = menu;
    button(congrats->transform(), "Play", "PLAY", {0.3f, 0.18f}, {320, 116}, pill(palette::go, 48),
           [menuRef, id = mode.id] {
               if (menuRef) menuRef->playMode(id);
           });
    // LATER has two listeners. One closes the panel, the other hides the congratulations, which
    // would otherwise still cover the card the next time it opens.
    button(congrats->transform(), "Later", "LATER", {0.7f, 0.18f}, {320, 116}, pill(palette::skyDeep, 48),
           setActiveFn(m.root, false))
        ->AddListener(setActiveFn(congrats->gameObject(), false));
    congrats->gameObject()->SetActive(false);

    pp->NoCoinsAvail = noCash->gameObject();
    pp->NoVideoAvail = noVideo->gameObject();
    pp->CongratsPanel = congrats->gameObject();
    pp->LoadingScreen = menu->loadingscreen;
    // The play button belongs to the caller's screen; the panel merely keeps a reference to it.
    pp->CarEscapeMode = play;
    return m.root;
}

}  // namespace cs
