// The main menu scene: the animated lot behind everything, counters and title, the two mode
// layouts, the toolbar, the pop-up panels and the loading screen, all wired to GSF_MainMenu.
#include "core/Settings.h"
#include "engine/Audio.h"
#include "engine/Quality.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "frontend/AdSafeArea.h"
#include "frontend/AdSafeAreaManager.h"
#include "frontend/EnableComponentsInOrder.h"
#include "frontend/GSF_MainMenu.h"
#include "frontend/MenuBackdrop.h"
#include "frontend/MenuPanels.h"
#include "frontend/MenuWidgets.h"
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

struct ModeCardInfo {
    const char* name;
    const char* title;
    const char* blurb;
    Color tile;
    int mode;
    int unlockAfter;  // parking-jam level that opens it; 0 = always open
};

// A mode card. The PLAY pill is the mode button: its first child is the lock overlay, which covers
// it while the mode is closed. A tap anywhere on the card plays too.
Button* modeCard(Transform* parent, const ModeCardInfo& info, float y, glm::vec2 size, GSF_MainMenu* menu,
                 Text* hintToast) {
    Image* c = card(parent, info.name, {0.5f, cy(y)}, size, palette::card, 52, 12);
    Transform* t = c->transform();
    Image* tile =
        box(t, "Tile", {0, 0.5f}, {size.y - 50, size.y - 50}, info.tile, 40, {25 + (size.y - 50) / 2, 0});
    if (info.mode == 0) {
        buildCar(tile->transform(), "CarA", {0.36f, 0.5f}, false, palette::stop, 0.95f);
        buildCar(tile->transform(), "CarB", {0.7f, 0.3f}, true, Color::rgb255(0x4D, 0x9D, 0xF5), 0.7f);
    } else if (info.mode == 1) {
        label(tile->transform(), "P", "P", {0.5f, 0.56f}, {140, 140}, 120, Color::white());
        box(tile->transform(), "Line", {0.5f, 0.18f}, {110, 10}, Color::white(), 5);
    } else {
        for (int i = 0; i < 6; ++i) {
            const glm::vec2 at{0.25f + 0.25f * (i % 3), i < 3 ? 0.68f : 0.32f};
            box(tile->transform(), "Node" + std::to_string(i), at, {34, 34}, Color(1, 1, 1, 0.9f), 17);
        }
        box(tile->transform(), "Link", {0.5f, 0.68f}, {100, 8}, Color(1, 1, 1, 0.7f), 4);
        box(tile->transform(), "Link2", {0.5f, 0.5f}, {8, 60}, Color(1, 1, 1, 0.7f), 4);
    }
    const float textX = (size.y + 10) / size.x;
    Text* title =
        label(t, "Title", info.title, {textX, 0.62f}, {470, 80}, 56, palette::ink, TextAnchor::Left);
    title->gameObject()->GetComponent<RectTransform>()->place({textX, 0.62f}, {470, 80}, {235, 0});
    Text* blurb =
        label(t, "Blurb", info.blurb, {textX, 0.34f}, {470, 60}, 34, palette::inkSoft, TextAnchor::Left);
    blurb->gameObject()->GetComponent<RectTransform>()->place({textX, 0.34f}, {470, 60}, {235, 0});

    // PLAY pill: face and caption on the button itself so the lock overlay (child 0) covers both.
    GameObject* play = GameObject::Create("PlayButton", t);
    play->AddComponent<RectTransform>()->place({1, 0.5f}, {200, 110}, {-130, 0});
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
    const int mode = info.mode;
    btn->AddListener([ref, mode] {
        if (ref) ref->onMenuPlayClick(mode);
    });
    if (info.unlockAfter > 0) {
        btn->interactable = false;
        Image* lock = fill(play->transform(), "Lock", {0, 0}, {1, 1}, Color::rgb255(0xD5, 0xDC, 0xE4), 55);
        icon(lock->transform(), "LockIcon", "lock", {0.25f, 0.5f}, {56, 56}, palette::inkSoft);
        label(lock->transform(), "Need", "LV " + std::to_string(info.unlockAfter + 1), {0.64f, 0.5f},
              {120, 60}, 38, palette::inkSoft);
    }

    // The whole card is a big target; a closed mode says how to open it.
    auto* cardBtn = c->gameObject()->AddComponent<Button>();
    c->raycastTarget = true;
    cardBtn->targetGraphic = c;
    cardBtn->pressedColor = Color(0.93f, 0.95f, 0.97f, 1);
    Ref<Button> playRef = btn;
    Ref<Text> hint = hintToast;
    const std::string need = "Beat level " + std::to_string(info.unlockAfter) + " to open " + info.title;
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

    // Two layouts; the choice between them is made once per installation.
    const ModeCardInfo jam{"ParkingJamCard", "PARKING JAM", "Swipe every car out", palette::accent, 0, 0};
    const ModeCardInfo lot{"LotCard", "LOT MANAGER", "Run a busy car park", palette::go, 1, 30};
    const ModeCardInfo hexa{"HexaCard", "HEXA PARKING", "Slide cars to their spots", palette::violet, 2, 50};
    RectTransform* dual = node(c, "DualModeScheme");
    modeCard(dual->transform(), jam, 790, {940, 250}, menu, hint);
    menu->lotMngmntModeBtn = modeCard(dual->transform(), lot, 510, {940, 250}, menu, hint);
    RectTransform* triple = node(c, "TripleModeScheme");
    modeCard(triple->transform(), jam, 870, {940, 220}, menu, hint);
    menu->lotMngmntModeBtnTriple = modeCard(triple->transform(), lot, 630, {940, 220}, menu, hint);
    menu->hexaParkingModeBtn = modeCard(triple->transform(), hexa, 390, {940, 220}, menu, hint);
    // The hexa button's pulse is a transform scale; its rectangle follows it on screen.
    menu->hexaParkingModeBtn->gameObject()->AddComponent<ScaleFollower>();
    menu->DualModeScheme = dual->gameObject();
    menu->TripleModeScheme = triple->gameObject();
    dual->gameObject()->SetActive(false);
    triple->gameObject()->SetActive(false);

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
        GameObject* unlockPanel = buildPurchasePanel(canvas, menu);
        Ref<GameObject> panelRef = unlockPanel;
        for (Button* lotPlay : {menu->lotMngmntModeBtn.get(), menu->lotMngmntModeBtnTriple.get()}) {
            Ref<Button> playRef = lotPlay;
            lotPlay->transform()->parent()->gameObject()->GetComponent<Button>()->AddListener(
                [panelRef, playRef] {
                    if (panelRef && playRef && !playRef->interactable) panelRef->SetActive(true);
                });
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
