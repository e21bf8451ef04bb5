// The rewarded-video parts of the parking-jam screens: spinners on the buttons that wait for a
// video, the completion panel's double-coins buttons, and the revive panel's controller with its
// toast line. Runs after the panels are built.
#include <string>

#include "core/GameManager.h"
#include "engine/Widgets.h"
#include "frontend/ScreenKit.h"
#include "parkingjam/ParkingJamMode.h"
#include "parkingjam/ReviveController.h"
#include "parkingjam/RewardedButton.h"
#include "parkingjam/SwipeManager.h"
#include "scenes/ParkingJamScene.h"
#include "services/GSF_AdsManager.h"

namespace cs {

namespace {
namespace pal = ui::palette;

// Lets callers pass a controller field straight in: an empty Ref gives null, and so does an object
// that carries no Button.
Button* buttonOf(const Ref<GameObject>& o) {
    return o ? o->GetComponent<Button>() : nullptr;
}

// Goes down one child name per step, so {"Card", "VideoButton"} looks for Card under t and then
// VideoButton under Card. A null start or a missing child on the way gives null instead of a
// crash, which is why callers test only the final result. An empty path returns t itself.
Transform* find(Transform* t, std::initializer_list<const char*> path) {
    for (const char* name : path) {
        if (!t) return nullptr;
        t = t->Find(name);
    }
    return t;
}

// Makes one 2X button under the given group; the completion code calls it once for each button
// group. The press handler holds a Ref to the controller and tests it first, so a press after the
// controller is gone does nothing.
Button* doubleCoinsButton(Transform* group, SwipeManager& sm) {
    ui::ButtonStyle s;
    s.face = pal::go;
    s.shade = pal::goDark;
    s.textColor = Color::white();
    s.fontSize = 50.0f;
    Ref<SwipeManager> ref = &sm;
    Button* b = ui::button(group, "DoubleCoinsButton", "   2X", {0.75f, 0.4f}, {330, 120}, s, [ref] {
        if (ref) ref->onDoubleRewardBtn();
    });
    // A play mark says the coins come with a video.
    if (Transform* face = b->transform()->Find("Face"))
        if (Transform* label = face->Find("Label")) {
            // The icon sits left of centre on the label, in the room left by the leading spaces of
            // "   2X". It takes no raycasts, so a tap on it is left for the button beneath.
            Image* play = ui::icon(label, "Video", "play", {0.3f, 0.5f}, {64, 64}, Color::white());
            play->raycastTarget = false;
        }
    RewardedButton::Attach(b, kRewardDoubleCoins);
    return b;
}
// The canvas is not stored anywhere on the controller, so it is reached as the parent of the
// revive panel. Without a revive panel the result is null and the countdown panels are not built.
Transform* ParkingJamCanvas(SwipeManager& sm) {
    return sm.revivePenal ? sm.revivePenal->transform()->parent() : nullptr;
}

// Builds two modals on the canvas and hands them to the controller through its fields. The first
// offers the video with a countdown and a way to decline, the second confirms the doubled coins.
// The caller must have checked that the canvas is not null, because it is used here untested.
void buildCountdownPanels(SwipeManager& sm) {
    Transform* canvas = ParkingJamCanvas(sm);
    Ref<SwipeManager> ref = &sm;
    GameObject* count = kit::modal(canvas, "CountdownPanel");
    {
        Image* c = ui::card(count->transform(), "Card", {0.5f, 0.54f}, {860, 820});
        Transform* ct = c->transform();
        ui::label(ct, "Title", "BONUS COINS!", {0.5f, 0.86f}, {800, 110}, 76, pal::goDark);
        ui::label(ct, "Body", "A short video doubles\nthis board's coins in", {0.5f, 0.67f}, {780, 150}, 46,
                  pal::inkSoft);
        Image* ring = ui::box(ct, "Ring", {0.5f, 0.42f}, {220, 220}, pal::accent, 110);
        ring->raycastTarget = false;
        // "03" is only the text the label starts with; the controller gets the label itself
        // through CountdownText so that the number can be changed.
        sm.CountdownText =
            ui::label(ring->transform(), "CountdownText", "03", {0.5f, 0.5f}, {200, 150}, 96, pal::ink);
        Button* no =
            ui::button(ct, "NoThanksButton", "NO THANKS", {0.5f, 0.13f}, {460, 110},
                       kit::style(Color::rgb255(0xEE, 0xF2, 0xF6), pal::cardShade, pal::ink, 48), [ref] {
                           if (ref) ref->SkipDoubleReward();
                       });
        // Ties the modal's escape action to NO THANKS, so backing out runs SkipDoubleReward just
        // as a tap does.
        if (auto* e = count->GetComponent<EscapeAction>()) e->presses = no;
    }
    sm.CountdownForRewardedInterAd = count;

    GameObject* done = kit::modal(canvas, "RewardedInterSuccessPopUp");
    {
        Image* c = ui::card(done->transform(), "Card", {0.5f, 0.54f}, {860, 700});
        Transform* ct = c->transform();
        ui::icon(ct, "Coin", "coin", {0.5f, 0.76f}, {170, 170});
        ui::label(ct, "Title", "COINS DOUBLED!", {0.5f, 0.5f}, {800, 110}, 76, pal::goDark);
        Button* go = ui::button(ct, "ContinueButton", "CONTINUE", {0.5f, 0.2f}, {560, 140},
                                kit::style(pal::go, pal::goDark, Color::white(), 56), [ref] {
                                    if (ref) ref->ContinueRegular();
                                });
        if (auto* e = done->GetComponent<EscapeAction>()) e->presses = go;
    }
    sm.rewardedInterSuccessPopUp = done;
}
}  // namespace

// Works only through the controller's fields, so a panel whose field is still empty is passed
// over. The revive part comes last because it returns early when its panel is missing; steps that
// do not depend on that panel belong above it.
void buildParkingJamRewardsUI(SwipeManager& sm) {
    RewardedButton::Attach(buttonOf(sm.inGameSkipLevelButton), kRewardSkipLevel);
    RewardedButton::Attach(buttonOf(sm.onfailScreenSkipLevelButton), kRewardSkipLevel);
    RewardedButton::Attach(buttonOf(sm.reviveForMovesBtn), kRewardExtraMoves);
    if (sm.rewardedPanelForPowerUps)
        if (Transform* video = find(sm.rewardedPanelForPowerUps->transform(), {"Card", "VideoButton"}))
            RewardedButton::Attach(video->gameObject()->GetComponent<Button>(), kRewardPowerUps);

    // ---- completion: the coins once more for a video, beside the reward ----
    if (sm.completePanel && !GameManager::Instance().isChallangeLevel) {
        // The challenge flag is read once, while the scene is built. On a challenge board the
        // reward keeps its place and both complete2xBtn fields are left as they were.
        Transform* card = sm.completePanel->transform()->Find("Card");
        if (Transform* reward = find(card, {"Reward"}))
            if (auto* rt = reward->gameObject()->GetComponent<RectTransform>())
                rt->place({0.3f, 0.4f}, {420, 120});
        // The level-complete and game-complete groups each get their own button, since a widget
        // has one parent. Either group may be absent without affecting the other.
        if (sm.levelCompleteBtns)
            sm.complete2xBtn1 = doubleCoinsButton(sm.levelCompleteBtns->transform(), sm);
        if (sm.gameCompleteBtns) sm.complete2xBtn2 = doubleCoinsButton(sm.gameCompleteBtns->transform(), sm);
    }

    // ---- the win's bonus-video countdown and its success popup ----
    if (ParkingJamCanvas(sm)) buildCountdownPanels(sm);

    // ---- revive panel ----
    if (!sm.revivePenal) return;
    GameObject* panel = sm.revivePenal.get();
    auto* rc = panel->AddComponent<ReviveController>();
    rc->reviveBtn = sm.reviveToResetBtn;
    // If the card has no such button, closeBtn is left unset; buttonOf then returns null below and
    // the decline wiring is skipped.
    if (Transform* no = find(panel->transform(), {"Card", "NoThanksButton"})) rc->closeBtn = no->gameObject();
    // Under the card, on the dimmed board: the toast is white, so it sits on a dark pill.
    Text* toast = ui::toast(panel->transform(), "ReviveToast", {0.5f, 0.2f}, {940, 90}, 40);
    // The pill gets its dark tint at zero alpha, so it starts out invisible and can be shown by
    // raising the alpha alone.
    if (Transform* plate = panel->transform()->Find("ReviveToastPlate"))
        if (auto* img = plate->gameObject()->GetComponent<Image>()) img->color = pal::ink.withAlpha(0.0f);
    rc->toastMsg = toast;
    // Both listeners below capture this Ref rather than the raw pointer, so they can tell when the
    // controller no longer exists.
    Ref<ReviveController> ref = rc;
    if (Button* reset = buttonOf(sm.reviveToResetBtn)) {
        reset->AddListener([ref] {
            if (ref) ref->ShowReward();
        });
        RewardedButton::Attach(reset, kRewardRevive);
    }
    if (Button* no = buttonOf(rc->closeBtn)) {
        no->AddListener([ref] {
            if (ref) ref->FailRewarded();
        });
        // Escape on this panel counts as declining the revive: it presses the same button and so
        // reaches FailRewarded.
        if (auto* e = panel->GetComponent<EscapeAction>()) e->presses = no;
    }
}

}  // namespace cs
