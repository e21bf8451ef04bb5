/*
 * Shows the daily board in two places, a card in the mode menu and a scene of its own. Both get
 * the board from dailyBoard and the player's results from the daily record, and draw the picture
 * with the same helper. The scene builder creates a DailyScreen, gives it the date and binds the
 * buttons to it. Playing hands that date's board over first and then loads the parking scene, with
 * this scene named as the way back.
 */
#include "daily/DailyMode.h"

#include <algorithm>

#include "core/GameManager.h"
#include "daily/DailyPlay.h"
#include "daily/DailyRecord.h"
#include "engine/Input.h"
#include "engine/KeepScreenAwake.h"
#include "engine/UISystem.h"
#include "engine/Widgets.h"
#include "frontend/BoardPicture.h"
#include "frontend/MenuBackdrop.h"
#include "frontend/ScreenFader.h"
#include "frontend/ScreenKit.h"
#include "services/LMAnalytics.h"

namespace cs::daily {
namespace {

namespace pal = ui::palette;

// Zero gives empty text; the star is appended as a string because it takes several bytes in UTF-8.
std::string starsText(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "★";
    return s;
}

// Today's board in a square, fitted to its grid.
void drawBoardIn(Transform* parent, const pj::DailyBoard& b, float side) {
    const Templates& t = boardTemplates();
    // at() throws if the board names a patch the templates lack.
    const PatchTemplate& patch = t.patches.at(static_cast<std::size_t>(b.level.envPatchIndex));
    // The longer side of the grid sets the cell, so cells stay square and the whole board fits:
    // side 760 with a 10 by 8 patch gives cells of 76 and a frame of 760 by 608.
    const float cell = side / static_cast<float>(std::max(patch.cols, patch.rows));
    Image* frame = ui::box(parent, "BoardPicture", {0.5f, 0.5f},
                           {cell * static_cast<float>(patch.cols), cell * static_cast<float>(patch.rows)}, Color::clear());
    // The clear frame must not catch touches meant for what lies under it.
    frame->raycastTarget = false;
    ui::drawBoardPicture(frame->transform(), b.level, t, cell);
}

class DailyScreen : public Component {
  public:
    // Set by buildDailyScene after AddComponent returns, so Awake should not rely on it. It then
    // stays fixed: a screen left open past midnight still plays the board it shows.
    pj::CalendarDate date;

    void Awake() override { EnsureSessionInitialized(); }
    void Start() override {
        if (ScreenFader* f = ScreenFader::Instance.get()) f->FadeOut(0.6f, {}, true);
        LMAnalytics::NewDesignEvent("daily_open", static_cast<float>(streak(today())));
    }
    void Update() override {
        // While a panel is open, Escape does not leave the scene.
        if (Input::GetKeyDown(Key::Escape) && !UISystem::panelOpen()) home();
    }
    void play() {
        std::string err;
        // The board must be in place before the parking scene loads. If there is none, the player
        // stays on this screen, and dailyBoard has already logged the reason.
        if (!handOverDaily(date, kDailyScene, &err)) return;
        SceneManager::LoadScene("ParkingJam");
    }
    void home() { SceneManager::LoadScene("MainMenu"); }
};

}  // namespace

// Without a board this is the general blurb, without a win the goal, and after a win the result.
// For example, optimum 14, best 15 and a streak of 3 give "★★  best 15 of 14  ·  3-day streak". A
// streak of 0 is left out.
std::string cardLine(const pj::CalendarDate& date) {
    const pj::DailyBoard* b = dailyBoard(date);
    if (!b) return "A new board every day";
    const int best = bestSwipes(date), run = streak(date);
    const std::string streakText = run > 0 ? std::to_string(run) + (run == 1 ? "-day streak" : "-day streak") : "";
    if (best == 0)
        return "Solve it in " + std::to_string(b->optimum) + " moves for ★★★" + (run > 0 ? "  ·  " + streakText : "");
    return starsText(starsFor(best, b->optimum)) + "  best " + std::to_string(best) + " of " + std::to_string(b->optimum) +
           (run > 0 ? "  ·  " + streakText : "");
}

// The card's picture and line both ask for today() when they are called, so an entry made before
// midnight shows the new day's board when drawn afterwards.
ModeEntry dailyMode() {
    ModeEntry e;
    e.id = "daily";
    e.scene = kDailyScene;
    e.cardName = "DailyCard";
    e.title = "DAILY BOARD";
    e.blurb = "A new board every day";
    e.colour = pal::skyDeep;
    e.drawCard = [](Transform* tile) {
        const pj::DailyBoard* b = dailyBoard(today());
        const auto* rt = tile->gameObject()->GetComponent<RectTransform>();
        // Without a board the tile keeps no picture, while its line still falls back to the blurb.
        if (!b || !rt) return;
        // The tile is a square of a size the menu picks for its number of cards.
        const float side = std::min(rt->offsetMax.x - rt->offsetMin.x, rt->offsetMax.y - rt->offsetMin.y) * 0.84f;
        // The factor 0.84 leaves a margin around the picture: a tile of 300 gives a square of 252.
        drawBoardIn(tile, *b, side);
    };
    e.liveBlurb = [] { return cardLine(today()); };
    e.analyticsPrefix = "pj_board_";
    return e;
}

void buildDailyScene(Scene&) {
    GameObject* root = ui::canvasRoot("DailyCanvas");
    Transform* c = root->transform();
    MenuBackdrop::build(c);
    ui::fill(c, "Dim", {0, 0}, {1, 1}, Color(0.08f, 0.12f, 0.18f, 0.3f))->raycastTarget = false;
    // Created before the buttons, because their callbacks are bound to this object.
    auto* screen = GameObject::Create("DailyScreen", c)->AddComponent<DailyScreen>();
    // The clock is read once for the layout; the labels, the board and the record lookups below
    // use this date and so agree with each other.
    screen->date = today();

    ui::iconButton(c, "HomeButton", "home", {0.085f, 0.955f}, 120, pal::card, pal::ink, kit::call(*screen, &DailyScreen::home));
    Image* card = ui::card(c, "Card", {0.5f, 0.52f}, {980, 1560});
    Transform* ct = card->transform();
    ui::label(ct, "Title", "DAILY BOARD", {0.5f, 0.945f}, {900, 100}, 76, pal::ink);
    ui::label(ct, "Date", pj::calendarDateText(screen->date), {0.5f, 0.89f}, {900, 60}, 44, pal::inkSoft);
    const pj::DailyBoard* b = dailyBoard(screen->date);
    if (b) {
        RectTransform* area = ui::node(ct, "BoardArea", {0.5f, 0.58f}, {0.5f, 0.58f}, {-420, -380}, {420, 380});
        // The area spans 840 by 760 from its offsets, so a square of 760 fills its height.
        drawBoardIn(area->transform(), *b, 760.0f);
        const int best = bestSwipes(screen->date), stars = starsFor(best, b->optimum);
        // Before the first win three grey stars show what can be earned; afterwards the earned
        // number appears in the accent colour.
        Text* starLine = ui::label(ct, "Stars", stars > 0 ? starsText(stars) : "★★★", {0.5f, 0.28f}, {600, 110}, 96,
                                   stars > 0 ? pal::accent : Color(0.75f, 0.78f, 0.82f, 1));
        starLine->outlineColor = Color(0, 0, 0, 0.15f);
        starLine->outlineWidth = 2;
        const std::string bestText = best > 0 ? "Best " + std::to_string(best) + " moves  ·  the fewest is " + std::to_string(b->optimum)
                                              : "The fewest is " + std::to_string(b->optimum) + " moves: match it for ★★★";
        ui::label(ct, "Best", bestText, {0.5f, 0.215f}, {900, 60}, 40, pal::ink);
        const int run = streak(screen->date);
        // Days won before today still count here while today's board is unsolved, so the
        // invitation appears when yesterday was not won on its day either.
        ui::label(ct, "Streak", run > 0 ? "Streak: " + std::to_string(run) + (run == 1 ? " day" : " days") : "Solve today's board to start a streak",
                  {0.5f, 0.17f}, {900, 56}, 36, pal::inkSoft);
        // Made in this branch alone, so there is no play button without a board; the home button
        // above exists either way.
        ui::button(ct, "PlayButton", best > 0 ? "PLAY AGAIN" : "PLAY", {0.5f, 0.075f}, {520, 140},
                   kit::style(pal::go, pal::goDark, Color::white(), 60), kit::call(*screen, &DailyScreen::play));
    } else {
        ui::label(ct, "NoBoard", "No board today - the content is broken (see the log)", {0.5f, 0.5f}, {900, 80}, 40, pal::stop);
    }
}

// Ties the scene name to its builder, so it has to run before the name is loaded.
void registerDailyScene() { SceneManager::Register(kDailyScene, buildDailyScene); }

}  // namespace cs::daily
