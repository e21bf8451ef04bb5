/*
 * Turns a board code given as text into a proven board, or into a refusal worded for the player.
 * checkCode decodes the text, builds the board and solves it on the calling thread, returning at
 * the first step that fails. handOverCode checks nothing itself: it leaves the code, its optimum
 * and the way back in GameManager's handedBoard.
 */
#include "editor/SharedCodes.h"

#include <exception>

#include "core/GameManager.h"
#include "editor/VerdictText.h"
#include "engine/Log.h"
#include "frontend/BoardTemplates.h"
#include "parkingjam/board/BoardCode.h"
#include "parkingjam/board/SolverWorker.h"

namespace cs::editor {

const Templates& boardTemplates() { return ui::shippedBoardTemplates(); }

CodeCheck checkCode(const std::string& code) {
    const Templates& t = boardTemplates();
    CodeCheck c;
    const pj::DecodedBoard d = pj::decodeBoardCode(code, t);
    if (!d.ok()) {
        c.refusal = std::string(pj::codeProblemName(d.problem)) + ": " + d.message;
        return c;
    }
    const pj::Board board = pj::boardFromLevel(d.level, t);
    const pj::Goal goal = d.level.isCarOutLevel ? pj::Goal::CarOut : pj::Goal::AllOut;
    const pj::Verdict v = pj::verdictOf(board, pj::solve(board, goal));
    // Only a proven dead end is refused here. A verdict of Unknown, where the search gave up,
    // still passes, so ok does not promise a known solution.
    if (v.kind == pj::Verdict::Kind::NoWayOut) {
        c.refusal = std::string(pj::codeProblemName(pj::CodeProblem::ImpossibleBoard)) + ": " +
                    lowerFirst(verdictHeadline(v, board, t)) + " (" + verdictReason(v, board, t) + ")";
        return c;
    }
    c.ok = true;
    c.code = pj::normaliseBoardCode(code);
    c.optimum = v.moves;
    return c;
}

void handOverCode(const std::string& code, int optimum, const std::string& label, const std::string& origin,
                  const std::string& returnScene) {
    HandedBoard h;
    h.code = code;
    h.label = label;
    h.origin = origin;
    h.returnScene = returnScene;
    h.backLabel = returnScene == "MainMenu" ? "HOME" : "BACK";
    h.optimum = optimum;
    GameManager::Instance().handedBoard = std::move(h);
}

}  // namespace cs::editor
