// A board code from outside (pasted in the menu, given on the command line): read, proven, and
// handed to the parking-jam scene. A code is refused when it is damaged, of an unknown version, or
// describes an impossible board (one that cannot stand, or one with no way out).
#pragma once
#include <string>

#include "parkingjam/data/Templates.h"

namespace cs::editor {

const Templates& boardTemplates();

struct CodeCheck {
    bool ok = false;
    std::string refusal;  // "impossible board: no way out for the taxi ..."
    std::string code;     // normalised
    int optimum = -1;
};

// Reads and proves the code on the calling thread (the solver's search is capped); for the command
// line. Screens prove off the main thread with pj::SolverWorker.
CodeCheck checkCode(const std::string& code);

void handOverCode(const std::string& code, int optimum, const std::string& label, const std::string& origin,
                  const std::string& returnScene);

}  // namespace cs::editor
