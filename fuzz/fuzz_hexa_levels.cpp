// The hexa-parking level-pack reader and its structural checks given any text: a clear error, or
// records the checks judge and that read back after writing. The writer rounds positions to
// millimetres, so what must hold is that a written pack reads and writes again to the same text.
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
    const std::string text = hexa::levelPackToJson(levels);
    std::vector<hexa::LevelRecord> again;
    try {
        again = hexa::parseLevelPack(text);
    } catch (const std::runtime_error&) {
        fuzz::require(false, "a hexa pack the reader accepted does not read back after writing");
    }
    fuzz::require(hexa::levelPackToJson(again) == text, "a written hexa pack does not write again the same");
    return 0;
}
