// Keeps a windowed run near its frame budget by changing the 3D render scale: down one step when
// frames stay slow, back up when the frames measured would still fit at the next step. It reads
// the median of a window of frames, so a single hitch never costs resolution, and it logs each
// change. Pure logic: the renderer feeds it, tests feed it made-up frame times.
#pragma once
#include <string>
#include <vector>

namespace cs {

class FrameRateGuard {
  public:
    struct Config {
        double budgetMs = 1000.0 / 60.0;
        double slowFactor = 1.12;    // median above budget x this: step down
        double roomFactor = 0.75;    // step up when the next step is predicted under budget x this
        int window = 30;             // frames per decision
        double holdUpSeconds = 8.0;  // after stepping down, no step back up for this long
    };
    static constexpr float kSteps[] = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f};

    FrameRateGuard() = default;
    explicit FrameRateGuard(Config c) : config_(c) {}

    // One frame: its wall time and, when known, the GPU time of its passes (0 = unknown). Returns
    // true when the render scale changed (QualitySettings::renderScale holds the new one).
    bool onFrame(double frameMs, double gpuMs, double dtSeconds);
    // A caller that saw low frame rates on its own (the level builder's check) asks for a render
    // scale no higher than this.
    void capScale(float scale, const std::string& why);
    static void requestCap(float scale) { pendingCap_ = scale; }

    const Config& config() const { return config_; }

  private:
    void setStep(int step, const std::string& why);
    int currentStep() const;

    Config config_;
    std::vector<double> frames_, gpu_;
    double holdUp_ = 0.0;
    static inline float pendingCap_ = 0.0f;
};

}  // namespace cs
