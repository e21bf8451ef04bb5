// The solver's verdict in the editor's words: "Solvable in 7 moves", "No way out for the taxi" and
// why ("a cone blocks it both ways", "the sedan and the minivan hold it in"), "Thinking…".
#pragma once
#include <string>

#include "parkingjam/board/SolverWorker.h"
#include "parkingjam/data/Templates.h"

namespace cs::editor {

std::string verdictHeadline(const pj::Verdict& v, const pj::Board& board, const Templates& t);
std::string verdictReason(const pj::Verdict& v, const pj::Board& board, const Templates& t);
std::string lowerFirst(std::string s);

}  // namespace cs::editor
