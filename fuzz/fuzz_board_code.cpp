// The board-code reader given any text: a refusal that names its kind, or a board that the game
// can build and whose own code reads back to the same board. Never a crash or a hang.
#include <string>

#include "FuzzSupport.h"
#include "frontend/BoardTemplates.h"
#include "parkingjam/board/Board.h"
#include "parkingjam/board/BoardCode.h"
#include "parkingjam/data/Templates.h"

using namespace cs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Templates& templates = []() -> const Templates& {
        Debug::setEchoToStderr(false);
        return ui::shippedBoardTemplates();
    }();
    const std::string raw(reinterpret_cast<const char*>(data), size);
    // Inputs with a first byte of 128 or more get a valid check, so the search reaches the reader of the
    // board itself instead of stopping at the check letters.
    const std::string sealed = size > 1 && data[0] >= 128 ? pj::sealBoardCode(raw.substr(1)) : std::string();
    const std::string& text = sealed.empty() ? raw : sealed;
    const pj::DecodedBoard d = pj::decodeBoardCode(text, templates);
    if (!d.ok()) {
        fuzz::require(!d.message.empty(), "a refusal without a message");
        fuzz::require(d.problem != pj::CodeProblem::None, "a refusal without a kind");
        return 0;
    }
    std::string again;
    try {
        (void)pj::boardFromLevel(d.level, templates);
        again = pj::encodeBoardCode(d.level, templates);
    } catch (const pj::BoardError&) {
        fuzz::require(false, "a code the reader accepted gives a board that cannot be built or coded");
    }
    const pj::DecodedBoard back = pj::decodeBoardCode(again, templates);
    fuzz::require(back.ok() && back.level == d.level, "a board changed on its way through its own code");
    return 0;
}
