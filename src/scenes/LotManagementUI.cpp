// The lot's screens: the tutorial hand, the HUD (home, cash, lot name), the double-cash offer and
// bar, the ad-pause and loading overlays, the fader, and the card shown when no lot could be loaded.
// Layout only; the behaviour is GameController's.
#include <cmath>
#include <string>

#include "engine/Animator.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/Widgets.h"
#include "frontend/ScreenFader.h"
#include "frontend/ScreenKit.h"
#include "lot/GameController.h"
#include "lot/LotPoints.h"
#include "scenes/LotManagementScene.h"

namespace cs {

namespace {

namespace pal = ui::palette;
using kit::modal;

// The marker is an empty child that draws nothing; the controller gets its transform as a place to
// put the hand. The position is set after parenting and is a world position, not an offset from
// the parent.
Transform* marker(Transform* parent, const std::string& name, glm::vec3 worldPos) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->setPosition(worldPos);
    return g->transform();
}

// Builds a translucent track with a fill stretched over it and returns the fill, because progress
// is shown by changing its fillAmount from the 0 set here. Half the height as corner radius gives
// round ends: a bar 44 high gets a radius of 22.
Image* progressBar(Transform* parent, const std::string& name, glm::vec2 at, glm::vec2 size,
                   Color fillColor) {
    Image* track = ui::box(parent, name, at, size, Color(1, 1, 1, 0.25f), size.y / 2);
    Image* f = ui::fill(track->transform(), "Fill", {0, 0}, {1, 1}, fillColor, size.y / 2);
    f->fillMethod = FillMethod::Horizontal;
    f->fillAmount = 0.0f;
    return f;
}

// Bobs the pointing hand so it reads as a gesture.
class HandBob : public Component {
  public:
    // Assigned after AddComponent, so Update has to do nothing while it is empty.
    Ref<RectTransform> rect;
    void Update() override {
        if (!rect) return;
        // Unscaled time keeps the hand moving while the game clock is slowed or stopped. At 5
        // radians a second one bob takes about 1.26 seconds.
        phase_ += Time::unscaledDeltaTime * 5.0f;
        // The offset runs from -40 to 0 and starts at -20, as sin(0) is 0.
        const float dy = -20.0f + 20.0f * std::sin(phase_);
        // Both corners move by the same dy, so the picture stays 150 by 150. With dy at 0 the
        // corners are (-35, -210) and (115, -60), which puts the hand to the right of and below
        // its anchor.
        rect->offsetMin = {-75.0f + 40.0f, -150.0f + dy - 60.0f};
        rect->offsetMax = {75.0f + 40.0f, dy - 60.0f};
    }

  private:
    float phase_ = 0.0f;
};

}  // namespace

// Fills a local LotScreenRefs while the widgets are made and gives it to the controller in the
// last step. A null rec still gets the whole HUD and every overlay, so the controller's fields are
// set in that case too.
void buildLotManagementUI(GameController& controller, WorldLabels& labelsRef, Transform* c,
                          const LotLevelRecord* rec, const std::vector<glm::vec3>& hints) {
    GameController* gc = &controller;
    WorldLabels* labels = &labelsRef;
    LotScreenRefs refs;
    // Tutorial: a world-space hand over five hint points.
    GameObject* tutorial = GameObject::Create("TutorialPanel");
    // Exactly five markers are made whatever the size of hints. With three hints, markers 3 and 4
    // sit at the world origin; a sixth hint would be ignored.
    for (size_t i = 0; i < 5; ++i)
        refs.moveHandPos.emplace_back(marker(tutorial->transform(), "HandPos " + std::to_string(i),
                                            i < hints.size() ? hints[i] : glm::vec3(0.0f)));
    GameObject* hand = GameObject::Create("handObj", tutorial->transform());
    GameObject* handHolder = labels->add(hand, {0, 0, 0}, {150, 150}, "Hand");
    Image* handImg =
        ui::icon(handHolder->transform(), "HandIcon", "hand", {0.5f, 0.5f}, {150, 150}, Color::white());
    handImg->shadowColor = Color(0, 0, 0, 0.35f);
    auto* bob = handHolder->AddComponent<HandBob>();
    bob->rect = handImg->gameObject()->GetComponent<RectTransform>();
    // The hand is switched off separately from its parent panel, so showing the panel alone does
    // not bring it up.
    hand->SetActive(false);
    tutorial->SetActive(false);
    refs.TutorialPanel = tutorial;
    refs.handObj = hand;

    // HUD.
    Image* topBar = ui::fill(c, "TopBar", {0, 0.915f}, {1, 1}, Color(0.09f, 0.12f, 0.18f, 0.55f));
    Transform* top = topBar->transform();
    // The button callbacks capture this Ref and test it on each tap, so a tap does nothing once
    // the controller is gone.
    Ref<GameController> gcRef = gc;
    ui::iconButton(top, "HomeButton", "home", {0.09f, 0.5f}, 120, Color::white(), pal::ink, [gcRef] {
        if (gcRef) gcRef->home();
    });
    Image* cashChip =
        ui::card(top, "CashChip", {0.5f, 0.5f}, {360, 104}, Color::rgb255(0xE9, 0xFB, 0xEF), 52, 6);
    ui::icon(cashChip->transform(), "CashIcon", "cash", {0.17f, 0.5f}, {84, 84}, Color::white());
    Text* cashText = ui::label(cashChip->transform(), "CashText", "0", {0.6f, 0.5f}, {240, 84}, 58, pal::ink);
    auto* cashAnim = cashText->gameObject()->AddComponent<Animator>();
    Transform* chipT = cashChip->transform();
    cashChip->gameObject()->AddComponent<ui::ScaleFollower>();
    // Playing "CashTextAni" on the text's Animator shakes the whole chip, not just the number;
    // other state names are ignored. The raw chip pointer is usable here because the text is a
    // child of the chip.
    cashAnim->onPlay = [chipT](const std::string& s) {
        if (s == "CashTextAni") Tweens::ShakeScale(chipT, 0.3f, 0.12f, 6)->SetUpdate(true);
    };
    refs.CashText = cashText;
    Text* lvl = ui::label(top, "LevelLabel", "LOT 1", {0.85f, 0.62f}, {280, 64}, 46, Color::white());
    lvl->outlineColor = Color(0, 0, 0, 0.5f);
    lvl->outlineWidth = 3;
    refs.levelLabel = lvl;
    if (rec) {
        Text* name =
            ui::label(top, "LevelName", rec->name, {0.85f, 0.28f}, {300, 44}, 30, Color(1, 1, 1, 0.85f));
        name->outlineColor = Color(0, 0, 0, 0.4f);
        name->outlineWidth = 2;
    }

    // Double cash: the offer button and the running bar.
    ui::ButtonStyle twoX;
    twoX.face = pal::accent;
    twoX.shade = pal::accentDark;
    twoX.textColor = pal::ink;
    twoX.fontSize = 46;
    Button* twoXBtn = ui::button(c, "TwoXButton", "2X CASH", {0.8f, 0.085f}, {330, 120}, twoX, [gcRef] {
        if (gcRef) gcRef->showVideo();
    });
    ui::icon(twoXBtn->transform(), "Play", "play", {0.13f, 0.55f}, {56, 56}, pal::ink);
    twoXBtn->gameObject()->SetActive(false);
    refs.twoXButton = twoXBtn->gameObject();
    Image* twoXBar =
        ui::card(c, "TwoXRewardBar", {0.5f, 0.865f}, {520, 76}, Color(0.09f, 0.12f, 0.18f, 0.85f), 38, 4);
    Image* twoXTrack =
        ui::box(twoXBar->transform(), "Track", {0.5f, 0.5f}, {480, 36}, Color(1, 1, 1, 0.2f), 18);
    Image* twoXFill = ui::fill(twoXTrack->transform(), "Fill", {0, 0}, {1, 1}, pal::accent, 18);
    twoXFill->fillMethod = FillMethod::Horizontal;
    // The bar's first child holds the fill image.
    twoXTrack->transform()->SetParent(twoXBar->transform());
    // Added after the track so that the words are drawn over the fill.
    ui::label(twoXBar->transform(), "Caption", "2X CASH", {0.5f, 0.5f}, {300, 50}, 34, Color::white());
    twoXBar->gameObject()->SetActive(false);
    refs.twoXRewardBar = twoXBar->gameObject();
    refs.twoXfiller = twoXFill;

    // Ad pause and loading overlays.
    GameObject* adPanel = modal(c, "AdLoadPanel");
    ui::label(adPanel->transform(), "Caption", "Ad loading...", {0.5f, 0.55f}, {800, 90}, 64, Color::white());
    refs.adfiller = progressBar(adPanel->transform(), "AdBar", {0.5f, 0.47f}, {640, 44}, pal::accent);
    refs.adLoadPanel = adPanel;
    GameObject* loading = modal(c, "LoadingScreen", Color::rgb255(0x5B, 0xB4, 0xEC));
    ui::label(loading->transform(), "Caption", "Loading...", {0.5f, 0.55f}, {800, 90}, 70, Color::white());
    refs.loadingfiller = progressBar(loading->transform(), "LoadingBar", {0.5f, 0.47f}, {700, 48}, pal::go);
    refs.loadingScreen = loading;
    // The callbacks go by position: resume first, an empty one second, home third.
    refs.pausePanel = kit::pausePanel(c, {kit::call(*gc, &GameController::ResumeLevel), {}, kit::call(*gc, &GameController::home)});

    if (!rec) {
        // Broken or missing content (the log names it): say so instead of an empty lot.
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>()->backgroundColor = pal::sky;
        Image* card = ui::card(c, "NoLotCard", {0.5f, 0.5f}, {860, 420}, pal::card, 48, 12);
        ui::label(card->transform(), "Message", "This lot could not be loaded.\nPlease reinstall the game.",
                  {0.5f, 0.62f}, {780, 180}, 44, pal::ink);
        ui::ButtonStyle back;
        back.face = pal::go;
        back.shade = pal::goDark;
        back.textColor = Color::white();
        ui::button(card->transform(), "HomeButton", "HOME", {0.5f, 0.2f}, {360, 120}, back, [gcRef] {
            if (gcRef) gcRef->home();
        });
    }

    // The menu scene also creates a fader, so one is made here only when none exists yet, as when
    // the lot is opened without the menu.
    if (!ScreenFader::Instance) {
        GameObject* fader = ui::canvasRoot("FaderCanvas", 100);
        Image* img = ui::fill(fader->transform(), "Fader", {0, 0}, {1, 1}, pal::sky);
        img->gameObject()->AddComponent<ScreenFader>()->_image = img;
    }
    // Nothing above may read controller.screen, since it is filled only here; refs is moved from
    // and must not be used afterwards.
    controller.screen = std::move(refs);
}

}  // namespace cs
