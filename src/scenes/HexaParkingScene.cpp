// The "HPGamePlay" scene: camera and light over a grass field, one inactive level root per hexa
// level (filled only when played), the controller with its sounds, and the screens of the mode:
// HUD, tutorial hint, completion panel with stars, pause, level select and the loading screen.
// With --autoplay --mode hexa the controller also carries the autoplayer.
#include "scenes/HexaParkingScene.h"

#include <exception>
#include <string>

#include "engine/Audio.h"
#include "engine/KeepScreenAwake.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Render.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "frontend/ScreenKit.h"
#include "services/AdSafeArea.h"
#include "engine/Widgets.h"
#include "hexa/HexaAutoplayer.h"
#include "hexa/HexaParkingLevel.h"
#include "hexa/HexaParkingManager.h"
#include "hexa/LevelsLocking.h"
#include "frontend/DelayedCounter.h"
#include "parkingjam/Tutorial.h"
#include "core/AppOptions.h"

namespace cs {

namespace {
namespace pal = ui::palette;
using kit::call;
using kit::coinChip;
using kit::escapePresses;
using kit::modal;
using kit::style;

// The flag separates "not read yet" from "read, but empty", so a pack that gave no levels still
// counts as loaded.
struct Content {
    bool loaded = false;
    std::vector<hexa::LevelRecord> levels;
};

// The static is created on the first call, and the loader, the override and the reset work on this
// same object.
Content& contentStore() {
    static Content c;
    return c;
}

// Read once per process; a broken file leaves the mode with no levels and a clear log line.
const std::vector<hexa::LevelRecord>& levels() {
    Content& c = contentStore();
    if (c.loaded) return c.levels;
    // Set before the read, so a file that throws is not tried and logged again at the next scene
    // build.
    c.loaded = true;
    try {
        c.levels = hexa::loadLevelPack(Resources::path("hexa/levels.json"));
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Hexa levels: ") + e.what());
        c.levels.clear();
    }
    // Structural problems are reported but the level stays in the list, so level numbers and
    // button positions do not shift. Records given through setHexaContent skip this check, because
    // they arrive already marked as loaded.
    for (const hexa::LevelRecord& rec : c.levels)
        for (const std::string& p : hexa::structuralProblems(rec))
            Debug::LogError("Hexa level " + std::to_string(rec.level) + ": " + p);
    return c.levels;
}

// An empty clip name leaves the source without a clip; the background source is created that way
// and still gets its loop flag and volume.
AudioSource* audioSource(Transform* parent, const std::string& name, const std::string& clip, bool loop,
                         float volume) {
    GameObject* g = GameObject::Create(name, parent);
    auto* a = g->AddComponent<AudioSource>();
    a->clip = clip.empty() ? nullptr : AudioClips::get(clip);
    a->loop = loop;
    a->volume = volume;
    return a;
}

const ui::ButtonStyle kGo = style(pal::go, pal::goDark);
const ui::ButtonStyle kAccent = style(pal::accent, pal::accentDark, pal::ink, 46.0f);
const ui::ButtonStyle kPlain = style(Color::rgb255(0xEE, 0xF2, 0xF6), pal::cardShade, pal::ink, 46.0f);
const ui::ButtonStyle kViolet = style(pal::violet, Color::rgb255(0x6A, 0x4C, 0xC8), Color::white(), 46.0f);

// Lays out the play screen and stores in sc the texts and objects the controller changes later.
// Buttons are bound straight to manager methods, so those that need no later change are not kept.
void buildHud(Transform* canvas, HexaParkingManager& m, HexaScreens& sc) {
    GameObject* hud = ui::node(canvas, "HUD")->gameObject();
    hud->AddComponent<AdSafeArea>()->ConformX = false;
    Transform* h = hud->transform();
    ui::iconButton(h, "PauseButton", "pause", {0.1f, 0.955f}, 128, Color::white(), pal::ink,
                   call(m, &HexaParkingManager::PauseLevel));
    Image* levelCard = ui::card(h, "LevelCard", {0.5f, 0.955f}, {500, 118}, Color::white(), 59, 8);
    sc.levelNumText =
        ui::label(levelCard->transform(), "LevelText", "LEVEL 1", {0.5f, 0.5f}, {460, 100}, 58, pal::ink);
    Image* taps =
        ui::card(h, "TapsCard", {0.87f, 0.955f}, {200, 118}, Color::rgb255(0xEF, 0xEA, 0xFF), 40, 8);
    ui::label(taps->transform(), "Caption", "TAPS", {0.5f, 0.76f}, {180, 40}, 32, pal::violet);
    sc.tapsCounter = ui::label(taps->transform(), "Count", "0", {0.5f, 0.36f}, {180, 70}, 60, pal::ink);
    // Under the count, the taps that still win three stars, said in words.
    Image* target = ui::card(h, "TargetChip", {0.8f, 0.896f}, {350, 58}, Color(1, 1, 1, 0.92f), 29, 4);
    // Star centres fall at 0.09, 0.17 and 0.25 of the 350-wide chip, so the last star ends near
    // 103 units. The text box is 215 wide around 0.655 and starts near 122, clear of the stars.
    for (int i = 0; i < 3; ++i)
        ui::icon(target->transform(), "Star" + std::to_string(i + 1), "star",
                 {0.09f + 0.08f * static_cast<float>(i), 0.5f}, {30, 30}, pal::accentDark);
    sc.targetText = ui::label(target->transform(), "Target", "", {0.655f, 0.5f}, {215, 50}, 32, pal::ink);
    // The whole chip is handed over as well as its text, so card, stars and words can be hidden
    // together.
    sc.targetChip = target->gameObject();

    ui::button(h, "RestartButton", "RETRY", {0.14f, 0.06f}, {240, 124}, kPlain,
               call(m, &HexaParkingManager::RestartLevel));
    ui::button(h, "LevelsButton", "LEVELS", {0.5f, 0.06f}, {380, 124}, kViolet,
               call(m, &HexaParkingManager::OpenLevelSelect));
    Button* skip = ui::button(h, "SkipLevelButton", "SKIP", {0.86f, 0.06f}, {230, 124}, kAccent,
                              call(m, &HexaParkingManager::SkipLevel));
    ui::icon(skip->transform(), "Video", "play", {0.16f, 0.5f}, {54, 54}, pal::ink);
    sc.skipLvlBtn = skip->gameObject();

    Image* hint = ui::card(h, "TutorialHint", {0.5f, 0.836f}, {940, 150}, Color::white(), 40, 8);
    ui::label(hint->transform(), "Text",
              "Tap a car: it drives to the free spot it faces.\nPark every car on its own colour!",
              {0.5f, 0.5f}, {880, 130}, 40, pal::ink);
    // Built hidden and handed over as the tutorial banner; showing it is left to the code that
    // receives the screens.
    hint->gameObject()->SetActive(false);
    sc.tutorialBanner = hint->gameObject();

    Text* solved =
        ui::label(h, "SolvedBanner", "ALL PARKED!", {0.5f, 0.86f}, {1000, 170}, 120, Color::white());
    solved->outlineColor = pal::violet;
    solved->outlineWidth = 8;
    solved->gameObject()->AddComponent<ui::ScaleFollower>();
    solved->gameObject()->SetActive(false);
    sc.solvedBanner = solved->gameObject();
}

// Builds one result card with two sets of buttons in the same lower area, one for an ordinary win
// and one for the end of the pack. Both sets start switched off, and they overlap, so just one may
// be shown at a time.
void buildCompletePanel(Transform* canvas, HexaParkingManager& m, HexaScreens& sc) {
    GameObject* complete = modal(canvas, "CompletePanel", Color::rgb255(0x6C, 0x52, 0xD8).withAlpha(0.93f));
    Transform* p = complete->transform();
    sc.totalCoins = coinChip(p, "TotalCoins", {0.78f, 0.955f});
    sc.totalCoins->gameObject()->AddComponent<DelayedCounter>();
    Image* c = ui::card(p, "Card", {0.5f, 0.53f}, {900, 1120});
    Transform* ct = c->transform();
    sc.completePanelLabel =
        ui::label(ct, "Title", "LEVEL COMPLETED", {0.5f, 0.91f}, {840, 110}, 74, pal::violet);
    // The middle star is higher and larger: the anchors are {0.3, 0.73}, {0.5, 0.76} and {0.7,
    // 0.73}, with sizes 160, 190 and 160. They are stored from left to right, so index 0 is the
    // first star.
    for (int i = 0; i < 3; ++i) {
        const float x = 0.3f + 0.2f * static_cast<float>(i);
        const float y = i == 1 ? 0.76f : 0.73f;
        const float size = i == 1 ? 190.0f : 160.0f;
        Image* star = ui::icon(ct, "Star" + std::to_string(i + 1), "star", {x, y}, {size, size}, pal::accent);
        star->gameObject()->AddComponent<ui::ScaleFollower>();
        sc.stars.emplace_back(star->gameObject());
    }
    sc.movesText = ui::label(ct, "MovesText", "", {0.5f, 0.6f}, {820, 80}, 50, pal::ink);
    sc.bestText = ui::label(ct, "BestText", "", {0.5f, 0.53f}, {820, 60}, 40, pal::inkSoft);
    Image* reward = ui::card(ct, "Reward", {0.5f, 0.43f}, {460, 120}, Color::rgb255(0xFF, 0xF4, 0xD6), 60, 0);
    ui::icon(reward->transform(), "Coin", "coin", {0.2f, 0.5f}, {90, 90});
    sc.scoreText = ui::label(reward->transform(), "ScoreText", "0", {0.62f, 0.5f}, {260, 100}, 66, pal::ink);
    sc.scoreText->gameObject()->AddComponent<DelayedCounter>();

    GameObject* lvl = ui::node(ct, "LevelCompleteBtns")->gameObject();
    ui::button(lvl->transform(), "NextButton", "NEXT", {0.5f, 0.25f}, {620, 150}, kGo,
               call(m, &HexaParkingManager::NextLevel));
    Button* dbl = ui::button(lvl->transform(), "DoubleRewardButton", "x2 COINS", {0.52f, 0.12f}, {400, 104},
                             kAccent, call(m, &HexaParkingManager::DoubleRewardBtn));
    ui::icon(dbl->transform(), "Video", "play", {0.13f, 0.5f}, {50, 50}, pal::ink);
    sc.doubleRewardButton = dbl;
    ui::button(lvl->transform(), "ReplayButton", "REPLAY", {0.15f, 0.12f}, {220, 104},
               style(Color::rgb255(0xEE, 0xF2, 0xF6), pal::cardShade, pal::ink, 36.0f),
               call(m, &HexaParkingManager::RestartLevel));
    ui::iconButton(lvl->transform(), "HomeButton", "home", {0.88f, 0.12f}, 104, pal::cardShade, pal::ink,
                   call(m, &HexaParkingManager::HomeBtn));
    lvl->SetActive(false);
    sc.levelCompleteBtns = lvl;
    GameObject* game = ui::node(ct, "GameCompleteBtns")->gameObject();
    ui::label(game->transform(), "AllDone", "EVERY LEVEL SOLVED!", {0.5f, 0.33f}, {800, 70}, 46, pal::goDark);
    // Bound to the same NextLevel method as the NEXT button, so going back to the first level has
    // to be decided inside the manager, not by this button.
    ui::button(game->transform(), "PlayAgainButton", "FROM LEVEL 1", {0.5f, 0.21f}, {620, 140}, kGo,
               call(m, &HexaParkingManager::NextLevel));
    ui::button(game->transform(), "HomeButton", "HOME", {0.3f, 0.07f}, {300, 100}, kPlain,
               call(m, &HexaParkingManager::HomeBtn));
    ui::button(game->transform(), "ReplayButton", "REPLAY", {0.7f, 0.07f}, {300, 100}, kPlain,
               call(m, &HexaParkingManager::RestartLevel));
    game->SetActive(false);
    sc.gameCompleteBtns = game;
    // Covers the bottom 7.8% of the panel's height, below the card, and starts hidden.
    Image* banner = ui::fill(p, "AdaptiveBannerPanel", {0, 0}, {1, 0.078f}, Color::rgb255(0xE6, 0xEA, 0xEF));
    ui::label(banner->transform(), "AdLabel", "Advertisement", {0.5f, 0.5f}, {600, 60}, 34, pal::inkSoft);
    banner->gameObject()->SetActive(false);
    sc.AdaptiveBannerPanel = banner->gameObject();
    sc.completePanel = complete;
}

void buildPausePanel(Transform* canvas, HexaParkingManager& m, HexaScreens& sc) {
    // The callbacks are matched by position: resume, restart, home. Swapping two would still
    // compile but would bind the wrong actions.
    sc.pausePanel = kit::pausePanel(
        canvas, {call(m, &HexaParkingManager::ResumeLevel), call(m, &HexaParkingManager::RestartLevel),
                 call(m, &HexaParkingManager::HomeBtn)});
}

// Makes a six-column grid with one button per record and a lock laid over each button. The
// LevelsLocking component on the panel receives the grid and the message line once the buttons
// exist.
void buildLevelSelect(Transform* canvas, HexaParkingManager& m, HexaScreens& sc, int count) {
    GameObject* panel = modal(canvas, "LevelSelectPanel");
    Image* c = ui::card(panel->transform(), "Card", {0.5f, 0.5f}, {1000, 1760});
    Transform* ct = c->transform();
    ui::label(ct, "Title", "HEXA LEVELS", {0.5f, 0.96f}, {800, 100}, 70, pal::violet);
    escapePresses(panel, ui::iconButton(ct, "Close", "close", {0.93f, 0.962f}, 100, pal::stop, Color::white(),
                                        call(m, &HexaParkingManager::CloseLevelSelect)));
    // The grid leaves a strip at the bottom for the line that says what opens a lock.
    RectTransform* grid = ui::node(ct, "Content", {0.03f, 0.075f}, {0.97f, 0.915f});
    auto* locking = panel->AddComponent<LevelsLocking>();
    Ref<LevelsLocking> lockRef = locking;
    // Rounds up to whole rows: 13 levels give (13 + 5) / 6 = 3. The lower bound of 1 keeps the
    // next line from dividing by zero when there are no levels.
    const int rows = std::max(1, (count + 5) / 6);
    const float rowStep = 1.0f / static_cast<float>(rows);
    // Button size is fixed while the row step shrinks with the count. The grid is 84% of a
    // 1760-high card, about 1478 units: ten rows get 148 each, but eleven get 134 and the 136-high
    // buttons would start to overlap.
    const glm::vec2 size{146, 136};
    for (int i = 0; i < count; ++i) {
        // Fills left to right, then downwards, at cell centres. With 13 levels, i = 7 is column 1
        // of row 1, so x is 0.25 and y is 1 - (1/3) * 1.5 = 0.5.
        const glm::vec2 at{0.0833f + 0.1667f * static_cast<float>(i % 6),
                           1.0f - rowStep * (static_cast<float>(i / 6) + 0.5f)};
        Button* b = ui::button(grid->transform(), "Level" + std::to_string(i + 1), "", at, size, kPlain);
        Transform* bt = b->transform();
        // The level being played: a violet frame round a lavender face, under the number and stars.
        Image* current = ui::box(bt, "Current", {0.5f, 0.5f}, size, pal::violet, 36);
        ui::box(current->transform(), "Face", {0.5f, 0.5f}, size - glm::vec2(18, 18),
                Color::rgb255(0xEF, 0xEA, 0xFF), 28);
        ui::label(bt, "Number", std::to_string(i + 1), {0.5f, 0.7f}, {136, 60}, 48, pal::ink);
        RectTransform* stars = ui::node(bt, "Stars");
        for (int s = 0; s < 3; ++s)
            ui::icon(stars->transform(), "Star", "star", {0.26f + 0.24f * static_cast<float>(s), 0.42f},
                     {32, 32}, pal::accentDark);
        ui::label(bt, "BestTaps", "", {0.5f, 0.17f}, {140, 32}, 26, pal::inkSoft);
        // The number stays readable through the lock; the padlock sits where the stars would be.
        // The lock takes the tap itself, so a closed level can say what opens it.
        Image* lock = ui::box(bt, "Lock", {0.5f, 0.5f}, size, Color(0.1f, 0.12f, 0.16f, 0.38f), 36);
        ui::icon(lock->transform(), "LockIcon", "lock", {0.5f, 0.3f}, {44, 44});
        // Without this the tap would pass through the lock to the level button beneath.
        lock->raycastTarget = true;
        auto* lockButton = lock->gameObject()->AddComponent<Button>();
        lockButton->targetGraphic = lock;
        // A copy made for this turn of the loop, so the listener keeps its own one-based number
        // instead of referring to the loop counter.
        const int level = i + 1;
        lockButton->AddListener([lockRef, level] {
            if (lockRef) lockRef->LockedTapped(level);
        });
        b->gameObject()->AddComponent<HPLevelInformation>()->levelNum = level;
    }
    // The component gets the grid itself, so the level buttons must remain direct children of this
    // object in level order.
    locking->contentContainer = grid->gameObject();
    locking->lockMessage = ui::toast(ct, "LockMessage", {0.5f, 0.04f}, {940, 70}, 36);
    sc.levelSelectPanel = panel;
}

}  // namespace

// Marking the store as loaded makes the next build use these records without touching the file.
void setHexaContent(std::vector<hexa::LevelRecord> records) {
    Content& c = contentStore();
    c.loaded = true;
    c.levels = std::move(records);
}

// Puts the flag back to false as well as dropping the records. A scene already built is not
// affected, because each level component was given its own copy of its record.
void resetHexaContent() {
    contentStore() = Content{};
}

void registerHexaParkingScene() {
    SceneManager::Register("HPGamePlay", buildHexaParkingScene);
}

// Builds the world first, then the controller, the level roots and the screens, and gathers the
// references in sc on the way. The controller receives them in one go near the end, when every
// screen exists.
void buildHexaParkingScene(Scene&) {
    const std::vector<hexa::LevelRecord>& records = levels();
    // Lives until the function returns, so it spans the creation of the components below and the
    // wiring of their fields that follows.
    AwakeBatch batch;

    kit::sun({58.0f, -35.0f, 0.0f}, 0.4f);
    Camera* cam = kit::mainCamera("Main Camera", {0.0f, 30.0f, -15.0f}, {64.0f, 0.0f, 0.0f}, 30.0f,
                                  Color::rgb255(0x7C, 0xCF, 0x6E));
    GameObject* confetti = kit::confetti(cam, {0.0f, 4.0f, 22.0f});
    // The field has the same colour as the camera's background, so its far edge does not show. It
    // lies slightly below zero, which keeps it under anything drawn at ground height.
    kit::ground({400.0f, 400.0f}, Color::rgb255(0x7C, 0xCF, 0x6E), -0.06f);

    GameObject* ctrl = GameObject::Create("HexaParkingManager");
    auto* m = ctrl->AddComponent<HexaParkingManager>();
    ctrl->AddComponent<KeepScreenAwake>();
    HexaScreens sc;
    sc.levelCam = cam;
    sc.confettiParticles = confetti;
    Transform* at = GameObject::Create("Audio", ctrl->transform())->transform();
    sc.WinSound = audioSource(at, "WinSound", "win", false, 1.0f);
    sc.Bg = audioSource(at, "Bg", "", true, 0.5f);
    sc.engineSound = audioSource(at, "EngineSound", "engine", false, 0.3f);
    sc.blockedSound = audioSource(at, "BlockedSound", "bump", false, 0.45f);

    GameObject* levelsRoot = GameObject::Create("Levels");
    for (const hexa::LevelRecord& rec : records) {
        GameObject* root = GameObject::Create("Level " + std::to_string(rec.level), levelsRoot->transform());
        // Switched off before the level component is added, so the component joins an object that
        // is already inactive.
        root->SetActive(false);
        auto* lvl = root->AddComponent<HexaParkingLevel>();
        lvl->record = rec;
        // The lesson's hand, scaled down to the small spots of this board.
        const Template hand = makeHandPointerTemplate();
        // Wraps the shared hand template instead of altering it: the template is captured by value
        // and the scale of 0.55 is applied to the new object alone.
        lvl->handPointerPrefab = [hand](Transform* parent) {
            GameObject* g = hand(parent);
            g->transform()->localScale = glm::vec3(0.55f);
            return g;
        };
        // Pushed in record order, the same order the level buttons follow: index i belongs to
        // button i + 1. The root's name uses the number stored in the record, which need not be
        // the same.
        m->levelsArr.emplace_back(root);
    }

    GameObject* canvasGo = ui::canvasRoot("HexaCanvas", 0);
    Transform* canvas = canvasGo->transform();
    buildHud(canvas, *m, sc);
    buildCompletePanel(canvas, *m, sc);
    buildPausePanel(canvas, *m, sc);
    buildLevelSelect(canvas, *m, sc, static_cast<int>(records.size()));
    // With no records the scene is still built in full and this card tells the player why nothing
    // can be played.
    if (records.empty()) {
        Image* msg = ui::card(canvas, "NoLevels", {0.5f, 0.5f}, {900, 300});
        ui::label(msg->transform(), "Text",
                  "The hexa levels could not be loaded.\nPlease reinstall the game.", {0.5f, 0.5f},
                  {840, 220}, 46, pal::ink);
    }
    // Added after the other screens so that it covers them, and it blocks touches so nothing
    // underneath can be pressed while it is up.
    Image* loading = ui::fill(canvas, "LoadingScreen", {0, 0}, {1, 1}, pal::violet);
    loading->blockTouches = true;
    ui::label(loading->transform(), "Title", "Curbside", {0.5f, 0.6f}, {1000, 220}, 150, Color::white());
    ui::label(loading->transform(), "Loading", "LOADING...", {0.5f, 0.5f}, {800, 90}, 56, Color::white());
    sc.LoadingScreen = loading->gameObject();
    // sc is moved from here, so any new screen reference has to be filled in above this line.
    m->setScreens(std::move(sc));

    const AppOptions& opt = AppOptions::get();
    if (opt.autoplay && opt.mode == "hexa") {
        HexaAutoplayRun& run = HexaAutoplayRun::get();
        // The run object outlives a single scene build. Options are set just until the run has
        // started, so reloading this scene midway does not overwrite them.
        if (!run.started) run.options = {opt.levels, opt.report, !opt.headless};
        ctrl->AddComponent<HexaAutoplayer>();
    }
}

}  // namespace cs
