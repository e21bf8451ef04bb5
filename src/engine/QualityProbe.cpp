#include "engine/QualityProbe.h"

#include <algorithm>

namespace cs {

bool QualityProbe::isSoftwareRenderer(const std::string& name) {
    for (const char* s : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"})
        if (name.find(s) != std::string::npos) return true;
    return false;
}

int QualityProbe::initialLevel(const std::string& name, int memoryMB) {
    // Mesa's JIT rasteriser holds the frame budget with shadows at the smaller map, and the
    // warm-up drops them on a CPU that cannot; the interpreting ones start without.
    if (name.find("llvmpipe") != std::string::npos) return 1;
    if (isSoftwareRenderer(name)) return 0;
    if (memoryMB <= 4095) return 0;
    if (memoryMB > 6143) return 2;
    return 1;
}

int QualityProbe::afterWarmup(int level, double ms, double budgetMs, bool software) {
    if (ms > budgetMs * 1.1) return std::max(0, level - 1);
    if (!software && level < 2 && ms < budgetMs * 0.4) return level + 1;
    return level;
}

}  // namespace cs
