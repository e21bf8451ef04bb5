// The frame cap on a simulated clock: frames that finish early wait for their slot, slow frames
// are not followed by a burst, and no cap means no waiting.
#include <gtest/gtest.h>

#include <vector>

#include "engine/FramePacer.h"

namespace cs {
namespace {

struct SimulatedLoop {
    double clock = 0.0;
    double slept = 0.0;
    FramePacer pacer{[this] { return clock; },
                     [this](double s) {
                         clock += s;
                         slept += s;
                     }};
    // Runs frames of the given work times and returns when each frame started.
    std::vector<double> run(const std::vector<double>& work, int fps) {
        std::vector<double> starts;
        for (double w : work) {
            starts.push_back(clock);
            clock += w;
            pacer.pace(fps);
        }
        return starts;
    }
};

TEST(FramePacer, FastFramesStartOneTargetPeriodApart) {
    SimulatedLoop loop;
    const auto starts = loop.run(std::vector<double>(120, 0.004), 60);
    for (size_t i = 2; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], 1.0 / 60, 1e-9) << i;
    EXPECT_GT(loop.slept, 100 * (1.0 / 60 - 0.004));
}

TEST(FramePacer, ASlowFrameIsNotMadeUpWithABurst) {
    SimulatedLoop loop;
    std::vector<double> work(40, 0.004);
    work[20] = 0.1;  // a six-frame hitch
    const auto starts = loop.run(work, 60);
    for (size_t i = 22; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - starts[i - 1], 1.0 / 60 - 1e-9) << "frame " << i << " came early";
}

TEST(FramePacer, FramesSlowerThanTheTargetNeverSleep) {
    SimulatedLoop loop;
    loop.run(std::vector<double>(30, 0.02), 60);
    EXPECT_EQ(loop.slept, 0.0);
}

TEST(FramePacer, NoTargetMeansNoCap) {
    SimulatedLoop loop;
    loop.run(std::vector<double>(30, 0.001), 0);
    EXPECT_EQ(loop.slept, 0.0);
}

}  // namespace
}  // namespace cs
