/*
 * Checks a pasted board code and offers the board for play. check() decodes the text and either
 * shows why it was refused or stores the normalised code and hands the board to a solver worker.
 * Update() polls that worker each frame, and its one verdict either refuses the board or reveals
 * the play button. play() passes the stored code and the move count on to the parking-jam scene.
 * openCodePanel() must assign the text widgets before it calls check().
 */
#include "editor/CodePanel.h"

#include "core/AppOptions.h"

#include "editor/SharedCodes.h"
#include "editor/VerdictText.h"
#include "engine/Clipboard.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "frontend/ScreenKit.h"
#include "parkingjam/board/BoardCode.h"
#include "services/LMAnalytics.h"

namespace cs::editor {
namespace {
namespace pal = ui::palette;
}

void CodePanel::check(const std::string& text) {
    const Templates& t = boardTemplates();
    // Keeps the displayed code within 64 characters: a 70-character text becomes its first 61 plus
    // three dots. Decoding below still uses the whole text.
    const std::string shown = text.size() > 64 ? text.substr(0, 61) + "..." : text;
    if (codeText) codeText->text = shown.empty() ? "(the clipboard is empty)" : shown;
    const pj::DecodedBoard d = pj::decodeBoardCode(text, t);
    if (!d.ok()) {
        if (statusText)
            statusText->text = text.empty() ? "Copy a board code first, then try again"
                                            : std::string("Refused - ") + pj::codeProblemName(d.problem) + ": " + d.message;
        LMAnalytics::NewDesignEvent("code_refused", static_cast<float>(d.problem));
        return;
    }
    // Reached only for a code that decoded, so a non-empty code_ is what play() takes as its
    // permission to start.
    code_ = pj::normaliseBoardCode(text);
    board_ = pj::boardFromLevel(d.level, t);
    solver_ = std::make_unique<pj::SolverWorker>(pj::SolveOptions{2'000'000, nullptr});
    solver_->submit(board_, d.level.isCarOutLevel ? pj::Goal::CarOut : pj::Goal::AllOut);
    if (AppOptions::get().headless) solver_->waitReady();  // fixed-clock runs replay frame for frame
    if (statusText) statusText->text = "Thinking…";
}

void CodePanel::Update() {
    // A null solver_ means that no proof is pending. Resetting it after the first verdict makes
    // the lines below run once per check.
    if (!solver_) return;
    const auto v = solver_->poll();
    if (!v) return;
    solver_.reset();
    if (v->kind == pj::Verdict::Kind::NoWayOut) {
        if (statusText)
            statusText->text = std::string("Refused - ") + pj::codeProblemName(pj::CodeProblem::ImpossibleBoard) + ": " +
                               lowerFirst(verdictHeadline(*v, board_, boardTemplates()));
        LMAnalytics::NewDesignEvent("code_refused", static_cast<float>(pj::CodeProblem::ImpossibleBoard));
        return;
    }
    // -1 stands for an unknown optimum. The board stays playable then, and play() passes the -1 on
    // to the handover and the analytics event.
    optimum_ = v->kind == pj::Verdict::Kind::Solvable ? v->moves : -1;
    if (statusText) statusText->text = v->kind == pj::Verdict::Kind::Solvable ? verdictHeadline(*v, board_, boardTemplates())
                                                                              : "Too big to prove - play it anyway";
    if (playButton) playButton->SetActive(true);
}

void CodePanel::play() {
    if (code_.empty()) return;
    handOverCode(code_, optimum_, "SHARED BOARD", "code", returnScene);
    LMAnalytics::NewDesignEvent("code_played", static_cast<float>(optimum_));
    SceneManager::LoadScene("ParkingJam");
}

void CodePanel::close() {
    // The worker goes first, then the panel's parent, which is the canvas root holding the dimmer
    // and the card too.
    solver_.reset();
    if (GameObject* root = gameObject()->transform()->parent() ? gameObject()->transform()->parent()->gameObject() : nullptr)
        root->Destroy();
}

// Covers the ways out that bypass close(). Resetting a pointer that is already empty does nothing.
void CodePanel::OnDestroy() { solver_.reset(); }

CodePanel* openCodePanel(const std::string& returnScene) {
    GameObject* root = ui::canvasRoot("CodePanelCanvas", 40);
    Transform* c = root->transform();
    GameObject* dim = kit::modal(c, "Dim");
    dim->SetActive(true);
    // The panel object must stay a direct child of the canvas root, because close() destroys its
    // parent.
    GameObject* go = GameObject::Create("CodePanel", c);
    auto* panel = go->AddComponent<CodePanel>();
    panel->returnScene = returnScene;
    Image* card = ui::card(c, "Card", {0.5f, 0.55f}, {940, 700});
    Transform* ct = card->transform();
    ui::label(ct, "Title", "PLAY A CODE", {0.5f, 0.87f}, {860, 90}, 62, pal::ink);
    panel->codeText = ui::label(ct, "Code", "", {0.5f, 0.7f}, {880, 80}, 40, pal::violet);
    panel->statusText = ui::label(ct, "Status", "", {0.5f, 0.52f}, {880, 70}, 36, pal::inkSoft);
    Button* play = ui::button(ct, "PlayButton", "PLAY", {0.5f, 0.3f}, {460, 130}, kit::style(pal::go, pal::goDark),
                              kit::call(*panel, &CodePanel::play));
    play->gameObject()->SetActive(false);
    panel->playButton = play->gameObject();
    Button* close = ui::button(ct, "CloseButton", "CLOSE", {0.5f, 0.1f}, {320, 100},
                               kit::style(pal::line, pal::cardShade, pal::ink, 40), kit::call(*panel, &CodePanel::close));
    kit::escapePresses(dim, close);
    // Comes last because check() skips widgets that are still null, so an earlier call would lose
    // its messages.
    panel->check(Clipboard::text());
    return panel;
}

}  // namespace cs::editor
