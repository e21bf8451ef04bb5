/*
 * Runs the board editor screen. Touches and buttons become edits on one EditorBoard kept in the
 * session; after an edit, rebuild() redraws the grid and refreshVerdict() submits a changed board
 * to the solver worker. Update() polls that worker, and a verdict counts only while its revision
 * equals the board's. Saving, sharing and test play read the board as a record or a code and take
 * the move count from such a verdict. The scene builder at the end creates the widgets and hands
 * them to the controller.
 */
#include "editor/EditorScreen.h"

#include <algorithm>
#include <cmath>

#include "core/AppOptions.h"
#include "core/GameManager.h"
#include "editor/BoardFiles.h"
#include "editor/SharedCodes.h"
#include "editor/VerdictText.h"
#include "engine/Clipboard.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UISystem.h"
#include "engine/Widgets.h"
#include "frontend/BoardPicture.h"
#include "frontend/MenuBackdrop.h"
#include "frontend/ScreenFader.h"
#include "frontend/ScreenKit.h"
#include "parkingjam/board/BoardCode.h"
#include "services/LMAnalytics.h"

namespace cs::editor {
namespace {

namespace pal = ui::palette;
constexpr float kDragThreshold = 18.0f;  // screen pixels before a touch becomes a drag
constexpr glm::vec2 kBoardBox{980.0f, 940.0f};  // reference pixels the grid may take
constexpr int kDefaultPatch = 2;

// Makes a caption short enough for a palette button: the first word in capitals, unless the full
// name has its own short form. "school bus" and "city bus" thus become SCHOOL and BUS.
std::string shortName(const std::string& name) {
    std::string s = name.substr(0, name.find(' ') == std::string::npos ? name.size() : name.find(' '));
    if (name == "delivery van") s = "VAN";
    if (name == "school bus") s = "SCHOOL";
    if (name == "city bus") s = "BUS";
    if (name == "fountain pond") s = "POND";
    if (name == "limousine") s = "LIMO";
    if (name == "hatchback") s = "HATCH";
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The editor's buttons are smaller than a result panel's: rounder corners, a shallower plate.
ui::ButtonStyle style(Color face, Color shade, Color text, float font = 40.0f) {
    ui::ButtonStyle s = kit::style(face, shade, text, font);
    s.radius = 28.0f;
    s.drop = 8.0f;
    return s;
}

}  // namespace

// A function-local static outlives the scene, so the board, its undo history, its title and the
// selected piece are still there when the player returns from a test play.
EditorSession& editorSession() {
    static EditorSession s;
    return s;
}

void EditorController::Awake() {
    EnsureSessionInitialized();
    if (!instance) instance = this;
    solver_ = std::make_unique<pj::SolverWorker>(pj::SolveOptions{2'000'000, nullptr});
}

// pollSolver() and waitForSolver() both test for a null worker, so they do nothing after this.
void EditorController::OnDestroy() { solver_.reset(); }

// Creates the default board on first use. The const methods cannot call this, so they read the
// session and handle a missing board themselves.
EditorBoard& EditorController::board() {
    EditorSession& s = editorSession();
    if (!s.board) s.board.emplace(boardTemplates(), kDefaultPatch);
    return *s.board;
}

void EditorController::Start() {
    if (ScreenFader* f = ScreenFader::Instance.get()) f->FadeOut(0.6f, {}, true);
    EditorSession& s = editorSession();
    const Palette p = paletteOf(boardTemplates());
    // The session may name a vehicle that the palette does not offer. Without this, no button
    // would be outlined, yet a tap on the grid would still try to place that vehicle.
    if (s.selectedKind == Piece::Kind::Vehicle && !p.vehicles.empty() &&
        std::find(p.vehicles.begin(), p.vehicles.end(), s.selectedTemplate) == p.vehicles.end())
        s.selectedTemplate = p.vehicles.front();
    LMAnalytics::NewDesignEvent("editor_open", 1);
    select(s.selectedKind, s.selectedTemplate);
    rebuild();
}

// Returns null unless the verdict belongs to the board as it stands, so one edit is enough to hide
// the old answer. The pointer leads into verdict_ and must not be kept past its next change.
const pj::Verdict* EditorController::currentVerdict() const {
    const EditorSession& s = editorSession();
    if (!verdict_ || !s.board || verdictRevision_ != s.board->revision()) return nullptr;
    return &*verdict_;
}

void EditorController::select(Piece::Kind kind, int templateIndex) {
    EditorSession& s = editorSession();
    s.selectedKind = kind;
    s.selectedTemplate = templateIndex;
    // Visits the whole palette, so the previous choice loses its outline in the same pass that
    // gives the new one its own.
    for (auto& [button, what] : paletteButtons)
        if (Button* b = button.get())
            if (Image* face = b->targetGraphic.get())
                face->outline = what == std::make_pair(kind, templateIndex) ? Color::white() : Color::clear();
}

void EditorController::changeSize(int step) {
    const int n = static_cast<int>(boardTemplates().patches.size());
    const int next = board().patch() + step;
    if (next < 0 || next >= n) return;
    // The index is already in range and differs from the current one, so a refusal here can only
    // mean that a piece reaches beyond the smaller size.
    if (!board().setPatch(next)) {
        toast("Clear the edge first: a piece would fall off");
        return;
    }
    rebuild();
}

void EditorController::undo() {
    if (board().undo()) rebuild();
}

void EditorController::redo() {
    if (board().redo()) rebuild();
}

void EditorController::testPlay() {
    if (board().vehicleCount() == 0) {
        toast("Place a vehicle first");
        return;
    }
    std::string code;
    // Encoding may throw for a board that cannot be written as a code. The message is shown and
    // the player stays in the editor.
    try {
        code = pj::encodeBoardCode(board().record(), boardTemplates());
    } catch (const std::exception& e) {
        toast(e.what());
        return;
    }
    const pj::Verdict* v = currentVerdict();
    // A test play does not wait for the solver: without a current solvable verdict the board goes
    // out with -1 as its optimum.
    handOverCode(code, v && v->kind == pj::Verdict::Kind::Solvable ? v->moves : -1,
                 editorSession().title.empty() ? "YOUR BOARD" : editorSession().title, "editor", kEditorScene);
    LMAnalytics::NewDesignEvent("editor_testplay", board().vehicleCount());
    SceneManager::LoadScene("ParkingJam");
}

void EditorController::save() {
    EditorSession& s = editorSession();
    if (board().vehicleCount() == 0) {
        toast("Place a vehicle first");
        return;
    }
    SavedBoard saved;
    // Passes on the file name of a board saved or loaded before; it is empty for a new one. After
    // a successful save the name is read back into the session, so the next save starts from the
    // same file.
    saved.file = s.file;
    saved.record = board().record();
    // Only a board proven as it stands gets a move count and a code. Otherwise both fields keep
    // their defaults, and the board is saved all the same.
    if (const pj::Verdict* v = currentVerdict(); v && v->kind == pj::Verdict::Kind::Solvable) {
        saved.optimum = v->moves;
        saved.code = pj::encodeBoardCode(saved.record, boardTemplates());
    }
    if (s.title.empty()) {
        // An untitled board is numbered from the count of saved ones: with four in the folder it
        // becomes BOARD 5.
        s.title = "BOARD " + std::to_string(listBoards(boardsFolder()).size() + 1);
    }
    saved.title = s.title;
    std::string err;
    if (!saveBoard(boardsFolder(), saved, &err)) {
        Debug::LogError("Board editor: " + err);
        toast("Could not save the board");
        return;
    }
    s.file = saved.file;
    if (titleText) titleText->text = s.title;
    toast("Saved as " + s.title);
}

void EditorController::share() {
    const pj::Verdict* v = currentVerdict();
    if (board().vehicleCount() == 0) {
        toast("Place a vehicle first");
        return;
    }
    // A missing verdict has to be handled before its kind is read. It also gets its own message,
    // since waiting helps here but not when the board has no way out.
    if (!v) {
        toast("Thinking… share once the board is proven");
        return;
    }
    if (v->kind != pj::Verdict::Kind::Solvable) {
        toast("Only a board with a way out can be shared");
        return;
    }
    const std::string code = pj::encodeBoardCode(board().record(), boardTemplates());
    Clipboard::setText(code);
    Debug::Log("Board editor: shared " + code);
    LMAnalytics::NewDesignEvent("editor_share", v->moves);
    if (shareCodeText) shareCodeText->text = code;
    if (sharePanel) sharePanel->SetActive(true);
}

// Fills the list afresh on each opening, so boards saved since the last time appear.
void EditorController::showBoards() {
    if (!boardsPanel || !boardsList) return;
    for (Transform* t : boardsList->transform()->children()) t->gameObject()->Destroy();
    const std::vector<SavedBoard> boards = listBoards(boardsFolder());
    const std::size_t shown = std::min<std::size_t>(boards.size(), 6);
    for (std::size_t i = 0; i < shown; ++i) {
        // Shows the last six entries in the order of listBoards(). With nine boards, shown is 6
        // and the indices run from 3 to 8.
        const SavedBoard& b = boards[boards.size() - shown + i];
        const std::string caption = b.title + (b.optimum > 0 ? "  -  " + std::to_string(b.optimum) + " MOVES" : "  -  NOT PROVEN");
        // The button's callback runs after the local list is gone, so it captures its own copy of
        // the file name.
        const std::string file = b.file;
        ui::button(boardsList->transform(), "Board_" + std::to_string(i), caption, {0.5f, 0.92f - 0.155f * static_cast<float>(i)},
                   {760, 110}, style(pal::line, pal::cardShade, pal::ink, 38),
                   kit::call(this, [file](EditorController& e) { e.loadBoard(file); }));
    }
    if (boards.empty())
        ui::label(boardsList->transform(), "Empty", "No boards saved yet", {0.5f, 0.6f}, {760, 80}, 40, pal::inkSoft);
    boardsPanel->SetActive(true);
}

// Reads the folder again and looks the board up by file name. A record that the editor cannot hold
// leaves the current board and the open panel as they were.
void EditorController::loadBoard(const std::string& file) {
    for (const SavedBoard& b : listBoards(boardsFolder())) {
        if (b.file != file) continue;
        auto loaded = EditorBoard::fromRecord(b.record, boardTemplates());
        if (!loaded) {
            toast("That board cannot be edited here");
            return;
        }
        EditorSession& s = editorSession();
        s.board = std::move(loaded);
        s.file = b.file;
        s.title = b.title;
        // A replaced board counts its revisions from 0 again, so an answer for revision 0 of the
        // old board would pass as one for the new. UINT64_MAX matches no such count, which makes
        // refreshVerdict() submit the board.
        submittedRevision_ = verdictRevision_ = UINT64_MAX;
        verdict_.reset();
    }
    if (boardsPanel) boardsPanel->SetActive(false);
    rebuild();
}

void EditorController::newBoard() {
    EditorSession& s = editorSession();
    // A new board keeps the size the player was working with.
    const int patch = s.board ? s.board->patch() : kDefaultPatch;
    s.board.emplace(boardTemplates(), patch);
    // With the file name and title cleared, the next save does not carry over the identity of the
    // previous board.
    s.file.clear();
    s.title.clear();
    submittedRevision_ = verdictRevision_ = UINT64_MAX;
    verdict_.reset();
    if (boardsPanel) boardsPanel->SetActive(false);
    rebuild();
}

void EditorController::home() {
    // With a fader the scene is loaded from its callback; without one it is loaded at once, so the
    // button works either way.
    if (ScreenFader* f = ScreenFader::Instance.get()) f->FadeIn(0.3f, [] { SceneManager::LoadScene("MainMenu"); });
    else SceneManager::LoadScene("MainMenu");
}

void EditorController::toast(const std::string& text) {
    if (toastText) ui::playToast(toastText.get(), text, pal::ink, 1.8f);
}

// Maps a screen position to a grid cell, or to nothing when it is outside the board. The fractions
// u and v stay below 1, so truncation cannot reach cols or rows: on six columns, u = 0.5 gives
// column 3 and u = 0.99 gives column 5.
std::optional<glm::ivec2> EditorController::cellAt(glm::vec2 px) const {
    if (!boardArea) return std::nullopt;
    const Rect r = UISystem::drawnRect(boardArea.get());
    const EditorSession& s = editorSession();
    if (!s.board || r.width <= 0 || r.height <= 0) return std::nullopt;
    const float u = (px.x - r.x) / r.width, v = (px.y - r.y) / r.height;
    if (u < 0 || v < 0 || u >= 1 || v >= 1) return std::nullopt;
    return glm::ivec2(static_cast<int>(u * static_cast<float>(s.board->cols())),
                      static_cast<int>(v * static_cast<float>(s.board->rows())));
}

// Redraws everything that depends on the board and ends with the verdict. Call it after each
// change, and also to put a dragged piece back in its place.
void EditorController::rebuild() {
    EditorBoard& b = board();
    const Templates& t = boardTemplates();
    const int cols = b.cols(), rows = b.rows();
    // Takes the smaller of the two fits so that cells stay square inside the box. Six columns by
    // eight rows give min(163.3, 117.5) = 117.5, hence an area of 705 by 940.
    const float cell = std::min(kBoardBox.x / static_cast<float>(cols), kBoardBox.y / static_cast<float>(rows));
    if (boardArea) boardArea->place({0.5f, 0.505f}, {cell * static_cast<float>(cols), cell * static_cast<float>(rows)});
    if (sizeText) sizeText->text = std::to_string(cols) + " × " + std::to_string(rows);
    if (titleText) titleText->text = editorSession().title.empty() ? "NEW BOARD" : editorSession().title;
    auto span = [&](RectTransform* rt, int c0, int r0, int c1, int r1, float inset) {
        ui::spanCells(rt, cols, rows, c0, r0, c1, r1, inset);
    };
    if (cellsRoot) {
        for (Transform* ch : cellsRoot->transform()->children()) ch->gameObject()->Destroy();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                Image* img = ui::fill(cellsRoot->transform(), "Cell_" + std::to_string(c) + "_" + std::to_string(r), {0, 0},
                                      {1, 1}, (c + r) % 2 ? pal::asphalt : pal::asphaltLight, cell * 0.12f);
                // handleTouch() ignores touches that begin over UI, so neither the cells nor the
                // pieces may catch them.
                img->raycastTarget = false;
                span(img->GetComponent<RectTransform>(), c, r, c + 1, r + 1, 3.0f);
            }
    }
    if (piecesRoot) {
        for (Transform* ch : piecesRoot->transform()->children()) ch->gameObject()->Destroy();
        const auto& pieces = b.pieces();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            const auto cells = b.cellsOf(p);
            // Starts with an inverted box that any cell shrinks or grows into shape. Cells (1, 2)
            // and (2, 2) end as columns 1 to 3 and rows 2 to 3, with the upper ends exclusive as
            // spanCells expects.
            int c0 = cols, r0 = rows, c1 = 0, r1 = 0;
            for (auto [c, r] : cells) {
                c0 = std::min(c0, c);
                r0 = std::min(r0, r);
                c1 = std::max(c1, c + 1);
                r1 = std::max(r1, r + 1);
            }
            const bool vehicle = p.kind == Piece::Kind::Vehicle;
            const Color color = vehicle ? ui::vehicleBodyColour(p.templateIndex) : ui::hurdleTileColour(t.hurdles[static_cast<std::size_t>(p.templateIndex)]);
            // The number in the name is the piece's index in pieces(). handleTouch() finds the
            // image of a dragged piece by this name, so both places must agree.
            Image* img = ui::fill(piecesRoot->transform(), "Piece_" + std::to_string(i), {0, 0}, {1, 1}, color,
                                  vehicle ? cell * 0.22f : cell * 0.4f);
            img->raycastTarget = false;
            img->shadowColor = Color(0, 0, 0, 0.3f);
            img->shadowOffset = {0, -6};
            span(img->GetComponent<RectTransform>(), c0, r0, c1, r1, vehicle ? cell * 0.1f : cell * 0.18f);
            if (!vehicle) continue;
            // The windscreen sits towards the nose, so the facing reads at a glance.
            ui::addWindscreen(img->transform(), static_cast<int>(cells.size()), p.facing, cell * 0.08f);
        }
    }
    if (undoButton) undoButton->interactable = b.canUndo();
    if (redoButton) redoButton->interactable = b.canRedo();
    refreshVerdict();
}

// Submits the board if this revision has not been sent yet, then shows what is known about it.
// pollSolver() calls it again when an answer arrives.
void EditorController::refreshVerdict() {
    EditorBoard& b = board();
    // An empty board is not sent to the solver. The strip shows instructions instead, and sharing
    // is switched off.
    if (b.vehicleCount() == 0) {
        if (verdictText) verdictText->text = "Tap the grid to place a vehicle";
        if (reasonText) reasonText->text = "Tap a piece to turn it, drag it to move it, drag it off to remove it";
        if (shareButton) shareButton->interactable = false;
        return;
    }
    if (submittedRevision_ != b.revision()) {
        try {
            solver_->submit(b.board(), pj::Goal::AllOut);
            // Set only after submit() returns. If building the board throws, the revision still
            // counts as unsent and the next refresh tries again.
            submittedRevision_ = b.revision();
            // A headless run is a replay on a fixed clock: there the verdict is waited for, so a
            // script meets it on the same frame in every run. A player's frames never wait.
            if (AppOptions::get().headless) solver_->waitReady();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Board editor: ") + e.what());
        }
    }
    const pj::Verdict* v = currentVerdict();
    if (!v) {
        if (verdictText) verdictText->text = "Thinking…";
        if (reasonText) reasonText->text = "The solver is looking for the fewest moves";
    } else {
        const pj::Board board = b.board();
        if (verdictText) verdictText->text = verdictHeadline(*v, board, boardTemplates());
        if (reasonText) reasonText->text = verdictReason(*v, board, boardTemplates());
    }
    // Uses the same condition as share(), so the button is live only when sharing would go
    // through.
    if (shareButton) shareButton->interactable = v && v->kind == pj::Verdict::Kind::Solvable;
}

void EditorController::waitForSolver() {
    // Waits only if the current revision was really submitted. An empty board never is, so there
    // would be no answer of its own to wait for.
    if (solver_ && submittedRevision_ == board().revision()) solver_->waitReady();
}

void EditorController::pollSolver() {
    if (!solver_) return;
    if (auto v = solver_->poll()) {
        verdict_ = *v;
        // The answer is tagged with the revision last submitted, not the board's present one.
        // currentVerdict() compares the two and hides an answer that has been overtaken.
        verdictRevision_ = submittedRevision_;
        refreshVerdict();
    }
}

// Follows the first touch from start to end. A touch that stays near its start is a tap, which
// turns the piece under it or places the selected one; a longer one drags a piece to another cell
// or off the board.
void EditorController::handleTouch() {
    if (Input::touchCount() == 0) return;
    const Touch touch = Input::GetTouch(0);
    if (touch.phase == TouchPhase::Began) {
        // Leaving before touching_ is set makes the rest of this touch count for nothing, even if
        // it later slides onto the grid.
        if (touch.overUI || UISystem::panelOpen()) return;
        const auto cell = cellAt(touch.position);
        if (!cell) return;
        touching_ = true;
        dragging_ = false;
        touchStart_ = touch.position;
        touchCell_ = *cell;
        heldPiece_ = board().pieceAt(cell->x, cell->y);
        if (heldPiece_ >= 0) {
            const Piece& p = board().pieces()[static_cast<std::size_t>(heldPiece_)];
            // Remembers which cell of the piece was grabbed. Taking a vehicle at (1, 2) by its
            // cell (3, 2) gives (2, 0), and a drop on (4, 5) then puts its first cell at (2, 5).
            grabOffset_ = *cell - glm::ivec2(p.col, p.row);
        }
        return;
    }
    if (!touching_) return;
    if (touch.phase == TouchPhase::Moved || touch.phase == TouchPhase::Stationary) {
        // A touch that began on an empty cell never becomes a drag, so it places a piece at its
        // first cell however far it slid. Once set, dragging_ stays set, and moving back to the
        // start does not turn a drag into a tap.
        if (heldPiece_ < 0 || glm::length(touch.position - touchStart_) < kDragThreshold) return;
        dragging_ = true;
        // The piece follows the finger until it is let go.
        if (piecesRoot)
            if (Transform* t = piecesRoot->transform()->Find("Piece_" + std::to_string(heldPiece_)))
                if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) {
                    // Touches are in screen pixels and offsets in canvas units, so the distance is
                    // divided by the canvas scale.
                    const glm::vec2 d = (touch.position - touchStart_) / Canvas::scaleFactor();
                    const EditorBoard& b = board();
                    const auto cells = b.cellsOf(b.pieces()[static_cast<std::size_t>(heldPiece_)]);
                    (void)cells;
                    // Adding the same distance to both corners moves the image without resizing
                    // it. Only the picture moves; the board itself changes on release.
                    rt->offsetMin = glm::vec2(10.0f) + d;
                    rt->offsetMax = glm::vec2(-10.0f) + d;
                }
        return;
    }
    if (touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled) return;
    touching_ = false;
    EditorBoard& b = board();
    const EditorSession& s = editorSession();
    if (touch.phase == TouchPhase::Canceled) {
        // A cancelled touch edits nothing, but the image may have been dragged already, so it is
        // drawn again from the board.
        rebuild();
        return;
    }
    if (!dragging_) {
        if (heldPiece_ >= 0) {
            if (!b.turn(heldPiece_)) toast("No room to turn it");
        } else if (!b.place(s.selectedKind, s.selectedTemplate, touchCell_.x, touchCell_.y)) {
            toast("No room for that here");
        }
        // Runs after a refusal too; refreshVerdict() then finds the same revision and does not
        // submit again.
        rebuild();
        return;
    }
    const auto cell = cellAt(touch.position);
    if (!cell) {
        b.remove(heldPiece_);
    } else {
        const glm::ivec2 to = *cell - grabOffset_;
        // moveTo() also returns false when the piece is dropped where it already stands. The
        // second test keeps that case silent, so the message appears only for a place that is
        // really blocked.
        if (!b.moveTo(heldPiece_, to.x, to.y) && to != glm::ivec2(b.pieces()[static_cast<std::size_t>(heldPiece_)].col,
                                                                   b.pieces()[static_cast<std::size_t>(heldPiece_)].row))
            toast("No room there");
    }
    // The index must not outlive the drag, since a removal shifts the pieces that followed.
    heldPiece_ = -1;
    dragging_ = false;
    rebuild();
}

void EditorController::Update() {
    // Polling comes before touches, so a ready answer is tagged before an edit in this frame
    // submits another revision.
    pollSolver();
    handleTouch();
    // While a panel is open, Escape must not also leave the editor.
    if (Input::GetKeyDown(Key::Escape) && !UISystem::panelOpen()) home();
}

// Builds the screen from top to bottom and gives the controller each widget that it later updates.
// The controller is created early because the button callbacks are bound to it.
void buildBoardEditorScene(Scene&) {
    GameObject* root = ui::canvasRoot("EditorCanvas");
    Transform* c = root->transform();
    MenuBackdrop::build(c);
    ui::fill(c, "Dim", {0, 0}, {1, 1}, Color(0.08f, 0.12f, 0.18f, 0.25f))->raycastTarget = false;
    GameObject* ctrlGo = GameObject::Create("EditorController", c);
    auto* ctrl = ctrlGo->AddComponent<EditorController>();

    // Top: home, title, size.
    ui::iconButton(c, "HomeButton", "home", {0.085f, 0.955f}, 120, pal::card, pal::ink,
                   kit::call(ctrl, [](EditorController& e) { e.home(); }));
    ctrl->titleText = ui::label(c, "Title", "NEW BOARD", {0.5f, 0.957f}, {600, 90}, 60, Color::white());
    ctrl->titleText->outlineColor = Color(0, 0, 0, 0.35f);
    ctrl->titleText->outlineWidth = 3;
    ui::button(c, "SizeDown", "-", {0.12f, 0.885f}, {110, 90}, style(pal::card, pal::cardShade, pal::ink, 56),
               kit::call(ctrl, [](EditorController& e) { e.changeSize(-1); }));
    ctrl->sizeText = ui::label(c, "Size", "", {0.26f, 0.885f}, {170, 80}, 44, Color::white());
    ui::button(c, "SizeUp", "+", {0.4f, 0.885f}, {110, 90}, style(pal::card, pal::cardShade, pal::ink, 56),
               kit::call(ctrl, [](EditorController& e) { e.changeSize(1); }));
    ui::button(c, "BoardsButton", "BOARDS", {0.78f, 0.885f}, {300, 90}, style(pal::card, pal::cardShade, pal::ink, 40),
               kit::call(ctrl, [](EditorController& e) { e.showBoards(); }));

    // Verdict strip.
    Image* strip = ui::card(c, "VerdictCard", {0.5f, 0.815f}, {1000, 130}, pal::card, 36, 8);
    ctrl->verdictText = ui::label(strip->transform(), "Verdict", "", {0.5f, 0.66f}, {960, 64}, 50, pal::ink);
    ctrl->reasonText = ui::label(strip->transform(), "VerdictReason", "", {0.5f, 0.26f}, {960, 44}, 32, pal::inkSoft);

    // The grid.
    RectTransform* area = ui::node(c, "Board");
    ctrl->boardArea = area;
    // Cells and pieces have separate parents, so rebuild() can clear each group by destroying all
    // children of its parent.
    ctrl->cellsRoot = GameObject::Create("Cells", area->transform());
    ctrl->cellsRoot->AddComponent<RectTransform>()->stretch();
    ctrl->piecesRoot = GameObject::Create("Pieces", area->transform());
    ctrl->piecesRoot->AddComponent<RectTransform>()->stretch();

    // Palette: vehicles on one row, hurdles and water on the next.
    const Templates& t = boardTemplates();
    const Palette p = paletteOf(t);
    auto paletteRow = [&](const std::vector<int>& items, bool vehicles, float y) {
        // Shares 1040 of 1080 units among the buttons, and the max avoids dividing by zero for an
        // empty row. Eight items get 130 units each, so the buttons are 118 wide and the first is
        // centred at 20 + 65 = 85.
        const float w = 1040.0f / static_cast<float>(std::max<std::size_t>(items.size(), 1));
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int ti = items[i];
            const std::string name = vehicles ? t.vehicles[static_cast<std::size_t>(ti)].name : t.hurdles[static_cast<std::size_t>(ti)].name;
            const Color face = vehicles ? ui::vehicleBodyColour(ti) : ui::hurdleTileColour(t.hurdles[static_cast<std::size_t>(ti)]);
            // Chooses dark text on bright faces: a colour of (0.9, 0.8, 0.3) sums to 2.0 and gets
            // ink, while (0.8, 0.2, 0.2) gets white.
            const Color text = face.r + face.g + face.b > 1.9f ? pal::ink : Color::white();
            const Piece::Kind kind = vehicles ? Piece::Kind::Vehicle : Piece::Kind::Hurdle;
            Button* b = ui::button(c, std::string(vehicles ? "PaletteVehicle_" : "PaletteHurdle_") + std::to_string(ti),
                                   shortName(name), {(20.0f + w * (static_cast<float>(i) + 0.5f)) / 1080.0f, y},
                                   {w - 12.0f, 92}, style(face, Color(face.r * 0.7f, face.g * 0.7f, face.b * 0.7f, 1), text, 26),
                                   kit::call(ctrl, [kind, ti](EditorController& e) { e.select(kind, ti); }));
            // The width is set once here; select() shows or hides the outline by changing its
            // colour alone.
            if (b->targetGraphic) b->targetGraphic->outlineWidth = 9;
            // Each button is stored with its kind as well as its index, because vehicle 2 and
            // hurdle 2 are different choices.
            ctrl->paletteButtons.emplace_back(b, std::make_pair(kind, ti));
        }
    };
    paletteRow(p.vehicles, true, 0.205f);
    paletteRow(p.hurdles, false, 0.148f);

    // Bottom: undo, redo, test play, save, share.
    const auto plain = style(pal::card, pal::cardShade, pal::ink, 34);
    ctrl->undoButton = ui::button(c, "UndoButton", "UNDO", {0.1f, 0.065f}, {190, 110}, plain,
                                  kit::call(ctrl, [](EditorController& e) { e.undo(); }));
    ctrl->redoButton = ui::button(c, "RedoButton", "REDO", {0.285f, 0.065f}, {190, 110}, plain,
                                  kit::call(ctrl, [](EditorController& e) { e.redo(); }));
    ui::button(c, "TestPlayButton", "TEST PLAY", {0.5f, 0.065f}, {240, 110}, style(pal::go, pal::goDark, Color::white(), 36),
               kit::call(ctrl, [](EditorController& e) { e.testPlay(); }));
    ui::button(c, "SaveButton", "SAVE", {0.715f, 0.065f}, {190, 110}, plain,
               kit::call(ctrl, [](EditorController& e) { e.save(); }));
    ctrl->shareButton = ui::button(c, "ShareButton", "SHARE", {0.9f, 0.065f}, {190, 110},
                                   style(pal::accent, pal::accentDark, pal::ink, 34),
                                   kit::call(ctrl, [](EditorController& e) { e.share(); }));
    ctrl->toastText = ui::toast(c, "Toast", {0.5f, 0.5f}, {980, 70}, 38);

    // The share panel: the code, already on the clipboard.
    GameObject* share = kit::modal(c, "SharePanel");
    {
        Image* card = ui::card(share->transform(), "Card", {0.5f, 0.55f}, {940, 620});
        Transform* ct = card->transform();
        ui::label(ct, "Title", "SHARE THIS BOARD", {0.5f, 0.85f}, {860, 90}, 60, pal::ink);
        // Stays empty until share() writes the code into it and opens the panel.
        ctrl->shareCodeText = ui::label(ct, "Code", "", {0.5f, 0.6f}, {880, 90}, 44, pal::violet);
        ui::label(ct, "Copied", "Copied to the clipboard: a friend plays it with PLAY A CODE", {0.5f, 0.42f}, {860, 60}, 32,
                  pal::inkSoft);
        Button* close = ui::button(ct, "CloseButton", "DONE", {0.5f, 0.17f}, {420, 120}, style(pal::go, pal::goDark, Color::white()),
                                   [share] { share->SetActive(false); });
        kit::escapePresses(share, close);
    }
    ctrl->sharePanel = share;

    // The saved boards.
    GameObject* boards = kit::modal(c, "BoardsPanel");
    {
        Image* card = ui::card(boards->transform(), "Card", {0.5f, 0.52f}, {940, 1320});
        Transform* ct = card->transform();
        ui::label(ct, "Title", "YOUR BOARDS", {0.5f, 0.94f}, {860, 90}, 60, pal::ink);
        // The list is a node of its own because showBoards() destroys all its children; the title
        // and the two buttons below must stay outside it.
        RectTransform* list = ui::node(ct, "List", {0.0f, 0.22f}, {1.0f, 0.88f});
        ctrl->boardsList = list->gameObject();
        ui::button(ct, "NewButton", "NEW BOARD", {0.5f, 0.13f}, {500, 110}, style(pal::accent, pal::accentDark, pal::ink),
                   kit::call(ctrl, [](EditorController& e) { e.newBoard(); }));
        Button* close = ui::button(ct, "CloseButton", "CLOSE", {0.5f, 0.045f}, {340, 90}, plain,
                                   [boards] { boards->SetActive(false); });
        kit::escapePresses(boards, close);
    }
    ctrl->boardsPanel = boards;
}

// Must run before anything loads kEditorScene, the name that the mode's registry entry also uses.
void registerBoardEditorScene() { SceneManager::Register(kEditorScene, buildBoardEditorScene); }

}  // namespace cs::editor
