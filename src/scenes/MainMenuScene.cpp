// The main menu scene: the animated lot behind everything, counters and title, the two layouts of
// the registry's mode cards, the toolbar, the pop-up panels and the loading screen, all wired to GSF_MainMenu.
#include "core/ModeRegistry.h"
#include "core/Settings.h"
#include "engine/Audio.h"
#include "engine/Quality.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "services/AdSafeArea.h"
#include "frontend/AdSafeAreaManager.h"
#include "frontend/EnableComponentsInOrder.h"
#include "frontend/GSF_MainMenu.h"
#include "frontend/MenuBackdrop.h"
#include "frontend/MenuPanels.h"
#include "engine/Widgets.h"
#include "frontend/SafeArea.h"
#include "frontend/ScreenFader.h"
#include "frontend/StoreScreens.h"
#include "scenes/SceneBuilders.h"

namespace cs {
namespace {

using namespace ui;

// Content positions are laid out on the 1770 reference pixels above the banner strip.
constexpr float kContentHeight = 1770.0f;
float cy(float px) {
    return px / kContentHeight;
}

std::function<void()> toggleObject(GameObject* go, bool on) {
    Ref<GameObject> ref = go;
    return [ref, on] {
        if (ref) ref->SetActive(on);
    };
}

// A counter pill: icon on the left, the number beside it.
Text* counter(Transform* parent, const std::string& name, glm::vec2 at,
              void (*drawIcon)(Transform*, glm::vec2, float)) {
    Image* pill = card(parent, name, at, {280, 96}, Color(1, 1, 1, 0.96f), 48, 6);
    drawIcon(pill->transform(), {0.18f, 0.5f}, 64);
    Text* t = label(pill->transform(), "Value", "0", {0.6f, 0.5f}, {180, 80}, 50, palette::ink);
    return t;
}

void drawScoreIcon(Transform* parent, glm::vec2 at, float size) {
    icon(parent, "ScoreIcon", "star", at, {size, size}, palette::accent);
}

// A mode card of `height` reference pixels. The PLAY pill is the mode button: its first child is
// the lock overlay, which covers it while the mode is closed. A tap anywhere on the card plays too.
Button* modeCard(Transform* parent, const ModeEntry& mode, int modeNum, float height, GSF_MainMenu* menu,
                 Text* hintToast) {
    const glm::vec2 size{940, height};
    Image* c = card(parent, mode.cardName, {0.5f, 0.5f}, size, palette::card, 52, 12);
    Transform* t = c->transform();
    Image* tile =
        box(t, "Tile", {0, 0.5f}, {size.y - 50, size.y - 50}, mode.colour, 40, {25 + (size.y - 50) / 2, 0});
    if (mode.drawCard) mode.drawCard(tile->transform());
    // Texts shrink with the card when many modes share the column.
    const float titleSize = std::min(56.0f, height * 0.25f), blurbSize = std::min(34.0f, height * 0.155f);
    const float textX = (size.y + 10) / size.x;
    Text* title = label(t, "Title", mode.title, {textX, 0.62f}, {470, 80}, titleSize, palette::ink, TextAnchor::Left);
    title->gameObject()->GetComponent<RectTransform>()->place({textX, 0.62f}, {470, 80}, {235, 0});
    const bool withAction = !mode.actionCaption.empty() && mode.action;
    Text* blurb = label(t, "Blurb", mode.liveBlurb ? mode.liveBlurb() : mode.blurb, {textX, 0.34f}, {470, 60}, blurbSize,
                        palette::inkSoft, TextAnchor::Left);
    blurb->gameObject()->GetComponent<RectTransform>()->place({textX, withAction ? 0.4f : 0.34f}, {470, 60}, {235, 0});
    if (withAction) {
        ButtonStyle pill;
        pill.face = palette::line;
        pill.shade = palette::cardShade;
        pill.fontSize = std::min(30.0f, height * 0.15f);
        pill.radius = 24;
        pill.drop = 5;
        const auto action = mode.action;
        Button* extra = button(t, "ActionButton", mode.actionCaption, {textX, 0.17f}, {280, std::min(64.0f, height * 0.3f)},
                               pill, [action] { action(); });
        extra->gameObject()->GetComponent<RectTransform>()->place({textX, 0.17f}, {280, std::min(64.0f, height * 0.3f)}, {140, 0});
    }

    // PLAY pill: face and caption on the button itself so the lock overlay (child 0) covers both.
    GameObject* play = GameObject::Create("PlayButton", t);
    play->AddComponent<RectTransform>()->place({1, 0.5f}, {200, std::min(110.0f, height - 40)}, {-130, 0});
    auto* face = play->AddComponent<Image>();
    face->color = palette::go;
    face->cornerRadius = 55;
    face->shadowColor = Color(0.1f, 0.4f, 0.2f, 0.35f);
    face->shadowOffset = {0, -6};
    face->shadowSoftness = 8;
    auto* caption = play->AddComponent<Text>();
    caption->text = "PLAY";
    caption->fontSize = 50;
    caption->color = Color::white();
    auto* btn = play->AddComponent<Button>();
    btn->targetGraphic = face;
    Ref<GSF_MainMenu> ref = menu;
    btn->AddListener([ref, modeNum] {
        if (ref) ref->onMenuPlayClick(modeNum);
    });
    if (mode.unlockAfter > 0) {
        btn->interactable = false;
        Image* lock = fill(play->transform(), "Lock", {0, 0}, {1, 1}, Color::rgb255(0xD5, 0xDC, 0xE4), 55);
        icon(lock->transform(), "LockIcon", "lock", {0.25f, 0.5f}, {56, 56}, palette::inkSoft);
        label(lock->transform(), "Need", "LV " + std::to_string(mode.unlockAfter + 1), {0.64f, 0.5f},
              {120, 60}, 38, palette::inkSoft);
    }
    // The pulse of a freshly opened mode is a transform scale; its rectangle follows it on screen.
    if (mode.pulseWhenOpen) play->AddComponent<ScaleFollower>();

    // The whole card is a big target; a closed mode says how to open it.
    auto* cardBtn = c->gameObject()->AddComponent<Button>();
    c->raycastTarget = true;
    cardBtn->targetGraphic = c;
    cardBtn->pressedColor = Color(0.93f, 0.95f, 0.97f, 1);
    Ref<Button> playRef = btn;
    Ref<Text> hint = hintToast;
    const std::string need = "Beat level " + std::to_string(mode.unlockAfter) + " to open " + mode.title;
    cardBtn->AddListener([ref, playRef, hint, need] {
        if (!playRef) return;
        if (playRef->interactable) {
            playRef->Click();
        } else if (ref && hint) {
            ref->ShowToast(hint.get(), need, palette::ink, 1.6f);
        }
    });
    return btn;
}

// One menu layout: the cards of every mode it shows, stacked from the top by a layout container.
// Two cards get the roomy spacing, three the compact one; more share the same column.
GameObject* modeColumn(Transform* parent, const std::string& name, bool fullMenu, GSF_MainMenu* menu, Text* hint) {
    const bool showExamples = Settings::getBool("showExampleModes", false);
    std::vector<int> shown;
    const auto& modes = ModeRegistry::all();
    for (size_t i = 0; i < modes.size(); ++i) {
        const ModeEntry& m = modes[i];
        if ((m.fullMenuOnly && !fullMenu) || (m.example && !showExamples)) continue;
        shown.push_back(static_cast<int>(i));
    }
    const int n = std::max<int>(1, static_cast<int>(shown.size()));
    const float spacing = n <= 2 ? 30.0f : 20.0f;
    // The column's room: under the closed-mode hint, above the toolbar.
    // More than three modes take the lot behind the menu too, so each card keeps room for its picture.
    const float room = n <= 2 ? 530.0f : n == 3 ? 700.0f : 1000.0f;
    const float centre = n <= 2 ? 650.0f : n == 3 ? 630.0f : 780.0f;
    const float height = std::clamp((room - spacing * static_cast<float>(n - 1)) / static_cast<float>(n), 120.0f,
                                    n <= 2 ? 250.0f : 220.0f);
    const float total = height * static_cast<float>(n) + spacing * static_cast<float>(n - 1);
    RectTransform* column = node(parent, name, {0.5f, cy(centre)}, {0.5f, cy(centre)}, {-470, -total / 2}, {470, total / 2});
    auto* stack = column->gameObject()->AddComponent<StackLayout>();
    stack->padding = 0.0f;
    stack->spacing = spacing;
    for (int i : shown) {
        const ModeEntry& m = modes[static_cast<size_t>(i)];
        Button* play = modeCard(column->transform(), m, i, height, menu, hint);
        menu->modeButtons.push_back({m.id, fullMenu, play});
    }
    // Laid out now, so the very first frame (and a screenshot of it) shows the cards in place.
    stack->LateUpdate();
    return column->gameObject();
}

Image* toolbarButton(Transform* parent, const std::string& name, const std::string& iconName,
                     const std::string& text, float x, Color face, std::function<void()> onClick) {
    RectTransform* slot = node(parent, name, {x, cy(150)}, {x, cy(150)}, {-100, -110}, {100, 110});
    Button* b = iconButton(slot->transform(), "Button", iconName, {0.5f, 0.6f}, 150, face, Color::white(),
                           std::move(onClick));
    label(slot->transform(), "Caption", text, {0.5f, 0.0f}, {220, 56}, 36, Color::white())->outlineColor =
        palette::ink.withAlpha(0.6f);
    slot->transform()->Find("Caption")->gameObject()->GetComponent<Text>()->outlineWidth = 3;
    return b->targetGraphic.get();
}

}  // namespace

void buildMainMenuScene(Scene&) {
    // Process-wide helpers: the first menu creates them, later menus' copies remove themselves.
    {
        GameObject* fader = canvasRoot("FaderCanvas", 100);
        Image* img = fill(fader->transform(), "Fader", {0, 0}, {1, 1}, palette::sky);
        img->gameObject()->AddComponent<ScreenFader>()->_image = img;
        // Above the menu canvas, as the banner it stands in for would be.
        GameObject* ads = canvasRoot("AdSafeAreaManager", 5);
        Image* strip = fill(ads->transform(), "AdSpace", {0, 0}, {1, 5.0f / 64.0f}, palette::asphalt);
        fill(strip->transform(), "Kerb", {0, 0.9f}, {1, 1}, Color::rgb255(0xE6, 0xEA, 0xEE));
        for (int i = 0; i < 12; ++i)
            box(strip->transform(), "Stripe" + std::to_string(i), {0.04f + i * 0.09f, 0.45f}, {60, 18},
                Color(1, 0.76f, 0.18f, 0.85f), 4);
        Image* shade = fill(strip->transform(), "PanelShade", {0, 0}, {1, 1}, palette::dim.withAlpha(0.0f));
        shade->raycastTarget = false;
        strip->gameObject()->AddComponent<DimWhilePanelOpen>()->shade = shade;
        strip->gameObject()->SetActive(false);
        ads->AddComponent<AdSafeAreaManager>()->adSpaceUI = strip->gameObject();
    }

    GameObject* root = canvasRoot("MenuCanvas");
    Transform* canvas = root->transform();
    GameObject* holder = GameObject::Create("GSF_MainMenu", canvas);
    auto* menu = holder->AddComponent<GSF_MainMenu>();
    menu->adType = Settings::getString("adType", "release") == "test" ? AdType::TestAds : AdType::LiveAds;
    menu->privacyLink = Settings::link("privacyPolicyUrl", "privacyPolicyLink", "PRIVACY.md");
    // A full store address, or the older prefix that the package identifier completes.
    if (std::string rate = Settings::getString("rateUrl"); !rate.empty()) {
        menu->rateUsPrefix = rate;
        menu->packageIdentifier = "";
    } else {
        menu->rateUsPrefix = Settings::getString("storePagePrefix");
        menu->packageIdentifier = Settings::getString("packageIdentifier", "com.curbside.game");
    }
    menu->moreGamesLink = Settings::link("moreGamesUrl", "moreGamesLink");

    MenuBackdrop::build(canvas);

    // Everything interactive sits above the banner strip (and inside the notch-free area).
    RectTransform* safe = node(canvas, "SafeArea");
    safe->gameObject()->AddComponent<SafeArea>();
    RectTransform* content = node(safe->transform(), "Content", {0, 5.0f / 64.0f}, {1, 1});
    content->gameObject()->AddComponent<AdSafeArea>()->ConformX = false;
    Transform* c = content->transform();

    // Counters and the exit button.
    iconButton(c, "ExitButton", "close", {0.075f, cy(1690)}, 96, Color(1, 1, 1, 0.96f), palette::stop);
    menu->availableCoins = counter(c, "Coins", {0.31f, cy(1690)}, buildCoinIcon);
    menu->availableCash = counter(c, "Cash", {0.585f, cy(1690)}, buildCashIcon);
    menu->totalScore = counter(c, "Score", {0.86f, cy(1690)}, drawScoreIcon);

    Text* shadow = label(c, "TitleShadow", "Curbside", {0.5f, cy(1520)}, {1000, 200}, 170,
                         palette::skyDeep.withAlpha(0.9f));
    shadow->gameObject()->GetComponent<RectTransform>()->place({0.5f, cy(1520)}, {1000, 200}, {6, -10});
    Text* title = label(c, "Title", "Curbside", {0.5f, cy(1520)}, {1000, 200}, 170, Color::white());
    title->outlineColor = palette::ink.withAlpha(0.35f);
    title->outlineWidth = 4;
    Image* tag = card(c, "Tagline", {0.5f, cy(1400)}, {620, 76}, palette::accent, 38, 6);
    label(tag->transform(), "Text", "Swipe. Park. Smile.", {0.5f, 0.5f}, {600, 70}, 42, palette::ink);

    // A hint line for closed modes, just under the cards.
    Text* hint = toast(c, "Hint", {0.5f, cy(1030)}, {980, 76}, 40);
    menu->fileNotice = toast(c, "FileNotice", {0.5f, cy(1300)}, {960, 72}, 34);

    // Two layouts of the registry's modes; the choice between them is made once per installation.
    menu->DualModeScheme = modeColumn(c, "DualModeScheme", false, menu, hint);
    menu->TripleModeScheme = modeColumn(c, "TripleModeScheme", true, menu, hint);
    menu->DualModeScheme->SetActive(false);
    menu->TripleModeScheme->SetActive(false);
    // The closed-mode hint shows over the cards, whatever the column's height.
    hint->transform()->SetParent(node(c, "HintLayer")->transform(), false);

    // Panels (built before the toolbar so its buttons can open them; drawn above everything).
    GameObject* settings = buildSettingsPanel(canvas, menu);
    GameObject* challanges = buildChallangePanel(canvas, menu);
    GameObject* store = buildStorePanel(canvas, menu);
    GameObject* levels = buildLevelSelectPanel(canvas, menu, 40);
    GameObject* exitDialog = buildExitDialog(canvas, menu);
    menu->ExitDialogue = exitDialog;
    buildLoadingScreen(canvas, menu);
    // Store extras: a free-cash gift beside the tagline, and an early unlock on the locked lot card.
    {
        Button* gift = iconButton(c, "FreeCash", "cash", {0.9f, cy(1545)}, 110, palette::go, Color::white());
        Image* freeTag =
            box(gift->transform()->Find("Face"), "Tag", {0.5f, 0.0f}, {96, 40}, palette::accent, 20);
        label(freeTag->transform(), "Text", "FREE", {0.5f, 0.5f}, {90, 38}, 28, palette::ink);
        gift->gameObject()->AddComponent<ScaleFollower>();
        Tweens::Scale(gift->transform(), glm::vec3(1.08f), 0.6f)->SetLoops(-1, LoopType::Yoyo);
        buildOfferwall(canvas, gift->gameObject(), menu->availableCash.get());
        // A closed mode that can be opened early for cash offers it from its locked card.
        for (const ModeEntry& mode : ModeRegistry::all()) {
            if (mode.earlyUnlockCash <= 0) continue;
            Button* dualPlay = menu->modeButton(mode.id, false);
            Button* anyPlay = dualPlay ? dualPlay : menu->modeButton(mode.id, true);
            if (!anyPlay) continue;
            Ref<GameObject> panelRef = buildPurchasePanel(canvas, menu, mode, anyPlay);
            for (const GSF_MainMenu::ModeButton& b : menu->modeButtons) {
                if (b.modeId != mode.id || !b.play) continue;
                Ref<Button> playRef = b.play;
                b.play->transform()->parent()->gameObject()->GetComponent<Button>()->AddListener([panelRef, playRef] {
                    if (panelRef && playRef && !playRef->interactable) panelRef->SetActive(true);
                });
            }
        }
    }

    c->Find("ExitButton")->gameObject()->GetComponent<Button>()->AddListener(toggleObject(exitDialog, true));

    RectTransform* toolbar = node(c, "Toolbar");
    Ref<GSF_MainMenu> ref = menu;
    toolbarButton(toolbar->transform(), "Store", "cash", "Store", 0.22f, palette::go, [ref, store] {
        store->SetActive(true);
        if (ref) ref->OpenStorePanel(0);
    });
    toolbarButton(toolbar->transform(), "Challenges", "trophy", "Challenges", 0.5f, palette::violet,
                  toggleObject(challanges, true));
    toolbarButton(toolbar->transform(), "Settings", "gear", "Settings", 0.78f, palette::skyDeep,
                  toggleObject(settings, true));
    // Test builds only: a level picker beside the tagline.
    Button* levelsButton = button(c, "Levels", "LEVELS", {0.1f, cy(1400)}, {170, 76},
                                  ButtonStyle{palette::accent, palette::accentDark, palette::ink, 40, 34, 6},
                                  toggleObject(levels, true));
    menu->levelsBtn = levelsButton->gameObject();
    menu->levelsBtn->SetActive(false);
    for (const char* n : {"Store", "Challenges", "Settings"})
        toolbar->transform()->Find(n)->gameObject()->SetActive(false);

    // Settings start from what is in force; the controller then applies what was stored.
    const int q = QualitySettings::GetQualityLevel();
    for (int k = 0; k < 3; ++k) setToggleSilently(menu->qualityButtons[k].get(), k == q);
    menu->sfxSlider->setValueWithoutNotify(AudioListener::volume);

    // The toolbar pops in one button after another once the scene starts.
    GameObject* cascade = GameObject::Create("ToolbarCascade", canvas);
    auto* order = cascade->AddComponent<EnableComponentsInOrder>();
    order->delayValue = 0.12f;
    for (const char* n : {"Store", "Challenges", "Settings"})
        order->componentsToEnableWithDelay.push_back(toolbar->transform()->Find(n)->gameObject());

    // For store pictures and QA: a panel named in the settings opens with the menu.
    const std::string startPanel = Settings::getString("menuStartPanel");
    if (!startPanel.empty())
        if (Transform* p = canvas->Find(startPanel)) {
            p->gameObject()->SetActive(true);
            if (startPanel == "StorePanel") menu->OpenStorePanel(Settings::getInt("menuStartTab", 0));
        }
}

}  // namespace cs
