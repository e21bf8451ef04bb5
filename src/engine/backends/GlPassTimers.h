// GPU time of the renderer's passes from GL timer queries. Results are read a few frames later
// and only when ready, so measuring never stalls the frame.
#pragma once
#include <epoxy/gl.h>

namespace cs {

class GlPassTimers {
  public:
    enum Pass { Shadow = 0, Scene = 1, UI = 2 };
    static constexpr int kPasses = 3;

    void init() {
        glGenQueries(kFrames * kPasses, &queries_[0][0]);
        ready_ = true;
    }
    void release() {
        if (ready_) glDeleteQueries(kFrames * kPasses, &queries_[0][0]);
        ready_ = false;
    }
    // Collects the oldest frame's results if the driver has them, then reuses its queries.
    void beginFrame() {
        if (!ready_) return;
        slot_ = (slot_ + 1) % kFrames;
        if (issued_[slot_]) {
            GLuint available = 0;
            glGetQueryObjectuiv(queries_[slot_][kPasses - 1], GL_QUERY_RESULT_AVAILABLE, &available);
            if (available) {
                for (int p = 0; p < kPasses; ++p) {
                    GLuint64 ns = 0;
                    glGetQueryObjectui64v(queries_[slot_][p], GL_QUERY_RESULT, &ns);
                    latest_[p] = static_cast<double>(ns) / 1.0e6;
                }
                hasLatest_ = true;
            }
            issued_[slot_] = false;
        }
    }
    void begin(Pass p) {
        if (ready_) glBeginQuery(GL_TIME_ELAPSED, queries_[slot_][p]);
    }
    void end() {
        if (!ready_) return;
        glEndQuery(GL_TIME_ELAPSED);
        issued_[slot_] = true;
    }
    bool latest(double out[kPasses]) const {
        if (!hasLatest_) return false;
        for (int p = 0; p < kPasses; ++p) out[p] = latest_[p];
        return true;
    }

  private:
    static constexpr int kFrames = 4;
    GLuint queries_[kFrames][kPasses] = {};
    bool issued_[kFrames] = {};
    double latest_[kPasses] = {};
    bool hasLatest_ = false;
    bool ready_ = false;
    int slot_ = 0;
};

}  // namespace cs
