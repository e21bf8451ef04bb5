// The frame-budget logic without a GPU: frame-time percentiles, the render-scale guard fed with
// made-up frame times, and the default quality a machine gets.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/FrameRateGuard.h"
#include "engine/FrameStats.h"
#include "engine/Quality.h"
#include "engine/QualityProbe.h"

namespace cs {
namespace {

// Feeds made-up times to three parts of the frame budget and checks what each decides. The
// FrameStats tests follow recorded times into percentiles and a written JSON report. The
// FrameRateGuard tests pass wall and GPU times to a guard and read its decision from
// QualitySettings, whose render scale is shared by the whole process. The guard decides on windows
// of 30 frames, so the frame counts there are mostly multiples of 30. The last test checks tables
// of starting quality levels and their correction after a warm-up.
TEST(FrameStats, SummaryUsesNearestRankPercentiles) {
    std::vector<double> v;
    for (int i = 1; i <= 100; ++i) v.push_back(i);  // shuffled order must not matter
    std::swap(v[0], v[99]);
    FrameTimeSummary s = FrameStats::summarise(v);
    EXPECT_DOUBLE_EQ(s.mean, 50.5);
    // Nearest rank returns a recorded value: rank 50 of 100 is 50, while averaging the two middle
    // values would give 50.5, as the mean does.
    EXPECT_DOUBLE_EQ(s.p50, 50);
    EXPECT_DOUBLE_EQ(s.p95, 95);
    EXPECT_DOUBLE_EQ(s.p99, 99);
    EXPECT_DOUBLE_EQ(s.max, 100);
    EXPECT_EQ(s.count, 100);

    FrameTimeSummary one = FrameStats::summarise({7.0});
    EXPECT_DOUBLE_EQ(one.p99, 7.0);
    EXPECT_EQ(FrameStats::summarise({}).count, 0);
}

// Frame numbers in the report start after the 300 ms first frame, so index i in `frames` is also
// the reported number.
TEST(FrameStats, ReportNamesTheLongestFramesLongestFirst) {
    FrameStats stats;
    stats.record(300.0, 0.0);  // the first frame builds the scene: reported apart, not among them
    std::vector<double> frames(40, 8.0);
    frames[7] = 50.0;
    frames[19] = 41.0;
    frames[33] = 45.0;
    for (size_t i = 0; i < frames.size(); ++i) frames[i] += static_cast<double>(i) * 0.01;  // no ties
    for (size_t i = 0; i < frames.size(); ++i) stats.record(frames[i], 0.1 * static_cast<double>(i + 1));
    const auto path = std::filesystem::temp_directory_path() / "curbside-longest-frames.json";
    std::string err;
    ASSERT_TRUE(stats.write(path.string(), &err)) << err;
    const nlohmann::json j = nlohmann::json::parse(std::ifstream(path));
    // Removed before the checks, so a failed assertion leaves no file behind.
    std::filesystem::remove(path);
    const nlohmann::json& longest = j["longestFrames"];
    ASSERT_EQ(longest.size(), FrameStats::kLongestKept);
    // With the offsets added these frames take 50.07, 45.33 and 41.19 ms.
    const int expected[3] = {7, 33, 19};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(longest[static_cast<size_t>(k)]["frame"].get<int>(), expected[k]);
    // The maximum is 50.07 and not 300, so the first frame is kept out of the summary too.
    EXPECT_DOUBLE_EQ(longest[0]["ms"].get<double>(), j["max"].get<double>());
    for (size_t k = 1; k < longest.size(); ++k)
        EXPECT_GE(longest[k - 1]["ms"].get<double>(), longest[k]["ms"].get<double>());
    // The rest are the longest of the plain frames: the last ones, as each is a little longer.
    EXPECT_EQ(longest[3]["frame"].get<int>(), 39);
    // These keys must be present even though `record` was given nothing but times here.
    for (const char* k : {"phasesMs", "fixedSteps", "meshUploads", "textureUploads", "shadowMapDrawn", "scene"})
        EXPECT_TRUE(longest[0].contains(k)) << k;
}

class FrameRateGuardTest : public ::testing::Test {
  protected:
    // The scale is static state that outlives a guard, so it is reset on both sides of each test.
    void SetUp() override { QualitySettings::setRenderScale(1.0f); }
    void TearDown() override { QualitySettings::setRenderScale(1.0f); }
    // Frames of a fixed wall time; the GPU share scales with the drawn area like pixel work does.
    void run(FrameRateGuard& g, int frames, double ms, double gpuAtFullScale = 0.0) {
        for (int i = 0; i < frames; ++i) {
            // Read again for every frame, because the guard may have changed it in the frame
            // before: at 0.85 the GPU share falls to 0.7225 of its full-scale time.
            const double s = QualitySettings::renderScale();
            g.onFrame(ms, gpuAtFullScale * s * s, ms / 1000.0);
        }
    }
};

// The GPU time is 0 throughout, and the guard still steps down, so a zero does not count as little
// GPU work.
TEST_F(FrameRateGuardTest, SlowFramesLowerTheScaleStepByStepDownToTheFloor) {
    FrameRateGuard g;
    run(g, 29, 24.0);
    EXPECT_EQ(QualitySettings::renderScale(), 1.0f) << "no decision before a full window";
    run(g, 1, 24.0);
    EXPECT_EQ(QualitySettings::renderScale(), 0.85f);
    run(g, 30, 24.0);
    EXPECT_EQ(QualitySettings::renderScale(), 0.7f);
    run(g, 30 * 10, 40.0);
    EXPECT_EQ(QualitySettings::renderScale(), QualitySettings::kMinRenderScale);
}

// One window at 45 ms goes from 1.0 straight to 0.7, skipping the 0.85 that 24 ms frames stop at.
TEST_F(FrameRateGuardTest, FarOverBudgetTakesTwoStepsAtOnce) {
    FrameRateGuard g;
    run(g, 30, 45.0);
    EXPECT_EQ(QualitySettings::renderScale(), 0.7f);
}

TEST_F(FrameRateGuardTest, SingleHitchesNeverCostResolution) {
    FrameRateGuard g;
    // Three frames in every 30 take 80 ms, which lifts the average to 17 ms while the median stays
    // at 10. A decision based on the average would be swayed by the hitches.
    for (int i = 0; i < 300; ++i) g.onFrame(i % 10 == 0 ? 80.0 : 10.0, 0.0, 0.016);
    EXPECT_EQ(QualitySettings::renderScale(), 1.0f);
}

TEST_F(FrameRateGuardTest, RaisesAgainOnlyAfterTheHoldAndWhenTheNextStepFits) {
    FrameRateGuard g;
    run(g, 30, 24.0);  // down to 0.85
    ASSERT_EQ(QualitySettings::renderScale(), 0.85f);
    // Cheap frames, but within the hold time after the step down: stays.
    run(g, 30 * 4, 8.0, 6.0);
    EXPECT_EQ(QualitySettings::renderScale(), 0.85f);
    // 1200 frames of 8 ms add 9.6 s to the 0.96 s already run.
    run(g, 30 * 40, 8.0, 6.0);  // past the 8 s hold
    EXPECT_EQ(QualitySettings::renderScale(), 1.0f);
}

// 1200 frames of 15 ms last 18 s, longer than the hold, so only the predicted cost can be what
// prevents the raise. Dividing by 0.85 squared cancels the scaling in `run`, which then reports
// exactly 15 ms of GPU time.
TEST_F(FrameRateGuardTest, NoRaiseWhenTheNextStepWouldMissTheBudget) {
    FrameRateGuard g;
    run(g, 30, 24.0);
    ASSERT_EQ(QualitySettings::renderScale(), 0.85f);
    // 15 ms frames all spent on pixels: at full scale that is over 20 ms.
    run(g, 30 * 40, 15.0, 15.0 / (0.85 * 0.85));
    EXPECT_EQ(QualitySettings::renderScale(), 0.85f);
}

TEST_F(FrameRateGuardTest, SlowFramesWithLittleGpuWorkKeepTheScale) {
    FrameRateGuard g;
    for (int i = 0; i < 300; ++i) g.onFrame(24.0, 4.0, 0.024);  // 20 ms spent elsewhere
    EXPECT_EQ(QualitySettings::renderScale(), 1.0f);
    // The wall time is unchanged; only the larger GPU share, 14 of 24 ms, makes a lower scale
    // worthwhile.
    for (int i = 0; i < 30; ++i) g.onFrame(24.0, 14.0, 0.024);
    EXPECT_EQ(QualitySettings::renderScale(), 0.85f);
}

// The cap is about 0.667, so 0.7 is too high and the next step, 0.6, is taken. It applies on the
// first frame, without waiting for a window.
TEST_F(FrameRateGuardTest, LevelBuilderRequestCapsTheScale) {
    FrameRateGuard g;
    FrameRateGuard::requestCap(720.0f / 1080.0f);
    g.onFrame(10.0, 0.0, 0.016);
    EXPECT_LE(QualitySettings::renderScale(), 720.0f / 1080.0f);
    EXPECT_EQ(QualitySettings::renderScale(), 0.6f);
}

TEST(QualityProbe, DefaultLevelFromRendererAndWarmup) {
    struct Case {
        const char* renderer;
        int memoryMB;
        int initial;
    };
    // The renderer name can outweigh memory: llvmpipe gets level 1 even with 2048 MB, while
    // Mali-G52 with 3000 MB gets 0.
    const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", 16384, 1},
                          {"llvmpipe (LLVM 15.0.6, 256 bits)", 2048, 1},
                          {"softpipe", 8192, 0},
                          {"Mesa Intel(R) UHD Graphics 620", 16384, 2},
                          {"AMD Radeon RX 580", 5000, 1},
                          {"Mali-G52", 3000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(QualityProbe::initialLevel(c.renderer, c.memoryMB), c.initial) << c.renderer;

    struct Warm {
        int level;
        double ms;
        bool software;
        int kept;
    };
    // Against a budget of about 16.7 ms, the level moves by one at most: 30 ms at level 2 gives 1,
    // not 0. Fast hardware rises from 1 to 2 at 5 ms, but a software renderer stays at 0 with the
    // same time.
    const Warm warm[] = {{2, 30.0, false, 1}, {1, 19.0, false, 0}, {0, 40.0, true, 0},
                         {1, 5.0, false, 2},  {0, 5.0, true, 0},   {1, 12.0, false, 1}};
    for (const Warm& w : warm)
        EXPECT_EQ(QualityProbe::afterWarmup(w.level, w.ms, 1000.0 / 60.0, w.software), w.kept)
            << w.level << " at " << w.ms << " ms";
}

}  // namespace
}  // namespace cs
