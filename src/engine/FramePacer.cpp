#include "engine/FramePacer.h"

namespace cs {

void FramePacer::pace(int targetFps) {
    if (targetFps <= 0) {
        next_ = -1.0;
        return;
    }
    const double period = 1.0 / targetFps;
    const double t = now_();
    if (next_ < 0.0) {
        next_ = t + period;
        return;
    }
    if (t < next_) {
        sleep_(next_ - t);
        next_ += period;
    } else if (t - next_ > period) {
        next_ = t + period;  // more than a frame late: start counting again from now
    } else {
        next_ += period;
    }
}

}  // namespace cs
