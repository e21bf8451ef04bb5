// The hexa-parking level-pack reader and its structural checks given any text: a clear error, or
// records the checks judge and that survive a write and a read unchanged.
#include <stdexcept>

#include "FuzzSupport.h"
#include "hexa/data/HexaLevelData.h"

using namespace cs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<hexa::LevelRecord> levels;
    try {
        levels = hexa::parseLevelPack(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (const auto& l : levels) (void)hexa::structuralProblems(l);
    std::vector<hexa::LevelRecord> again;
    try {
        again = hexa::parseLevelPack(hexa::levelPackToJson(levels));
    } catch (const std::runtime_error&) {
        fuzz::require(false, "a hexa pack the reader accepted does not read back after writing");
    }
    fuzz::require(again == levels, "a hexa pack changed on its way through the writer");
    return 0;
}
