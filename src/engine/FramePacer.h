// Keeps a windowed loop at its target frame rate when nothing else does (vsync off, or a display
// faster than the target): after each frame it sleeps until the next frame is due. Frames that run
// late are not made up for with a burst of short ones. The clock and the sleep are handed in, so
// the pacing can be checked on a simulated clock.
#pragma once
#include <functional>

namespace cs {

class FramePacer {
  public:
    using Clock = std::function<double()>;      // seconds
    using Sleep = std::function<void(double)>;  // seconds
    FramePacer(Clock now, Sleep sleep) : now_(std::move(now)), sleep_(std::move(sleep)) {}
    // Call once per frame, after presenting it. targetFps <= 0: no cap.
    void pace(int targetFps);

  private:
    Clock now_;
    Sleep sleep_;
    double next_ = -1.0;
};

}  // namespace cs
