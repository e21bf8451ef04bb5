// Frame-time recording for "it stutters" reports: every frame's wall time, the renderer's pass
// times and the 3D render scale, summarised as mean and percentiles and written as JSON.
#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace cs {

struct FrameTimeSummary {
    double mean = 0, p50 = 0, p95 = 0, p99 = 0, max = 0;
    long count = 0;
};

class FrameStats {
  public:
    // Percentiles by nearest rank over the samples (ms); all zero when there are none.
    static FrameTimeSummary summarise(std::vector<double> samples);

    // One finished frame: its wall time and where in the run it ended (seconds since the start).
    // The GPU pass times come from RenderStats::last() when the renderer measured them.
    void record(double frameMs, double atSeconds);
    // The first frame carries the scene build; it is reported on its own, not in the percentiles.
    void setSkipFirst(bool skip) { skipFirst_ = skip; }
    bool write(const std::string& path, std::string* error) const;
    long frames() const { return static_cast<long>(frameMs_.size()); }
    const std::vector<double>& frameTimes() const { return frameMs_; }

    // How many of the longest frames the report describes.
    static constexpr std::size_t kLongestKept = 10;

  private:
    // One of the longest frames and what ran in it.
    struct LongFrame {
        long index;  // frame number in the series (0 = the first counted frame)
        double at, ms;
        FramePhases phases;
        double renderCpuMs;
        bool shadowMapDrawn;
        int meshUploads, textureUploads, drawCalls, triangles, particles, uiQuads;
        float renderScale;
        std::string scene;
    };
    void keepIfLong(double frameMs, double at);
    std::vector<LongFrame> longest_;  // at most kLongestKept, longest first
    long shadowRendersBefore_ = -1;
    struct ScaleSample {
        double at;
        float scale;
        double frameMs;
    };
    std::vector<double> frameMs_;
    std::vector<double> shadowMs_, sceneMs_, uiMs_;
    std::vector<double> cpuMs_;
    double triangles_ = 0, drawCalls_ = 0;
    long shadowRendersAtStart_ = -1, shadowRenders_ = 0;
    std::vector<ScaleSample> scale_;
    double firstFrameMs_ = -1;
    double processCpuAtStart_ = -1;  // ms of CPU time of every thread when the counted frames began
    double lastScaleSampleAt_ = -1e9;
    bool skipFirst_ = true;
};

}  // namespace cs
