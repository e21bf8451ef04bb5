#include "engine/FrameRateGuard.h"

#include <algorithm>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Quality.h"

namespace cs {
namespace {

constexpr int kStepCount = static_cast<int>(sizeof(FrameRateGuard::kSteps) / sizeof(float));

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

std::string fmt(const char* f, double a, double b = 0, double c = 0, double d = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

}  // namespace

int FrameRateGuard::currentStep() const {
    const float s = QualitySettings::renderScale();
    int best = 0;
    for (int i = 0; i < kStepCount; ++i)
        if (kSteps[i] >= s - 1e-4f) best = i;
    return best;
}

void FrameRateGuard::setStep(int step, const std::string& why) {
    step = std::clamp(step, 0, kStepCount - 1);
    const float from = QualitySettings::renderScale();
    const float to = kSteps[step];
    if (from == to) return;
    QualitySettings::setRenderScale(to);
    frames_.clear();
    gpu_.clear();
    Debug::Log(fmt("Frame-rate guard: render scale %.2f -> %.2f", from, to) + " (" + why + ")");
}

void FrameRateGuard::capScale(float scale, const std::string& why) {
    int step = currentStep();
    while (step + 1 < kStepCount && kSteps[step] > scale + 1e-4f) ++step;
    if (step != currentStep()) {
        holdUp_ = config_.holdUpSeconds;
        setStep(step, why);
    }
}

bool FrameRateGuard::onFrame(double frameMs, double gpuMs, double dt) {
    const float before = QualitySettings::renderScale();
    if (pendingCap_ > 0.0f) {
        const float cap = pendingCap_;
        pendingCap_ = 0.0f;
        capScale(cap, "low frame rate while the level was built");
    }
    holdUp_ = std::max(0.0, holdUp_ - dt);
    frames_.push_back(frameMs);
    gpu_.push_back(gpuMs);
    if (static_cast<int>(frames_.size()) < config_.window) return QualitySettings::renderScale() != before;

    const double m = median(frames_);
    const double g = median(gpu_);
    const int step = currentStep();
    const double budget = config_.budgetMs;
    // Slow frames whose GPU passes are a small share are slow elsewhere (a level being built, the
    // machine busy): fewer pixels would not make them faster.
    const bool pixelBound = g <= 0.0 || g > m * 0.35;
    if (m > budget * config_.slowFactor && step + 1 < kStepCount && pixelBound) {
        // Far over budget: two steps at once, so a slow machine gets there in a second or two.
        const int by = m > budget * 1.6 && step + 2 < kStepCount ? 2 : 1;
        holdUp_ = config_.holdUpSeconds;
        setStep(step + by, fmt("median frame %.1f ms, budget %.1f ms", m, budget));
    } else if (step > 0 && holdUp_ <= 0.0 && m <= budget * 1.05) {
        // Pixel work grows with the area drawn; with GPU times that is what scales, else the frame.
        const double r = static_cast<double>(kSteps[step - 1]) / static_cast<double>(kSteps[step]);
        const double predicted = (g > 0.0 ? g : m) * r * r;
        if (predicted < budget * config_.roomFactor)
            setStep(step - 1, fmt("median frame %.1f ms, %.1f ms predicted at the next step", m, predicted));
    }
    if (static_cast<int>(frames_.size()) >= config_.window) {
        frames_.clear();
        gpu_.clear();
    }
    return QualitySettings::renderScale() != before;
}

}  // namespace cs
