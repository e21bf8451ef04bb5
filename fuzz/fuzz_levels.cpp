// The level-pack reader and the content checks given any text: either a clear error or records
// that the checks judge and that survive a write and a read unchanged.
#include <stdexcept>

#include "FuzzSupport.h"
#include "frontend/BoardTemplates.h"
#include "parkingjam/data/ContentCheck.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

using namespace cs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Templates& templates = []() -> const Templates& {
        Debug::setEchoToStderr(false);
        return ui::shippedBoardTemplates();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<LevelData> levels;
    try {
        levels = levelPackFromText(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    (void)checkLevelPack(levels, templates, "fuzz.json");
    std::vector<LevelData> again;
    try {
        again = levelPackFromText(levelPackToText(levels));
    } catch (const std::runtime_error& e) {
        fuzz::require(false, "a pack the reader accepted does not read back after writing");
    }
    fuzz::require(again == levels, "a pack changed on its way through the writer");
    return 0;
}
