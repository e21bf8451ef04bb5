/*
 * Builds the main menu's pop-up panels, its loading screen and the small coin and cash drawings.
 * buildModal makes the frame the panels share, and the builders after it fill its card and wire
 * the buttons. The controller must exist first, because builders write widget pointers into it and
 * bind its methods to presses. Panels and loading screen come back inactive, so opening one means
 * activating the returned root. Positions inside a card are fractions of its size with y counted
 * from the bottom, while sizes and offsets are in reference units.
 */
#include "frontend/MenuPanels.h"

#include "engine/Scene.h"
#include "frontend/ChallengeGrid.h"
#include "frontend/GSF_MainMenu.h"
#include "frontend/LevelInformation.h"
#include "frontend/MenuBackdrop.h"
#include "engine/Widgets.h"
#include "frontend/ScreenKit.h"
#include "frontend/TogglesCheck.h"

namespace cs {
namespace {

using namespace ui;

// The closure keeps a Ref, not the raw pointer, and tests it on each call, since a press can come
// long after the panel was built.
std::function<void()> hide(GameObject* go) {
    Ref<GameObject> ref = go;
    return [ref] {
        if (ref) ref->SetActive(false);
    };
}

// Counterpart of hide, with the same test at call time. The reset link uses it to open its dialog.
std::function<void()> show(GameObject* go) {
    Ref<GameObject> ref = go;
    return [ref] {
        if (ref) ref->SetActive(true);
    };
}

// A button that cannot be pressed yet looks faded, not just tinted.
class FadeWhenLocked : public Component {
  public:
    // Polls the button each frame, so code that changes interactable need not tell anyone. The
    // group's alpha fades the label along with the face. Both components must sit on this object,
    // or nothing happens.
    void LateUpdate() override {
        auto* b = GetComponent<Button>();
        auto* g = GetComponent<CanvasGroup>();
        if (b && g) g->alpha = b->interactable ? 1.0f : 0.45f;
    }
};

// The shade is the face mixed 30% towards ink, so callers choose one colour and get a matching
// edge. A face channel of 1.0 over an ink channel of 0.2 gives 0.76.
ButtonStyle styled(Color face, Color textColor, float fontSize = 50.0f) {
    ButtonStyle s;
    s.face = face;
    s.shade = lerp(face, palette::ink, 0.3f);
    s.textColor = textColor;
    s.fontSize = fontSize;
    return s;
}

// SAVE and STAY wear kGo, RESET and EXIT kStop, and CANCEL kPlain. kLink drops to size 36 so its
// captions suit the 250-wide link buttons.
const ButtonStyle kGo = styled(palette::go, Color::white());
const ButtonStyle kStop = styled(palette::stop, Color::white());
const ButtonStyle kPlain = styled(Color::rgb255(0xE3, 0xEA, 0xF1), palette::ink);
const ButtonStyle kLink = styled(Color::rgb255(0xE6, 0xF4, 0xFD), palette::skyDeep, 36.0f);

// The second placement shifts the 600-wide box right by 300, half its width, which puts its left
// edge on the 10% anchor. On the 920-wide settings card that edge is 92 units in. A change of
// width needs the same change of offset.
Text* sectionLabel(Transform* card, const std::string& name, const std::string& text, float y) {
    Text* t = label(card, name, text, {0.1f, y}, {600, 70}, 44, palette::inkSoft, TextAnchor::Left);
    // Left-aligned labels start at the card's inner margin rather than centring on it.
    t->gameObject()->GetComponent<RectTransform>()->place({0.1f, y}, {600, 70}, {300, 0});
    return t;
}

}  // namespace

// Layers go from back to front, and each radius is half the shorter side, which turns squares into
// discs and the slot into a pill. At size 100 the rim is 100 across, the face 78 and the slot 14
// by 40.
void buildCoinIcon(Transform* parent, glm::vec2 at, float size) {
    RectTransform* rt = node(parent, "CoinIcon", at, at, {-size / 2, -size / 2}, {size / 2, size / 2});
    Transform* t = rt->transform();
    box(t, "Rim", {0.5f, 0.5f}, {size, size}, palette::accentDark, size / 2);
    box(t, "Face", {0.5f, 0.5f}, {size * 0.78f, size * 0.78f}, palette::accent, size * 0.39f);
    box(t, "Shine", {0.38f, 0.62f}, {size * 0.22f, size * 0.22f}, Color(1, 1, 1, 0.55f), size * 0.11f);
    box(t, "Slot", {0.5f, 0.5f}, {size * 0.14f, size * 0.4f}, palette::accentDark, size * 0.07f);
}

// The note is 0.64 as tall as it is wide. At size 100 it measures 100 by 64, and the inner panel
// loses 14 each way to become 86 by 50, leaving an even border of 7.
void buildCashIcon(Transform* parent, glm::vec2 at, float size) {
    const glm::vec2 sz{size, size * 0.64f};
    RectTransform* rt = node(parent, "CashIcon", at, at, -sz / 2.0f, sz / 2.0f);
    Transform* t = rt->transform();
    box(t, "Note", {0.5f, 0.5f}, sz, palette::goDark, size * 0.12f);
    box(t, "Inner", {0.5f, 0.5f}, sz - glm::vec2(size * 0.14f), palette::go, size * 0.08f);
    box(t, "Seal", {0.5f, 0.5f}, {size * 0.3f, size * 0.3f}, palette::goDark, size * 0.15f);
    box(t, "SealCore", {0.5f, 0.5f}, {size * 0.14f, size * 0.14f}, Color::rgb255(0xB8, 0xF0, 0xC8),
        size * 0.07f);
}

// Returns two handles: root is what gets shown and hidden, card is where content goes. The card
// centre is anchored at the middle of the screen, whatever the screen's size.
Modal buildModal(Transform* canvas, const std::string& name, glm::vec2 cardSize, const std::string& title) {
    Image* dimmer = fill(canvas, name, {0, 0}, {1, 1}, palette::dim);
    dimmer->raycastTarget = true;
    dimmer->blockTouches = true;  // nothing behind a panel takes touches
    GameObject* root = dimmer->gameObject();
    Image* c = card(root->transform(), "Card", {0.5f, 0.5f}, cardSize, palette::card, 56, 14);
    c->raycastTarget = true;
    Transform* ct = c->transform();
    // A rounded header band; its square lower half hides the bottom rounding.
    Image* header = fill(ct, "Header", {0, 1}, {1, 1}, palette::skyDeep, 56);
    // Both anchors lie on the card's top edge, so this offset alone gives the band its height of
    // 150.
    header->gameObject()->GetComponent<RectTransform>()->offsetMin = {0, -150};
    // Covers the band from 90 to 150 below the top. Those 60 units must stay at least as tall as
    // the 56 corner radius, or the rounded lower corners would show.
    Image* base = fill(ct, "HeaderBase", {0, 1}, {1, 1}, palette::skyDeep);
    base->gameObject()->GetComponent<RectTransform>()->offsetMin = {0, -150};
    base->gameObject()->GetComponent<RectTransform>()->offsetMax = {0, -90};
    Text* heading = label(ct, "Title", title, {0.5f, 1}, {cardSize.x - 200, 110}, 64, Color::white());
    // The offset of -75 is half the 150 band, which centres the title in it.
    heading->gameObject()->GetComponent<RectTransform>()->place({0.5f, 1}, {cardSize.x - 200, 110}, {0, -75});
    // buildSettingsPanel finds this button by the names "Card" and "Close" to add its cancel step,
    // so renaming either one breaks that lookup.
    Button* close = iconButton(ct, "Close", "close", {1, 1}, 96, palette::stop, Color::white(), hide(root));
    close->gameObject()->GetComponent<RectTransform>()->place({1, 1}, {96, 96}, {-20, -20});
    // Escape goes through the cross itself, so listeners added to the cross later, such as the
    // settings cancel, apply to both ways out.
    root->AddComponent<EscapeAction>()->presses = close;
    root->SetActive(false);
    return {root, ct};
}

namespace {
// The settings panel remembers what it found each time it opens, for CANCEL.
class SettingsOpened : public Component {
  public:
    Ref<GSF_MainMenu> menu;
    // The menu field is filled in only after AddComponent returns, hence the test.
    void OnEnable() override {
        if (menu) menu->rememberSettings();
    }
};
}  // namespace

// Makes two modals on the canvas, the settings panel and the reset dialog, but returns only the
// first. The dialog is opened by the link near the bottom of the settings card.
GameObject* buildSettingsPanel(Transform* canvas, GSF_MainMenu* menu) {
    Modal m = buildModal(canvas, "SettingsPanel", {920, 1300}, "SETTINGS");
    Transform* c = m.card;
    // Closing with the cross is a cancel: what the panel changed goes back.
    m.root->transform()->Find("Card")->Find("Close")->gameObject()->GetComponent<Button>()->AddListener(
        kit::call(menu, [](GSF_MainMenu& mm) { mm.cancelSettings(); }));
    m.root->AddComponent<SettingsOpened>()->menu = menu;

    sectionLabel(c, "GraphicsLabel", "Graphics", 0.84f);
    RectTransform* chips = node(c, "Quality", {0, 0.745f}, {1, 0.805f});
    auto* group = chips->gameObject()->AddComponent<ToggleGroup>();
    const char* names[] = {"LOW", "MEDIUM", "HIGH"};
    // Chip k goes into qualityButtons[k], so LOW is 0, MEDIUM 1 and HIGH 2; reordering the names
    // changes what an index means. The chips sit at 0.2, 0.5 and 0.8 of the width.
    for (int k = 0; k < 3; ++k) {
        Toggle* t = chip(chips->transform(), std::string("Quality") + names[k], names[k],
                         {0.2f + 0.3f * k, 0.5f}, {250, 100}, false);
        group->registerToggle(t);
        menu->qualityButtons[k] = t;
    }

    sectionLabel(c, "VibrationLabel", "Vibration", 0.675f);
    menu->vibration = toggle(c, "Vibration", {0.8f, 0.675f}, {150, 80}, true);

    // Applies the moment it is switched, like vibration: it is not a setting to SAVE or CANCEL.
    sectionLabel(c, "TrackingLabel", "Tracking & ads", 0.605f);
    Text* trackingHint = label(c, "TrackingHint", "Send play data, personalised ads", {0.1f, 0.565f},
                               {600, 50}, 30, palette::inkSoft, TextAnchor::Left);
    trackingHint->gameObject()->GetComponent<RectTransform>()->place({0.1f, 0.565f}, {600, 50}, {300, 0});
    // Placed at 0.59, between the label at 0.605 and its hint at 0.565, so the switch reads as
    // belonging to both lines.
    menu->tracking = toggle(c, "Tracking", {0.8f, 0.59f}, {150, 80}, true);

    sectionLabel(c, "VolumeLabel", "Volume", 0.505f);
    menu->sfxSlider = slider(c, "Volume", {0.5f, 0.445f}, {740, 70}, 1.0f);

    button(c, "RateUs", "Rate us", {0.2f, 0.34f}, {250, 96}, kLink,
           kit::call(menu, [](GSF_MainMenu& mm) { mm.ShowRateUs(); }));
    button(c, "MoreGames", "More games", {0.5f, 0.34f}, {250, 96}, kLink,
           kit::call(menu, [](GSF_MainMenu& mm) { mm.MoreFunBtn(); }));
    button(c, "Privacy", "Privacy", {0.8f, 0.34f}, {250, 96}, kLink,
           kit::call(menu, [](GSF_MainMenu& mm) { mm.privacyBtn(); }));
    menu->linkToast = toast(c, "LinkToast", {0.5f, 0.275f}, {840, 64}, 34);

    // Starting over needs three ticks, so it never happens by accident.
    Modal reset = buildModal(canvas, "ResetDialog", {860, 860}, "START OVER?");
    label(reset.card, "Body", "Tick all three to wipe your progress.", {0.5f, 0.76f}, {760, 80}, 38,
          palette::inkSoft);
    Button* wipe = button(reset.card, "Reset", "RESET", {0.5f, 0.12f}, {420, 120}, kStop);
    // FadeWhenLocked works through this group, so the button needs both components.
    wipe->gameObject()->AddComponent<CanvasGroup>();
    wipe->gameObject()->AddComponent<FadeWhenLocked>();
    auto* check = wipe->gameObject()->AddComponent<TogglesCheck>();
    check->button = wipe;
    const char* ticks[] = {"My coins and cash go", "Levels start at 1 again", "Modes lock again"};
    // Rows step down by 0.14, to 0.6, 0.46 and 0.32. Every switch starts off and reports both
    // ticking and unticking to the one TogglesCheck on the button.
    for (int i = 0; i < 3; ++i) {
        const float y = 0.6f - 0.14f * i;
        label(reset.card, "Tick" + std::to_string(i) + "Label", ticks[i], {0.42f, y}, {560, 70}, 38,
              palette::ink, TextAnchor::Left);
        Toggle* t = toggle(reset.card, "Tick" + std::to_string(i), {0.84f, y}, {130, 72}, false);
        Ref<TogglesCheck> ref = check;
        t->AddListener([ref](bool on) {
            if (ref) ref->OnSwitch(on);
        });
    }
    // The data is reset before the scene loads, so the menu that comes up is built on the wiped
    // progress.
    wipe->AddListener(kit::call(menu, [](GSF_MainMenu& mm) {
        mm.ResetSaveData();
        SceneManager::LoadScene("MainMenu");
    }));
    Button* resetLink = button(c, "ResetProgress", "Reset progress", {0.5f, 0.22f}, {420, 80},
                               styled(palette::card, palette::stop, 38), show(reset.root));
    // Clearing both the face and the target graphic leaves just the words, so this reads as a link
    // and not as one more button.
    resetLink->transform()->Find("Face")->gameObject()->GetComponent<Image>()->color = Color::clear();
    resetLink->targetGraphic->color = Color::clear();

    // CANCEL and SAVE each carry two listeners: the controller's method, registered first, then
    // the one that hides the panel.
    button(c, "Cancel", "CANCEL", {0.28f, 0.09f}, {360, 124}, kPlain,
           kit::call(menu, [](GSF_MainMenu& mm) { mm.cancelSettings(); }))
        ->AddListener(hide(m.root));
    button(c, "Save", "SAVE", {0.72f, 0.09f}, {360, 124}, kGo,
           kit::call(menu, [](GSF_MainMenu& mm) { mm.saveSettings(); }))
        ->AddListener(hide(m.root));
    return m.root;
}

GameObject* buildChallangePanel(Transform* canvas, GSF_MainMenu* menu) {
    Modal m = buildModal(canvas, "ChallangePanel", {960, 1560}, "CHALLENGES");
    Transform* c = m.card;
    label(c, "Hint", "Spend coins on hand-built puzzles", {0.5f, 0.87f}, {860, 70}, 38, palette::inkSoft);
    // Emptied first, so building the panel again does not leave entries that point at the old
    // tiles.
    menu->challangeLevelsArr.clear();
    Ref<GSF_MainMenu> ref = menu;
    // Tiles are stored in the order the grid returns them, and a tile's number goes straight to
    // PlayChallangeLevel. The limits 0.83 and 0.09 keep the grid between the hint at 0.87 and the
    // toast at 0.05.
    for (const ChallengeTile& t : buildChallengeGrid(c, 0.83f, 0.09f, [ref](int n) {
             if (ref) ref->PlayChallangeLevel(n);
         }))
        menu->challangeLevelsArr.push_back({t.button, t.lock, t.price, t.cleared, t.clearedPrice});
    menu->challangeModeToast = toast(c, "Toast", {0.5f, 0.05f}, {880, 70}, 38);
    return m.root;
}

GameObject* buildExitDialog(Transform* canvas, GSF_MainMenu* menu) {
    Modal m = buildModal(canvas, "ExitDialogue", {860, 620}, "LEAVE THE LOT?");
    label(m.card, "Body", "Your progress is saved.", {0.5f, 0.56f}, {760, 80}, 44, palette::inkSoft);
    // STAY only hides the dialog; leaving is the controller's job, through Exit.
    button(m.card, "Stay", "STAY", {0.28f, 0.18f}, {330, 124}, kGo, hide(m.root));
    button(m.card, "Quit", "EXIT", {0.72f, 0.18f}, {330, 124}, kStop,
           kit::call(menu, [](GSF_MainMenu& mm) { mm.Exit(); }));
    return m.root;
}

GameObject* buildLevelSelectPanel(Transform* canvas, GSF_MainMenu* menu, int entries) {
    Modal m = buildModal(canvas, "LevelSelect", {960, 1560}, "LEVELS");
    RectTransform* grid = node(m.card, "Content", {0.04f, 0.05f}, {0.96f, 0.86f});
    for (int i = 0; i < entries; ++i) {
        // Five to a row, filled left to right and then downwards. Entry 7 is column 2 of row 1, at
        // x 0.5 and y 0.825, and is named "Level8". Eight rows, or 40 entries, end at y 0.075; a
        // ninth would fall below the grid.
        const glm::vec2 at{0.1f + 0.2f * (i % 5), 0.95f - 0.125f * (i / 5)};
        Button* b = button(grid->transform(), "Level" + std::to_string(i + 1), "?", at, {150, 130},
                           styled(palette::accent, palette::ink, 52));
        b->gameObject()->AddComponent<LevelInformation>();
    }
    // Buttons get a "?" and no listener here; the controller receives their container instead.
    menu->contentContainer = grid->gameObject();
    return m.root;
}

GameObject* buildLoadingScreen(Transform* canvas, GSF_MainMenu* menu) {
    Image* bg = fill(canvas, "LoadingScreen", {0, 0}, {1, 1}, palette::sky);
    bg->raycastTarget = true;
    bg->blockTouches = true;
    Transform* t = bg->transform();
    fill(t, "Road", {0, 0}, {1, 0.3f}, palette::asphalt);
    for (int i = 0; i < 6; ++i)
        box(t, "Dash" + std::to_string(i), {0.08f + 0.17f * i, 0.15f}, {100, 14}, Color(1, 1, 1, 0.8f), 7);
    label(t, "Title", "Curbside", {0.5f, 0.62f}, {1000, 200}, 140, Color::white());
    label(t, "Status", "Finding a spot...", {0.5f, 0.52f}, {900, 80}, 48, palette::ink);
    box(t, "BarBack", {0.5f, 0.44f}, {760, 52}, Color(1, 1, 1, 0.65f), 26);
    // Same place and size as the bar's back, so a fillAmount of 1 covers it exactly. Progress
    // changes the fillAmount and never the width.
    Image* bar = box(t, "Fill", {0.5f, 0.44f}, {760, 52}, palette::accent, 26);
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0;
    menu->loadingscreen = bg->gameObject();
    menu->fillbar = bar;
    bg->gameObject()->SetActive(false);
    return bg->gameObject();
}

}  // namespace cs
