/*
 * Gathers figures for each finished frame and turns them into one JSON report. Each call to record
 * appends the wall time to a series, reads the renderer's numbers from RenderStats::last(), and
 * lets keepIfLong decide whether the frame belongs among the longest ones. It must therefore run
 * once per frame, while those globals still describe that frame. Nothing is summarised until
 * write, which sorts copies of the sample lists and leaves the recorded data untouched, so
 * recording can go on afterwards.
 */
#include "engine/FrameStats.h"

#include <sys/resource.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Quality.h"
#include "engine/Render.h"
#include "engine/Scene.h"

namespace cs {
namespace {

// Keeps three decimals, so 16.66667 is written as 16.667.
double round3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

// CPU time of every thread of the process: with a software rasteriser that includes the pixels.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // A timeval of 2 s and 500000 us becomes 2500 ms.
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    // User and system time are added, so time spent in the kernel on the process's behalf counts
    // too.
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// The JSON library reads a list of pairs that each start with a string as an object, and the
// ordered variant keeps the keys in the order given here.
nlohmann::ordered_json toJson(const FrameTimeSummary& s) {
    return {{"mean", round3(s.mean)}, {"p50", round3(s.p50)}, {"p95", round3(s.p95)},
            {"p99", round3(s.p99)},   {"max", round3(s.max)}, {"frames", s.count}};
}

}  // namespace

// Takes the samples by value because it sorts them: write passes in frameMs_, whose recording
// order the series still needs.
FrameTimeSummary FrameStats::summarise(std::vector<double> v) {
    FrameTimeSummary s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.count = static_cast<long>(v.size());
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / static_cast<double>(v.size());
    auto rank = [&](double p) {
        // Nearest rank: the smallest sample with at least p of all samples at or below it.
        size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
        // With 10 samples, p = 0.95 gives ceil(9.5) = 10, so index 9, the largest; p = 0.50 gives
        // 5, so index 4. The lower clamp keeps the subtraction from wrapping below zero.
        return v[std::clamp<size_t>(k, 1, v.size()) - 1];
    };
    s.p50 = rank(0.50);
    s.p95 = rank(0.95);
    s.p99 = rank(0.99);
    s.max = v.back();
    return s;
}

void FrameStats::record(double frameMs, double at) {
    // A negative firstFrameMs_ means no frame has been set aside yet. The CPU baseline is taken at
    // the end of that frame, which keeps its cost out of the per-frame average.
    if (skipFirst_ && firstFrameMs_ < 0) {
        firstFrameMs_ = frameMs;
        processCpuAtStart_ = processCpuMs();
        return;
    }
    if (processCpuAtStart_ < 0) processCpuAtStart_ = processCpuMs();
    // Has to come before the push_back: keepIfLong uses the current size of frameMs_ as this
    // frame's index in the series.
    keepIfLong(frameMs, at);
    frameMs_.push_back(frameMs);
    const RenderStats& r = RenderStats::last();
    cpuMs_.push_back(r.cpuMs);
    triangles_ += r.triangles;
    drawCalls_ += r.drawCalls;
    // shadowRenders is a running counter, so only differences mean anything. If it stands at 12 on
    // the first counted frame and at 15 now, the report says 3.
    if (shadowRendersAtStart_ < 0) shadowRendersAtStart_ = r.shadowRenders;
    shadowRenders_ = r.shadowRenders - shadowRendersAtStart_;

    // A result far beyond any frame is a driver's garbage, not a measurement.
    if (r.passTimesValid && r.shadowMs + r.sceneMs + r.uiMs < 10000.0) {
        // The three lists grow together and stay equally long, which lets write test just one of
        // them. They can be shorter than frameMs_ when some frames had no valid pass times.
        shadowMs_.push_back(r.shadowMs);
        sceneMs_.push_back(r.sceneMs);
        uiMs_.push_back(r.uiMs);
    }
    // The scale over time: every change, and a sample each second so a flat line shows as one.
    const float scale = QualitySettings::renderScale();
    // A change also restarts the one-second interval: after samples at 0.0 and 0.4, a steady scale
    // is next sampled at 1.4 or later.
    if (scale_.empty() || scale_.back().scale != scale || at - lastScaleSampleAt_ >= 1.0) {
        scale_.push_back({at, scale, frameMs});
        lastScaleSampleAt_ = at;
    }
}

// Keeps longest_ sorted from longest to shortest and limited to kLongestKept entries, so the last
// entry is the one to beat.
void FrameStats::keepIfLong(double frameMs, double at) {
    const RenderStats& r = RenderStats::last();
    const bool drewShadow = shadowRendersBefore_ >= 0 && r.shadowRenders != shadowRendersBefore_;
    // Updated before the early return, otherwise a frame that is not kept would make the next one
    // look as if it had drawn the shadow map.
    shadowRendersBefore_ = r.shadowRenders;
    if (longest_.size() >= kLongestKept && frameMs <= longest_.back().ms) return;
    LongFrame f{static_cast<long>(frameMs_.size()),
                at,
                frameMs,
                Engine::lastPhases(),
                r.cpuMs,
                drewShadow,
                r.meshUploads,
                r.textureUploads,
                r.drawCalls,
                r.triangles,
                r.particles,
                r.uiQuads,
                r.renderScale,
                SceneManager::activeSceneName()};
    // Finds the first entry shorter than the new frame. Inserting 30 into 40, 30, 20 puts it
    // before the 20, so among equal times the earlier frame stays ahead.
    auto at_ = std::upper_bound(longest_.begin(), longest_.end(), frameMs,
                                [](double ms, const LongFrame& k) { return ms > k.ms; });
    longest_.insert(at_, std::move(f));
    if (longest_.size() > kLongestKept) longest_.pop_back();
}

// Returns false when the file cannot be opened or written, and fills error only if the caller
// passed a pointer.
bool FrameStats::write(const std::string& path, std::string* error) const {
    nlohmann::ordered_json j = toJson(summarise(frameMs_));
    // The field is still -1 if no first frame was set aside; the report then shows 0.
    j["firstFrameMs"] = round3(std::max(0.0, firstFrameMs_));
    j["over33ms"] = std::count_if(frameMs_.begin(), frameMs_.end(), [](double x) { return x > 33.0; });
    j["quality"] = QualitySettings::GetQualityLevel();
    j["renderCpuMs"] = toJson(summarise(cpuMs_));
    // Less sensitive to other programs on the machine than the wall-clock figures.
    j["allThreadsCpuMsPerFrame"] =
        frameMs_.empty()
            ? 0.0
            : round3((processCpuMs() - processCpuAtStart_) / static_cast<double>(frameMs_.size()));
    // At least 1, so a run without counted frames divides by one instead of zero.
    const double n = std::max<double>(1.0, static_cast<double>(frameMs_.size()));
    j["trianglesPerFrame"] = std::lround(triangles_ / n);
    j["drawCallsPerFrame"] = round3(drawCalls_ / n);
    j["shadowMapRenders"] = shadowRenders_;
    nlohmann::ordered_json passes = nlohmann::ordered_json::object();
    // Without any measured pass times, "passes" is written as an empty object rather than as rows
    // of zeros.
    if (!sceneMs_.empty()) {
        passes["shadow"] = toJson(summarise(shadowMs_));
        passes["scene"] = toJson(summarise(sceneMs_));
        passes["ui"] = toJson(summarise(uiMs_));
    }
    j["passes"] = passes;
    nlohmann::ordered_json scale = nlohmann::ordered_json::array();
    for (const ScaleSample& s : scale_)
        scale.push_back({{"t", round3(s.at)}, {"scale", round3(s.scale)}, {"frameMs", round3(s.frameMs)}});
    j["renderScale"] = scale;
    // The longest frames with what ran in them: the engine's phases (wall ms; "other" is the rest
    // of the frame: events, presenting and pacing), what the renderer sent and drew.
    nlohmann::ordered_json longest = nlohmann::ordered_json::array();
    for (const LongFrame& f : longest_) {
        const FramePhases& p = f.phases;
        // The sum of the timed phases; whatever the frame took beyond it becomes "other", clamped
        // at 0 in case the phases add up to more than the wall time.
        const double engine = p.input + p.starts + p.fixed + p.update + p.late + p.render + p.endOfFrame;
        longest.push_back({{"frame", f.index},
                           {"t", round3(f.at)},
                           {"ms", round3(f.ms)},
                           {"scene", f.scene},
                           {"phasesMs",
                            {{"input", round3(p.input)},
                             {"start", round3(p.starts)},
                             {"fixed", round3(p.fixed)},
                             {"update", round3(p.update)},
                             {"late", round3(p.late)},
                             {"render", round3(p.render)},
                             {"endOfFrame", round3(p.endOfFrame)},
                             {"other", round3(std::max(0.0, f.ms - engine))}}},
                           {"fixedSteps", p.fixedSteps},
                           {"componentsStarted", p.started},
                           {"sceneLoaded", p.sceneLoads > 0},
                           {"renderCpuMs", round3(f.renderCpuMs)},
                           {"shadowMapDrawn", f.shadowMapDrawn},
                           {"meshUploads", f.meshUploads},
                           {"textureUploads", f.textureUploads},
                           {"drawCalls", f.drawCalls},
                           {"triangles", f.triangles},
                           {"particles", f.particles},
                           {"uiQuads", f.uiQuads},
                           {"renderScale", round3(f.renderScale)}});
    }
    j["longestFrames"] = longest;
    // Every frame in order, so a stutter can be placed in time.
    nlohmann::ordered_json series = nlohmann::ordered_json::array();
    // One decimal is enough to place a stutter and keeps this longest list compact.
    for (double ms : frameMs_) series.push_back(std::round(ms * 10.0) / 10.0);
    j["series"] = series;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    out << j.dump(2) << '\n';
    // Flushing forces buffered data out now, so a failed write shows up in the check below instead
    // of going unnoticed in the destructor.
    out.flush();
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace cs
