// The parking-jam screens: HUD (level label, parked counter, moves, pause), loading screen, boss
// and challenge popups, completion, failure, pause and revive panels, new-mode popups and the
// challenge panel. Layout only; the behaviour is the controller's.
#include <string>

#include "core/GSF_SaveLoad.h"
#include "core/GameManager.h"
#include "core/ModeRegistry.h"
#include "core/SaveData.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "frontend/ScreenKit.h"
#include "services/AdSafeArea.h"
#include "frontend/BalanceLabel.h"
#include "frontend/ChallengeGrid.h"
#include "engine/Widgets.h"
#include "frontend/DelayedCounter.h"
#include "parkingjam/Hint.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/PowerUps.h"
#include "parkingjam/SwipeManager.h"
#include "scenes/ParkingJamScene.h"
#include "services/GSF_AdsManager.h"

namespace cs {

namespace {
namespace pal = ui::palette;
using kit::call;
using kit::coinChip;
using kit::escapePresses;
using kit::modal;
using kit::style;

// The button looks the panels share: kGo is for the main way on, kAccent for extras such as the
// hint, SKIP or a video, kPlain for the quieter way out. Changing one restyles each button that
// uses it.
const ui::ButtonStyle kGo = style(pal::go, pal::goDark);
// Height of the tip cards that open under the HUD (first-use tutorials, introductions): their close
// buttons stay over 60 px below the hint, which costs coins.
constexpr float kTipCardY = 0.735f;
// The darker partner of a power-up button's face. Each colour channel is scaled by 0.78 and alpha
// is kept, so a channel of 1.0 becomes 0.78 and the shade is as opaque as the face.
Color shade(Color c) {
    return Color(c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a);
}
const ui::ButtonStyle kAccent = style(pal::accent, pal::accentDark, pal::ink);
const ui::ButtonStyle kPlain = style(Color::rgb255(0xEE, 0xF2, 0xF6), pal::cardShade, pal::ink, 48.0f);
const ui::ButtonStyle kStop = style(pal::stop, Color::rgb255(0xC0, 0x3C, 0x3C));

// A bare node that holds related buttons, so that one SetActive on it shows or hides them
// together. The completion and failure panels keep one group per outcome.
GameObject* group(Transform* parent, const std::string& name) {
    GameObject* g = ui::node(parent, name)->gameObject();
    return g;
}

// Three emoji faces at the same spot, all hidden; the controller shows one.
std::vector<Ref<GameObject>> emojis(Transform* parent, std::initializer_list<const char*> icons, glm::vec2 at) {
    // The result keeps the order of `icons`, so an index picks the face at that place in the
    // caller's list: 1 is "star" on the completion panel and "sweat" on the failure panel.
    std::vector<Ref<GameObject>> out;
    for (const char* name : icons) {
        Image* img = ui::icon(parent, std::string("Emoji ") + name, name, at, {230, 230}, Color::white());
        img->gameObject()->SetActive(false);
        out.emplace_back(img->gameObject());
    }
    return out;
}

// The hint, the next best swipe for coins, on regular boards once they are built: beside the counter
// with its price on it, well away from the close buttons of the cards that open under the HUD.
void buildHintButton(Transform* h, SwipeManager& sm) {
    // The controller has to sit on the SwipeManager's object before the UI is built. Without it
    // this returns early and the HUD gets no hint button, price or toast.
    auto* hint = sm.GetComponent<HintController>();
    if (!hint) return;
    Ref<HintController> ref = hint;
    // The listener keeps a Ref and tests it on each press, because the button could still be there
    // when the controller is gone. The other lambdas given to buttons here follow the same rule.
    Button* q = ui::button(h, "HintButton", "", {0.87f, 0.895f}, {220, 84}, kAccent, [ref] {
        if (ref) ref->ShowHint();
    });
    Transform* qt = q->transform();
    // Positions are fractions of the parent, sizes are absolute. On the 220 wide button the mark
    // is centred at 44, the coin at about 103 and the price at about 163, so widening one of them
    // means moving its neighbours.
    ui::label(qt, "Mark", "?", {0.2f, 0.53f}, {70, 70}, 58, pal::ink);
    ui::icon(qt, "Coin", "coin", {0.47f, 0.5f}, {44, 44}, Color::white());
    // The price becomes text once, here. If hint->price changes later, the new number has to be
    // written through priceLabel.
    hint->priceLabel = ui::label(qt, "Price", std::to_string(hint->price), {0.74f, 0.5f}, {110, 60}, 38, pal::ink);
    q->gameObject()->SetActive(false);
    hint->hintButton = q->gameObject();
    // The toast hangs on the HUD and not on the button, so it can be shown while the button itself
    // is hidden.
    hint->toast = ui::label(h, "HintToast", "", {0.5f, 0.82f}, {900, 70}, 40, Color::white());
    hint->toast->gameObject()->SetActive(false);
}

// The top of the screen: pause, level, parked counter, boss moves, coin balance and the hint.
void buildHud(Transform* canvas, SwipeManager& sm, ParkingJamLevel& level) {
    GameObject* hud = group(canvas, "HUD");
    // The bottom buttons stay above the banner strip whenever the banner area is reserved.
    hud->AddComponent<AdSafeArea>()->ConformX = false;
    // Has to be set before this function returns: buildParkingJamUI reads sm.HUD next and hangs
    // the power-up row and the bottom buttons on it. Hiding the HUD therefore hides those as well.
    sm.HUD = hud;
    Transform* h = hud->transform();
    ui::iconButton(h, "PauseButton", "pause", {0.1f, 0.955f}, 128, Color::white(), pal::ink, call(sm, &SwipeManager::PauseLevel));
    Image* levelCard = ui::card(h, "LevelCard", {0.5f, 0.955f}, {560, 118}, Color::white(), 59, 8);
    sm.levelText = ui::label(levelCard->transform(), "LevelText", "LEVEL  #  1", {0.5f, 0.5f}, {520, 100}, 58, pal::ink);
    Image* counterBack = ui::card(h, "CounterBar", {0.5f, 0.895f}, {460, 64}, Color(1, 1, 1, 0.92f), 32, 6);
    // The bar covers the whole counter card and is revealed from nothing by fillAmount, 0 to 1:
    // with 3 of 12 cars parked, 0.25 shows a quarter of it. It is created before the icon and the
    // text so that both are drawn over it.
    Image* bar = ui::fill(counterBack->transform(), "CountBar", {0, 0}, {1, 1}, pal::go, 32);
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.0f;
    // The level receives the fill's object, not the card around it, so the Image whose fillAmount
    // has to change is a component of countBar itself.
    level.countBar = bar->gameObject();
    ui::icon(counterBack->transform(), "CarIcon", "check", {0.08f, 0.5f}, {50, 50}, pal::ink);
    level.counterText = ui::label(counterBack->transform(), "CounterText", "0/0", {0.5f, 0.5f}, {300, 60}, 44, pal::ink);
    // What the player has to spend, beside the counter: a hint or a power-up costs coins.
    Image* coins = ui::card(h, "CoinBalance", {0.13f, 0.895f}, {230, 72}, Color::rgb255(0xFF, 0xF4, 0xD6), 36, 6);
    ui::icon(coins->transform(), "Coin", "coin", {0.17f, 0.5f}, {56, 56}, Color::white());
    Text* balance = ui::label(coins->transform(), "Amount", "0", {0.6f, 0.5f}, {160, 60}, 40, pal::ink);
    balance->gameObject()->AddComponent<BalanceLabel>();
    // Moves left on a boss level (the builder shows it).
    Image* movesCard = ui::card(h, "MovesPanel", {0.87f, 0.955f}, {190, 150}, Color::rgb255(0xFF, 0xE8, 0xE8), 36, 8);
    ui::label(movesCard->transform(), "MovesCaption", "MOVES", {0.5f, 0.75f}, {170, 44}, 34, pal::stop);
    sm.movesText = ui::label(movesCard->transform(), "MovesText", "0", {0.5f, 0.35f}, {170, 80}, 70, pal::stop);
    movesCard->gameObject()->SetActive(false);
    // Built last, after the MovesPanel: the two share the column at x 0.87, the moves at y 0.955
    // and the hint under them at 0.895.
    buildHintButton(h, sm);
}

// Power-up buttons, a row above the bottom buttons; the level state shows those the board uses and
// the row closes up around the ones it hides.
void buildPowerUpBar(Transform* h, SwipeManager& sm) {
    // The row has a parent of its own, which keeps the four buttons apart from the other children
    // of the HUD for anything that walks or rearranges them.
    GameObject* powerUps = group(h, "PowerUps");
    // One row of the table below. The last four fields point at SwipeManager's own Ref members, so
    // the loop fills those members directly; the table itself is needed only while this function
    // runs.
    struct PowerUpButton {
        const char* name;
        const char* caption;
        Color face;
        void (SwipeManager::*press)();
        Ref<Button>* button;
        Ref<Text>* count;
        // Null for a power-up without a time bar, which is the case for the hammer and the
        // crusher. The loop tests it before building the bar.
        Ref<Image>* bar;
        Ref<GameObject>* pointer;
    };
    // The order here is the order on screen, from left to right. A fifth entry needs the array
    // size, the loop bound and the 0.24 spacing changed together, since the last button is already
    // centred at 0.86.
    const PowerUpButton buttons[4] = {
        {"Barrier", "NO\nBARRIERS", Color::rgb255(0xFF, 0xB3, 0x3B), &SwipeManager::DisableBarriersPowerUp,
         &sm.disableBarriersPowerUpBtn, &sm.disableBarriersCount, &sm.barriersFillBar, &sm.barrierPointer},
        {"Character", "FREEZE", Color::rgb255(0x6F, 0xC8, 0xF2), &SwipeManager::DisableGranniesPowerUp,
         &sm.disableGranniesPowerUpBtn, &sm.disableGranniesCount, &sm.granniesFillBar, &sm.characterPointer},
        {"Hammer", "HAMMER", Color::rgb255(0xF2, 0x7D, 0x6F), &SwipeManager::HammerPowerUp, &sm.hammerPowerUpBtn,
         &sm.hammerCount, nullptr, &sm.hammerPointer},
        {"Crusher", "CRUSHER", Color::rgb255(0xA9, 0x8B, 0xF0), &SwipeManager::CrusherPowerUp,
         &sm.crusherPowerUpBtn, &sm.crusherCount, nullptr, &sm.crusherPointer},
    };
    for (int i = 0; i < 4; ++i) {
        const PowerUpButton& sp = buttons[i];
        // Evenly spaced centres: i = 0, 1, 2, 3 gives x = 0.14, 0.38, 0.62 and 0.86.
        const glm::vec2 at{0.14f + 0.24f * static_cast<float>(i), 0.155f};
        Button* b = ui::button(powerUps->transform(), std::string(sp.name) + "Button", sp.caption, at, {230, 150},
                               style(sp.face, shade(sp.face), pal::ink, 36.0f), call(sm, sp.press));
        *sp.button = b;
        Transform* bt = b->transform();
        // The tutorial pointer, a hand above the button.
        Image* hand = ui::icon(bt, "TutorialPointer", "hand", {0.5f, 1.55f}, {130, 130}, Color::white());
        // The hand only points. As a raycast target it would take the touches that land on it
        // instead of letting them through to what lies beneath.
        hand->raycastTarget = false;
        hand->gameObject()->SetActive(false);
        *sp.pointer = hand->gameObject();
        Image* badge = ui::box(bt, "Badge", {0.9f, 0.88f}, {74, 74}, pal::stop, 37);
        *sp.count = ui::label(badge->transform(), "Count", "0", {0.5f, 0.5f}, {70, 60}, 38, Color::white());
        // Only the timed power-ups, barriers and freeze, have a bar. It starts full, unlike the
        // parked counter, so a countdown lowers fillAmount from 1 to 0.
        if (sp.bar) {
            Image* back = ui::box(bt, "TimeBar", {0.5f, 0.1f}, {190, 18}, Color(0, 0, 0, 0.25f), 9);
            Image* f = ui::fill(back->transform(), "Fill", {0, 0}, {1, 1}, Color::white(), 9);
            f->fillMethod = FillMethod::Horizontal;
            f->fillAmount = 1.0f;
            *sp.bar = f;
        }
        // The badge, the time bar and the pointer are children of the button, so this hides them
        // too. A pointer switched on under a hidden button stays invisible.
        b->gameObject()->SetActive(false);
    }
}

// The bottom row: the challenge panel's button (returned, the panel binds it) and SKIP.
Button* buildBottomButtons(Transform* h, SwipeManager& sm) {
    // Hidden until the controller offers a skip through inGameSkipLevelButton. The failure panel
    // has a second skip button that calls the same method but is shown and hidden on its own.
    Button* skip = ui::button(h, "SkipLevelButton", "SKIP", {0.87f, 0.06f}, {220, 120}, kAccent,
                              call(sm, &SwipeManager::onSkipLevelShowClick));
    skip->gameObject()->SetActive(false);
    sm.inGameSkipLevelButton = skip->gameObject();
    // Returned without a listener because the panel it opens does not exist yet.
    // buildChallengePanel adds the listener, and until then a press does nothing.
    return ui::button(h, "ChallengesButton", "CHALLENGES", {0.26f, 0.06f}, {380, 120},
                      style(pal::violet, Color::rgb255(0x6A, 0x4C, 0xC8), Color::white(), 44));
}

// Builds the two cards that can greet the player at the start of a board: the boss warning, which
// is modal, and the challenge tip, which is a plain card.
void buildStartPopups(Transform* canvas, SwipeManager& sm) {
    GameObject* boss = modal(canvas, "BossLevelPopup");
    {
        Image* c = ui::card(boss->transform(), "Card", {0.5f, 0.55f}, {860, 760});
        ui::icon(c->transform(), "Skull", "shock", {0.5f, 0.8f}, {190, 190});
        ui::label(c->transform(), "Title", "BOSS LEVEL", {0.5f, 0.58f}, {800, 120}, 96, pal::stop);
        ui::label(c->transform(), "Body", "Limited moves!\nPlan every swipe.", {0.5f, 0.4f}, {760, 150}, 50, pal::inkSoft);
        Ref<SwipeManager> ref = &sm;
        Ref<GameObject> popup = boss;
        // The popup does not hide itself. It passes its own object to CheckOnPopUpClosed, so
        // SwipeManager learns which popup was dismissed and decides what follows. Escape presses
        // this same button and takes the same path.
        escapePresses(boss, ui::button(c->transform(), "CloseButton", "LET'S GO", {0.5f, 0.14f}, {520, 140}, kGo, [ref, popup] {
            if (ref) ref->CheckOnPopUpClosed(popup.get());
        }));
    }
    sm.bossLevelPopup = boss;

    // Under the HUD, low enough that its close button keeps clear of the paid hint beside the counter.
    GameObject* chTut = ui::card(canvas, "ChallengeTutorial", {0.5f, kTipCardY}, {920, 230}, Color::white(), 40, 10)->gameObject();
    // The creation order fixes the child indices noted here: the text first, then the picture.
    // Insert new parts after them, or code that fetches them by index gets the wrong child.
    ui::label(chTut->transform(), "Text", "", {0.58f, 0.5f}, {660, 200}, 42, pal::ink);  // child 0
    ui::box(chTut->transform(), "Picture", {0.12f, 0.5f}, {170, 170}, Color::white());  // child 1
    {
        Ref<GameObject> self = chTut;
        ui::iconButton(chTut->transform(), "Close", "close", {0.97f, 0.9f}, 84, pal::stop, Color::white(), [self] {
            if (self) self->SetActive(false);
        });
    }
    chTut->SetActive(false);
    sm.challangeModeTutorial = chTut;
}

// The win: its counters and the ways on (NEXT, REPLAY and HOME; Escape is NEXT), for a regular
// board, the last board and a challenge.
void buildCompletePanel(Transform* canvas, SwipeManager& sm) {
    // The board is gone once this shows, so the win gets a bright sky of its own.
    GameObject* complete = modal(canvas, "CompletePanel", pal::skyDeep.withAlpha(0.96f));
    // Fourteen stars in two rows, created before the card so that they stay behind it. Odd ones go
    // along the top and even ones along the bottom, and i % 3 lifts them by 0, 0.02 or 0.04 to
    // break the line. For i = 5, x is 0.06 + 0.34 = 0.40 and y is 0.9 + 0.04 = 0.94.
    for (int i = 0; i < 14; ++i) {
        const float x = 0.06f + 0.068f * static_cast<float>(i);
        const float y = (i % 2) ? 0.9f : 0.16f;
        ui::icon(complete->transform(), "Star", "star", {x, y + 0.02f * static_cast<float>(i % 3)}, {70, 70},
                 Color(1.0f, 0.95f, 0.6f, 0.85f));
    }
    {
        Transform* p = complete->transform();
        sm.totalCoins = coinChip(p, "TotalCoins", {0.78f, 0.955f});
        sm.totalCoins->gameObject()->AddComponent<DelayedCounter>();
        Image* c = ui::card(p, "Card", {0.5f, 0.54f}, {900, 1060});
        Transform* ct = c->transform();
        ui::label(ct, "Title", "LEVEL COMPLETE!", {0.5f, 0.9f}, {840, 120}, 80, pal::goDark);
        sm.emojiesArr = emojis(ct, {"happy", "star", "trophy"}, {0.5f, 0.69f});
        sm.commentText = ui::label(ct, "Comment", "", {0.5f, 0.52f}, {820, 90}, 58, pal::ink);
        Image* reward = ui::card(ct, "Reward", {0.5f, 0.4f}, {460, 120}, Color::rgb255(0xFF, 0xF4, 0xD6), 60, 0);
        ui::icon(reward->transform(), "Coin", "coin", {0.2f, 0.5f}, {90, 90});
        sm.scoreText = ui::label(reward->transform(), "ScoreText", "0", {0.62f, 0.5f}, {260, 100}, 66, pal::ink);
        sm.scoreText->gameObject()->AddComponent<DelayedCounter>();

        // This group and the two after it occupy the same part of the card and all start hidden.
        // Exactly one should be active for a given win, otherwise their buttons lie on top of each
        // other.
        GameObject* lvl = group(ct, "LevelCompleteBtns");
        // Escape is tied to this one button, although the panel also serves the last board and
        // challenges, whose groups have buttons of their own.
        escapePresses(complete, ui::button(lvl->transform(), "NextButton", "NEXT", {0.5f, 0.22f}, {620, 150}, kGo,
                                           call(sm, &SwipeManager::NextLevel)));
        ui::button(lvl->transform(), "HomeButton", "HOME", {0.27f, 0.075f}, {340, 110}, kPlain, call(sm, &SwipeManager::Home));
        // REPLAY uses the restart made for the completion panel, here and in the last-board group.
        // PLAY AGAIN in the challenge group calls the plain RestartLevel, as the failure panel
        // does.
        ui::button(lvl->transform(), "ReplayButton", "REPLAY", {0.73f, 0.075f}, {340, 110}, kPlain,
                   call(sm, &SwipeManager::RestartLevelOnCompletePanl));
        sm.levelCompleteBtns = lvl;
        lvl->SetActive(false);
        GameObject* game = group(ct, "GameCompleteBtns");
        ui::label(game->transform(), "AllDone", "ALL LEVELS CLEARED!", {0.5f, 0.31f}, {800, 70}, 44, pal::violet);
        // PLAY ON calls the same NextLevel as NEXT, so what comes after the last board is decided
        // in that method and not here.
        ui::button(game->transform(), "PlayOnButton", "PLAY ON", {0.5f, 0.19f}, {620, 140}, kGo, call(sm, &SwipeManager::NextLevel));
        ui::button(game->transform(), "HomeButton", "HOME", {0.3f, 0.06f}, {300, 100}, kPlain, call(sm, &SwipeManager::Home));
        ui::button(game->transform(), "ReplayButton", "REPLAY", {0.7f, 0.06f}, {300, 100}, kPlain, call(sm, &SwipeManager::RestartLevelOnCompletePanl));
        sm.gameCompleteBtns = game;
        game->SetActive(false);
        GameObject* ch = group(ct, "ChallangeCompleteBtns");
        ui::button(ch->transform(), "HomeButton", "HOME", {0.5f, 0.22f}, {620, 150}, kGo, call(sm, &SwipeManager::Home));
        ui::button(ch->transform(), "AgainButton", "PLAY AGAIN", {0.5f, 0.08f}, {420, 110}, kPlain, call(sm, &SwipeManager::RestartLevel));
        sm.challangeCompleteBtns = ch;
        ch->SetActive(false);
        // A strip over the full width and the lowest 7.8 percent of the panel. It belongs to the
        // panel and not to the card, and stays hidden until the controller activates it.
        Image* banner = ui::fill(p, "AdaptiveBannerPanel", {0, 0}, {1, 0.078f}, Color::rgb255(0xE6, 0xEA, 0xEF));
        ui::label(banner->transform(), "AdLabel", "Advertisement", {0.5f, 0.5f}, {600, 60}, 34, pal::inkSoft);
        banner->gameObject()->SetActive(false);
        sm.AdaptiveBannerPanel = banner->gameObject();
    }
    sm.completePanel = complete;
}

// Built like the completion panel: a level group and a challenge group that start hidden and
// exclude each other, with the coin chip, the faces and the comment shared by both.
void buildFailPanel(Transform* canvas, SwipeManager& sm) {
    GameObject* fail = modal(canvas, "FailPanel");
    {
        Transform* p = fail->transform();
        Image* c = ui::card(p, "Card", {0.5f, 0.52f}, {900, 1120});
        Transform* ct = c->transform();
        ui::label(ct, "Title", "LEVEL FAILED", {0.5f, 0.915f}, {840, 120}, 80, pal::stop);
        // Inside the card, so it never sits on the board's title or its moves badge.
        sm.failTotalCoins = coinChip(ct, "FailTotalCoins", {0.5f, 0.81f});
        sm.failEmojiesArr = emojis(ct, {"angry", "sweat", "shock"}, {0.5f, 0.665f});
        sm.failCommentText = ui::label(ct, "Comment", "", {0.5f, 0.525f}, {820, 90}, 58, pal::ink);
        GameObject* lvl = group(ct, "LevelFailButtons");
        ui::button(lvl->transform(), "RetryButton", "RETRY", {0.5f, 0.385f}, {620, 150}, kGo, call(sm, &SwipeManager::RestartLevel));
        ui::button(lvl->transform(), "HomeButton", "HOME", {0.5f, 0.095f}, {420, 110}, kPlain, call(sm, &SwipeManager::Home));
        sm.levelFailButtons = lvl;
        lvl->SetActive(false);
        // A child of the card and not of either group, so it is switched separately. It fits the
        // gap in the level group: on the 1120 high card it covers about 219 to 319, between HOME
        // (up to 161) and RETRY (from 356). In the challenge group HOME covers about 169 to 279,
        // so this button has to stay hidden there or the two overlap.
        Button* skipFail = ui::button(ct, "SkipLevelButton", "SKIP LEVEL", {0.5f, 0.24f}, {420, 100}, kAccent,
                                      call(sm, &SwipeManager::onSkipLevelShowClick));
        skipFail->gameObject()->SetActive(false);
        sm.onfailScreenSkipLevelButton = skipFail->gameObject();
        GameObject* ch = group(ct, "ChallangeFailBtns");
        ui::button(ch->transform(), "RetryButton", "RETRY", {0.5f, 0.385f}, {620, 150}, kGo, call(sm, &SwipeManager::RestartLevel));
        ui::button(ch->transform(), "HomeButton", "HOME", {0.5f, 0.2f}, {420, 110}, kPlain, call(sm, &SwipeManager::Home));
        sm.challangeFailBtns = ch;
        ch->SetActive(false);
        Image* banner = ui::fill(p, "FailNativeBanner", {0, 0}, {1, 0.078f}, Color::rgb255(0xE6, 0xEA, 0xEF));
        ui::label(banner->transform(), "AdLabel", "Advertisement", {0.5f, 0.5f}, {600, 60}, 34, pal::inkSoft);
        banner->gameObject()->SetActive(false);
        sm.FailNativeBanner = banner->gameObject();
    }
    sm.failPanel = fail;
}

// One panel with two faces: REVIVE with a picture after a crash, and +5 MOVES when a boss board
// runs out of moves. The controller chooses the face by activating the picture and one of the two
// buttons.
void buildRevivePanel(Transform* canvas, SwipeManager& sm) {
    GameObject* revive = modal(canvas, "RevivePanel");
    {
        Image* c = ui::card(revive->transform(), "Card", {0.5f, 0.54f}, {880, 900});
        // The crash face shows a picture, the moves face does not; a button may hide while its video
        // loads: the card always fits what is showing.
        c->gameObject()->AddComponent<ui::StackLayout>();
        Transform* ct = c->transform();
        ui::label(ct, "Title", "SECOND CHANCE?", {0.5f, 0.88f}, {820, 110}, 72, pal::ink);
        Image* snap = ui::box(ct, "Snapshot", {0.5f, 0.62f}, {360, 360}, Color::rgb255(0xDD, 0xE6, 0xEE), 30);
        snap->gameObject()->SetActive(false);
        sm.snapshotOnHit = snap->gameObject();
        // The panel's own controller (ParkingJamRewardsUI.cpp) takes the revive and the decline.
        Button* reset = ui::button(ct, "ReviveToResetBtn", "REVIVE", {0.5f, 0.3f}, {600, 150}, kGo);
        sm.reviveToResetBtn = reset->gameObject();
        // Sits at the same spot as REVIVE, so only one of them may be active. Unlike REVIVE it
        // gets its action here; binding a second one elsewhere would make one press act twice.
        Button* moves = ui::button(ct, "ReviveForMovesBtn", "+5 MOVES", {0.5f, 0.3f}, {600, 150}, kAccent,
                                   call(sm, &SwipeManager::onReviveForExtraMovesBtn));
        sm.reviveForMovesBtn = moves->gameObject();
        // No reference to this button is stored, so whoever handles the decline has to look it up
        // inside the panel. Keep its name and its place in the hierarchy in step with that code.
        ui::button(ct, "NoThanksButton", "NO THANKS", {0.5f, 0.1f}, {420, 100}, kPlain);
    }
    sm.revivePenal = revive;
}

void buildPausePanel(Transform* canvas, SwipeManager& sm) {
    // The actions are matched by position: resume, restart, home.
    sm.pausePanel = kit::pausePanel(canvas, {call(sm, &SwipeManager::ResumeLevel), call(sm, &SwipeManager::RestartLevel),
                                             call(sm, &SwipeManager::Home)});
}

// What opens at levels 31 and 51: the lot, and hexa parking where the menu offers it.
void buildNewModePopups(Transform* canvas, SwipeManager& sm) {
    // Builds one popup and returns its object. The lambda may capture by reference because it is
    // called only inside this function; the button listeners outlive it, so they take Refs by
    // value.
    auto newMode = [&](const std::string& name, const std::string& title, const std::string& body, bool playNow) {
        GameObject* m = modal(canvas, name);
        Image* c = ui::card(m->transform(), "Card", {0.5f, 0.52f}, {860, 780});
        ui::icon(c->transform(), "Trophy", "trophy", {0.5f, 0.8f}, {170, 170});
        ui::label(c->transform(), "Title", title, {0.5f, 0.6f}, {800, 110}, 70, pal::violet);
        ui::label(c->transform(), "Body", body, {0.5f, 0.44f}, {760, 130}, 46, pal::inkSoft);
        Ref<GameObject> self = m;
        // With playNow there are two buttons, PLAY NOW and a low LATER at 0.07. Without it only
        // one remains, named OK and raised to 0.18. Escape presses that second button in both
        // cases, so it dismisses the popup and never starts a mode.
        if (playNow) ui::button(c->transform(), "PlayButton", "PLAY NOW", {0.5f, 0.22f}, {560, 140}, kGo, call(sm, &SwipeManager::GoToNewMode));
        escapePresses(m, ui::button(c->transform(), "LaterButton", playNow ? "LATER" : "OK", {0.5f, playNow ? 0.07f : 0.18f}, {380, 100}, kPlain, [self] {
            if (self) self->SetActive(false);
        }));
        return m;
    };
    sm.newModePopup_stay = newMode("NewModePopupStay", "NEW MODE!", "Lot management is open:\nrun your own car park.", true);
    // Where the menu offers hexa parking (the three-mode layout), its popup leads straight into it.
    const bool hexaOffered = PlayerPrefs::GetInt("ShowHexaMode", 0) == 1;
    sm.newModePopup_hexa = newMode("NewModePopupHexa", "NEW MODE!",
                                   hexaOffered ? "Hexa parking is open:\npark every car on its spot." : "Hexa parking is open:\nfind it in the menu.",
                                   hexaOffered);
    // The lookup goes by the names given in newMode, "Card" and then "PlayButton"; renaming either
    // there breaks it here. When hexa is not offered the popup has no play button and the whole
    // block is skipped.
    if (Transform* play = hexaOffered ? sm.newModePopup_hexa->transform()->Find("Card")->Find("PlayButton") : nullptr) {
        Button* b = play->gameObject()->GetComponent<Button>();
        // newMode has already bound GoToNewMode to this button. Without the removal one press
        // would run that as well as the jump to hexa parking.
        b->RemoveAllListeners();
        Ref<SwipeManager> ref = &sm;
        b->AddListener([ref] {
            // The loading screen is raised first, so that it covers the board while the scene
            // changes. It is looked up on the press because buildLoadingScreen runs after this
            // function.
            if (ref && ref->LoadingScreen) ref->LoadingScreen->SetActive(true);
            if (const ModeEntry* hexa = ModeRegistry::byId("hexa")) SceneManager::LoadScene(hexa->scene);
        });
    }
}

// Twenty hand-built levels, unlocked every 10 regular levels; `open` is the HUD's button for it.
void buildChallengePanel(Transform* canvas, SwipeManager& sm, Button* open) {
    GameObject* chPanel = modal(canvas, "ChallangeModePanel");
    {
        Image* c = ui::card(chPanel->transform(), "Card", {0.5f, 0.5f}, {960, 1500});
        Transform* ct = c->transform();
        ui::label(ct, "Title", "CHALLENGES", {0.5f, 0.94f}, {800, 110}, 76, pal::violet);
        sm.availableCoins = coinChip(ct, "Coins", {0.5f, 0.86f});
        Ref<GameObject> self = chPanel;
        escapePresses(chPanel, ui::iconButton(ct, "Close", "close", {0.93f, 0.95f}, 100, pal::stop, Color::white(), [self] {
            if (self) self->SetActive(false);
        }));
        Ref<SwipeManager> ref = &sm;
        // The grid calls one shared handler with the number of the tile pressed. The buttons are
        // stored in the order the grid returns them, which is the order in which the controller
        // finds them when it marks tiles.
        for (const ui::ChallengeTile& t : ui::buildChallengeGrid(ct, 0.81f, 0.07f, [ref](int num) {
                 if (ref) ref->PlayChallangeLevel(num);
             }))
            sm.challangeLevelsArr.emplace_back(t.button);
        sm.challangeModeToast = ui::toast(ct, "Toast", {0.5f, 0.04f}, {900, 70}, 38);
    }
    sm.challangeModePanel = chPanel;
    {
        Ref<SwipeManager> ref = &sm;
        open->AddListener([ref] {
            if (!ref || !ref->challangeModePanel) return;
            // UpdateCoins runs before the panel is switched on, so whatever it changes is in place
            // when the panel appears.
            ref->UpdateCoins();
            ref->challangeModePanel->SetActive(true);
        });
    }
}

// One panel for whichever power-up has run out. Neither BUY nor the video button says which one is
// wanted, so SwipeManager has to know that before the panel is shown, and it also has to replace
// the "0 COINS" text with the real price.
void buildPowerUpPurchasePanel(Transform* canvas, SwipeManager& sm) {
    GameObject* buy = modal(canvas, "PowerUpPurchasePanel");
    buy->AddComponent<PowerupsPanelMgr>();
    {
        Image* c = ui::card(buy->transform(), "Card", {0.5f, 0.52f}, {860, 820});
        Transform* ct = c->transform();
        ui::label(ct, "Title", "OUT OF STOCK", {0.5f, 0.86f}, {800, 110}, 72, pal::ink);
        ui::label(ct, "Body", "Get one more for", {0.5f, 0.68f}, {760, 80}, 48, pal::inkSoft);
        Image* price =
            ui::card(ct, "Price", {0.5f, 0.54f}, {520, 120}, Color::rgb255(0xFF, 0xF4, 0xD6), 60, 0);
        ui::icon(price->transform(), "Coin", "coin", {0.15f, 0.5f}, {90, 90});
        sm.coinsAmountForPowerUpsPurchase =
            ui::label(price->transform(), "PriceText", "0 COINS", {0.58f, 0.5f}, {380, 100}, 56, pal::ink);
        ui::button(ct, "BuyButton", "BUY", {0.5f, 0.34f}, {560, 140}, kGo,
                   call(sm, &SwipeManager::PurchasePowerUpWithCoins));
        ui::button(ct, "VideoButton", "FREE WITH VIDEO", {0.5f, 0.16f}, {560, 110}, kAccent,
                   call(sm, &SwipeManager::PurchasePowerUpWithVideo));
        Ref<GameObject> self = buy;
        ui::iconButton(ct, "Close", "close", {0.93f, 0.93f}, 96, pal::stop, Color::white(), [self] {
            if (self) self->SetActive(false);
        });
        sm.powerupToast = ui::label(ct, "Toast", "", {0.5f, 0.03f}, {820, 70}, 38, Color::white());
        sm.powerupToast->gameObject()->SetActive(false);
    }
    sm.rewardedPanelForPowerUps = buy;
}

// First-use power-up tutorials: a card under the HUD, clear of the board; the hand over the button
// shows which.
void buildPowerUpTutorials(Transform* canvas, SwipeManager& sm) {
    // Builds one hidden card and returns it. The close button at (0.97, 0.9) reaches about 16 past
    // the right edge of the 800 wide card and 19 above its top, so leave that margin free when
    // moving the card.
    auto tutorial = [&](const std::string& name, const std::string& title, const std::string& body) {
        Image* c = ui::card(canvas, name, {0.48f, kTipCardY}, {800, 210}, Color::white(), 40, 10);
        ui::label(c->transform(), "Title", title, {0.5f, 0.72f}, {760, 80}, 50, pal::violet);
        ui::label(c->transform(), "Body", body, {0.5f, 0.32f}, {760, 110}, 34, pal::inkSoft);
        Ref<GameObject> self = c->gameObject();
        Ref<SwipeManager> ref = &sm;
        ui::iconButton(c->transform(), "Close", "close", {0.97f, 0.9f}, 80, pal::stop, Color::white(),
                       [self, ref] {
                           if (self) self->SetActive(false);
                           // Closing has two effects, hiding the card and ending the tutorial
                           // state. Code that hides one of these cards directly has to clear the
                           // flag too, or the game goes on as if the tutorial were open.
                           if (ref) ref->isTutorialActiveFlag = false;
                       });
        c->gameObject()->SetActive(false);
        return c->gameObject();
    };
    // The 6 seconds here and in the FREEZE card are plain text, not read from the power-up's
    // duration. If that duration changes, both texts have to follow.
    sm.barrierTutorialPanel =
        tutorial("BarrierTutorialPanel", "NEW: NO BARRIERS", "Tap it: every barrier is gone for 6 seconds.");
    sm.characterTutorialPanel = tutorial("CharacterTutorialPanel", "NEW: FREEZE",
                                         "Tap it: people and trains stand still for 6 seconds.");
    sm.hammerTutorialPanel =
        tutorial("HammerTutorialPanel", "NEW: HAMMER", "Tap it, then tap a car to smash it off the board.");
    sm.crusherTutorialPanel = tutorial("CrusherTutorialPanel", "NEW: CRUSHER",
                                       "Tap it, then tap a glowing block: the roller clears its lane.");
}

// The introduction of each kind of pedestrian (levels 16, 26 and 32).
void buildPedestrianIntro(Transform* canvas, SwipeManager& sm) {
    {
        // A single card serves all the introductions: the title stays, while the text and one of
        // the pictures are chosen when it is shown.
        Image* c = ui::card(canvas, "GrannyPanel", {0.48f, kTipCardY}, {800, 210}, Color::white(), 40, 10);
        Transform* ct = c->transform();
        ui::label(ct, "Title", "WATCH OUT!", {0.58f, 0.72f}, {600, 80}, 50, pal::stop);
        sm.grannyText = ui::label(ct, "Text", "", {0.58f, 0.32f}, {600, 110}, 34, pal::inkSoft);
        // Who walks the lot, and that a car waits for them: hitting one ends the board.
        sm.grannyTextArr = {"Shoppers cross the lot.\nWait till they pass!",
                            "Joggers dash by quickly.\nWait for a clear lane!",
                            "Dog walkers stroll slowly.\nLet them pass first!",
                            "Water sinks a car.\nNever drive into it!"};
        // The pictures are in the same order as the texts above: happy for shoppers, sweat for
        // joggers, heart for dog walkers, shock for water. Add or move entries in both lists
        // together, or a text appears with the wrong picture.
        for (const char* icon : {"happy", "sweat", "heart", "shock"}) {
            Image* pic =
                ui::icon(ct, std::string("Picture ") + icon, icon, {0.13f, 0.5f}, {150, 150}, Color::white());
            pic->gameObject()->SetActive(false);
            sm.grannySpritesArr.emplace_back(pic->gameObject());
        }
        Ref<GameObject> self = c->gameObject();
        Ref<SwipeManager> ref = &sm;
        ui::iconButton(ct, "Close", "close", {0.97f, 0.9f}, 80, pal::stop, Color::white(), [self, ref] {
            // Reported to SwipeManager like the boss popup, so that it can carry on with the
            // board. If the manager is gone the card at least hides itself.
            if (ref) ref->CheckOnPopUpClosed(self.get());
            else if (self) self->SetActive(false);
        });
        c->gameObject()->SetActive(false);
        sm.grannyPanel = c->gameObject();
    }
}

// On top of everything until the board is built.
void buildLoadingScreen(Transform* canvas, SwipeManager& sm) {
    // Unlike the popups it is left active, so it is visible from the first frame. Whoever finishes
    // the board has to hide it through sm.LoadingScreen.
    Image* loading = ui::fill(canvas, "LoadingScreen", {0, 0}, {1, 1}, pal::sky);
    // Touches stop here, so nothing underneath can be pressed while the board is still being made.
    loading->blockTouches = true;
    ui::fill(loading->transform(), "Road", {0, 0}, {1, 0.22f}, pal::asphalt);
    ui::label(loading->transform(), "Title", "Curbside", {0.5f, 0.6f}, {1000, 220}, 150, Color::white());
    ui::label(loading->transform(), "Loading", "LOADING...", {0.5f, 0.5f}, {800, 90}, 56, pal::ink);
    sm.LoadingScreen = loading->gameObject();
}

}  // namespace

// Builds the whole screen under one canvas and fills the references SwipeManager and the level
// work with, so it has to run before either of them uses one. Children created later are drawn on
// top, which makes the order of the calls matter.
void buildParkingJamUI(SwipeManager& sm, ParkingJamLevel& level) {
    GameObject* canvasGo = ui::canvasRoot("ParkingJamCanvas", 0);
    Transform* canvas = canvasGo->transform();
    // Three lines for a win and three for a failure, as many as there are faces in each emoji
    // list.
    sm.commentsArr = {"AWESOME!", "GREAT PARKING!", "SMOOTH MOVES!"};
    sm.failCommentsArr = {"WATCH OUT!", "SO CLOSE!", "TRY AGAIN!"};
    buildHud(canvas, sm, level);
    // Valid only after buildHud, which creates the object and stores it in sm.HUD.
    Transform* hud = sm.HUD->transform();
    buildPowerUpBar(hud, sm);
    Button* challenges = buildBottomButtons(hud, sm);
    buildStartPopups(canvas, sm);
    buildCompletePanel(canvas, sm);
    buildFailPanel(canvas, sm);
    buildRevivePanel(canvas, sm);
    buildPausePanel(canvas, sm);
    buildNewModePopups(canvas, sm);
    buildChallengePanel(canvas, sm, challenges);
    buildPowerUpPurchasePanel(canvas, sm);
    buildPowerUpTutorials(canvas, sm);
    buildPedestrianIntro(canvas, sm);
    // Stays the last call: a panel built after it would be drawn over the loading screen.
    buildLoadingScreen(canvas, sm);
}

}  // namespace cs
