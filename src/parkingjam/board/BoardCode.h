// Board codes: a parking-jam board as a short text a player can read out to a friend. Letters and
// digits of a read-aloud alphabet (no I, L, O or U; those typed by mistake are read as 1, 1, 0),
// a version letter first and a check of four letters last, so a wrong, missing or swapped letter is
// caught. A code names the patch, its look, the level kinds, the vehicles, the hurdles and water,
// the train track and the walks of the pedestrians; the record it gives back is the board's record
// with the vehicles listed in cell order.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs::pj {

inline constexpr int kBoardCodeVersion = 1;

enum class CodeProblem : std::uint8_t {
    None,
    Damaged,         // a letter is not of the alphabet, or the check does not match
    UnknownVersion,  // the check matches, but the code was written by a later version
    ImpossibleBoard, // well formed, but the board cannot stand (overlaps, off the board, ...)
};

// "damaged code", "unknown code version", "impossible board".
const char* codeProblemName(CodeProblem p);

struct DecodedBoard {
    CodeProblem problem = CodeProblem::None;
    std::string message;  // for a refused code: what is wrong, in a player's words
    LevelData level;
    bool ok() const { return problem == CodeProblem::None; }
};

// The code of a record, or BoardError naming what a code cannot hold (an off-grid vehicle, a
// pedestrian route that is neither a lane nor a margin walk, a scaled hurdle, ...).
std::string encodeBoardCode(const LevelData& level, const Templates& templates);
// Never throws; any text gives either a board or a refusal that says which of the three it is.
DecodedBoard decodeBoardCode(std::string_view code, const Templates& templates);

// The code as typed by a person: upper case, the look-alike letters mapped, spaces and dashes
// dropped. Empty when a character has no reading.
std::string normaliseBoardCode(std::string_view code);

// Letters of the alphabet with the four check letters appended: for codes written letter by
// letter (tests of what a later version or a forged code does). Empty for a letter with no reading.
std::string sealBoardCode(std::string_view body);

}  // namespace cs::pj
