// The rewarded-video parts of the parking-jam screens: spinners on the buttons that wait for a
// video, the completion panel's double-coins buttons, and the revive panel's controller with its
// toast line. Runs after the panels are built.
#include <string>

#include "core/GameManager.h"
#include "frontend/MenuWidgets.h"
#include "parkingjam/ReviveController.h"
#include "parkingjam/RewardedButton.h"
#include "parkingjam/SwipeManager.h"
#include "scenes/ParkingJamScene.h"
#include "services/GSF_AdsManager.h"

namespace cs {

namespace {
namespace pal = ui::palette;

Button* buttonOf(const Ref<GameObject>& o) {
    return o ? o->GetComponent<Button>() : nullptr;
}

Transform* find(Transform* t, std::initializer_list<const char*> path) {
    for (const char* name : path) {
        if (!t) return nullptr;
        t = t->Find(name);
    }
    return t;
}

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
            Image* play = ui::icon(label, "Video", "play", {0.3f, 0.5f}, {64, 64}, Color::white());
            play->raycastTarget = false;
        }
    RewardedButton::Attach(b, kRewardDoubleCoins);
    return b;
}
}  // namespace

void buildParkingJamRewardsUI(SwipeManager& sm) {
    RewardedButton::Attach(buttonOf(sm.inGameSkipLevelButton), kRewardSkipLevel);
    RewardedButton::Attach(buttonOf(sm.onfailScreenSkipLevelButton), kRewardSkipLevel);
    RewardedButton::Attach(buttonOf(sm.reviveForMovesBtn), kRewardExtraMoves);

    // ---- completion: the coins once more for a video, beside the reward ----
    if (sm.completePanel && !GameManager::Instance().isChallangeLevel) {
        Transform* card = sm.completePanel->transform()->Find("Card");
        if (Transform* reward = find(card, {"Reward"}))
            if (auto* rt = reward->gameObject()->GetComponent<RectTransform>())
                rt->place({0.3f, 0.4f}, {420, 120});
        if (sm.levelCompleteBtns)
            sm.complete2xBtn1 = doubleCoinsButton(sm.levelCompleteBtns->transform(), sm);
        if (sm.gameCompleteBtns) sm.complete2xBtn2 = doubleCoinsButton(sm.gameCompleteBtns->transform(), sm);
    }

    // ---- revive panel ----
    if (!sm.revivePenal) return;
    GameObject* panel = sm.revivePenal.get();
    auto* rc = panel->AddComponent<ReviveController>();
    rc->reviveBtn = sm.reviveToResetBtn;
    if (Transform* no = find(panel->transform(), {"Card", "NoThanksButton"})) rc->closeBtn = no->gameObject();
    // Under the card, on the dimmed board: the toast is white, so it sits on a dark pill.
    Text* toast = ui::toast(panel->transform(), "ReviveToast", {0.5f, 0.2f}, {940, 90}, 40);
    if (Transform* plate = panel->transform()->Find("ReviveToastPlate"))
        if (auto* img = plate->gameObject()->GetComponent<Image>()) img->color = pal::ink.withAlpha(0.0f);
    rc->toastMsg = toast;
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
        if (auto* e = panel->GetComponent<EscapeAction>()) e->presses = no;
    }
}

}  // namespace cs
