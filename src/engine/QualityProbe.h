// The default graphics quality of a machine, for a player who has not chosen one: a first guess
// from the renderer's name and memory, then a check against a short run of timed 3D frames. The
// player's own choice ("QualityLevel") always wins; the measured default is kept in
// "AutoQualityLevel" so later starts begin from it.
#pragma once
#include <string>

namespace cs {

class QualityProbe {
  public:
    // Mesa's CPU rasterisers and the like: every pixel is shaded on the CPU.
    static bool isSoftwareRenderer(const std::string& rendererName);
    // Before any frame was timed.
    static int initialLevel(const std::string& rendererName, int memoryMB);
    // After the warm-up at `level`: the median frame and budget in ms. Lower while over budget;
    // higher only on a real GPU with plenty of room.
    static int afterWarmup(int level, double medianFrameMs, double budgetMs, bool software);
    static constexpr int kWarmupSkip = 6;     // 3D frames left out (uploads, first shader use)
    static constexpr int kWarmupFrames = 20;  // 3D frames timed
};

}  // namespace cs
