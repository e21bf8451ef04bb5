// --frame-stats on the real binary: headless it reports the summary, and in a window with a forced
// per-frame cost the frame-rate guard lowers the 3D render scale and the report shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace cs {
namespace {
namespace fs = std::filesystem;

nlohmann::json runWithStats(const std::string& name, const std::string& extraArgs,
                            const std::string& settings) {
    const fs::path dir = fs::temp_directory_path() / ("curbside-framestats-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path settingsFile = dir / "settings.json";
    std::ofstream(settingsFile) << settings;
    const fs::path stats = dir / "stats.json";
    const std::string bin = std::string(CURBSIDE_BINARY_DIR) + "/curbside";
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + bin + "' --data-dir '" +
                            dir.string() + "' --settings '" + settingsFile.string() + "' --frame-stats '" +
                            stats.string() + "' " + extraArgs + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(stats);
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(FrameStatsRun, HeadlessRunWritesTheSummary) {
    nlohmann::json j = runWithStats("headless", "--headless --seconds 1", "{}");
    ASSERT_TRUE(j.is_object());
    for (const char* k : {"mean", "p50", "p95", "p99", "max"}) {
        ASSERT_TRUE(j.contains(k)) << k;
        EXPECT_GE(j[k].get<double>(), 0.0) << k;
    }
    EXPECT_LE(j["p50"].get<double>(), j["p99"].get<double>());
    EXPECT_LE(j["p99"].get<double>(), j["max"].get<double>());
    EXPECT_EQ(j["series"].size(), j["frames"].get<size_t>());
    EXPECT_EQ(j["frames"].get<int>(), 59) << "60 frames of 1/60 s, the first reported on its own";
    ASSERT_FALSE(j["renderScale"].empty());
    EXPECT_EQ(j["renderScale"][0]["scale"].get<double>(), 1.0);
    // The longest frame is named with the phases that ran in it.
    ASSERT_FALSE(j["longestFrames"].empty());
    const nlohmann::json& worst = j["longestFrames"][0];
    EXPECT_DOUBLE_EQ(worst["ms"].get<double>(), j["max"].get<double>());
    // The series holds each frame to 0.1 ms and "max" to 0.001 ms, both rounded from the same time.
    EXPECT_NEAR(j["series"][worst["frame"].get<size_t>()].get<double>(), j["max"].get<double>(), 0.0501);
    double phases = 0;
    for (const char* k : {"input", "start", "fixed", "update", "late", "render", "endOfFrame", "other"}) {
        ASSERT_TRUE(worst["phasesMs"].contains(k)) << k;
        phases += worst["phasesMs"][k].get<double>();
    }
    EXPECT_NEAR(phases, worst["ms"].get<double>(), 0.05) << worst.dump();
}

TEST(FrameStatsRun, ForcedFrameCostMakesTheGuardLowerTheRenderScale) {
    // The guard decides on 30 frames; with 40 ms frames that is 1.2 s, and 8 s of window time leaves
    // room for a machine several times slower than this one (a busy CI box).
    nlohmann::json j = runWithStats("guard", "--scene MainMenu --seconds 8", R"({"debugFrameCostMs": 40})");
    ASSERT_TRUE(j.is_object());
    EXPECT_GT(j["p50"].get<double>(), 40.0);
    double lowest = 1.0;
    for (const auto& s : j["renderScale"]) lowest = std::min(lowest, s["scale"].get<double>());
    EXPECT_LT(lowest, 1.0) << j["renderScale"].dump();
}

}  // namespace
}  // namespace cs
