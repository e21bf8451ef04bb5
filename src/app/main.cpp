// The curbside binary: parses the command line, applies settings, then runs the scene chain
// windowed (real frame time) or headless (fixed frame time, no devices).
#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "core/AppOptions.h"
#include "core/ModeRegistry.h"
#include "core/Settings.h"
#include "engine/Engine.h"
#include "engine/FramePacer.h"
#include "engine/FrameStats.h"
#include "engine/Log.h"
#include "engine/MemoryStats.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/UiAutomation.h"
#include "scenes/GameScenes.h"
#include "services/AnalyticsModules.h"
#include "services/LMDebugConsole.h"
#include "services/ServiceModules.h"
#ifdef CURBSIDE_HAS_BACKENDS
#include "engine/backends/WindowBackend.h"
#endif

namespace {

bool parseSize(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace cs;
    CLI::App cli{"Curbside - a car-parking puzzle game"};
    AppOptions& opt = AppOptions::get();
    std::string size, settingsPath, logPath, dataDir;
    cli.add_flag("--headless", opt.headless, "Run without window or devices, on a fixed clock");
    cli.add_option("--data-dir", dataDir, "Folder for the save file and preferences");
    cli.add_option("--settings", settingsPath, "Settings file (JSON)");
    cli.add_option("--scene", opt.scene, "Open this scene first");
    cli.add_option("--seconds", opt.seconds, "Run this many seconds, then exit")->check(CLI::NonNegativeNumber);
    cli.add_option("--fixed-dt", opt.fixedDt, "Frame time of a headless run")->check(CLI::Range(0.001, 0.5));
    cli.add_option("--screenshot", opt.screenshot, "Write the last frame as PNG at exit");
    cli.add_option("--log", logPath, "Also write the engine log to this file");
    cli.add_flag("--offline", opt.offline, "Behave as if there were no network");
    cli.add_option("--size", size, "Window size WxH (default 540x960)");
    cli.add_flag("--autoplay", opt.autoplay, "Play parking-jam levels with the solver's moves");
    cli.add_flag("--powerups", opt.powerups,
                 "With --autoplay: use each power-up a board shows, buying with coins when out");
    cli.add_option("--levels", opt.levels, "Record numbers A-B for --autoplay (1-300 regular, 301-320 challenge)");
    cli.add_option("--report", opt.report, "Autoplay report file (JSON)");
    cli.add_flag("--revive", opt.revive,
                 "With --autoplay: crash once on each pedestrian board and revive through REVIVE");
    cli.add_option("--skip", opt.skip, "With --autoplay: skip every N-th board through SKIP")
        ->check(CLI::PositiveNumber);
    cli.add_option("--frame-stats", opt.frameStats, "Write frame-time statistics (JSON) at exit");
    cli.add_option("--mode", opt.mode, "Mode for --autoplay (parkingjam, lot or hexa)");
    cli.add_option("--tap-seconds", opt.tapSeconds, "Lot autoplay: game seconds between taps")->check(CLI::Range(0.05, 10.0));
    std::string uiDump, inputScript, recordInput;
    double uiDumpEvery = 0.0;
    auto* dumpOpt = cli.add_option("--ui-dump", uiDump, "Write the on-screen UI and touchable objects as JSON at exit");
    cli.add_option("--ui-dump-every", uiDumpEvery, "Also dump every S seconds of game clock into FILE-<t>.json")
        ->check(CLI::PositiveNumber)
        ->needs(dumpOpt);
    cli.add_option("--input-script", inputScript, "Play timed touches and keys from a JSON script");
    cli.add_option("--record-input", recordInput, "Write this run's touches and keys as an input script at exit");
    double memoryEvery = 0.0;
    cli.add_option("--memory-every", memoryEvery, "Log resident memory and heap in use every S seconds of game clock")
        ->check(CLI::PositiveNumber);
    CLI11_PARSE(cli, argc, argv);

    if (!logPath.empty() && !Debug::openLogFile(logPath)) std::fprintf(stderr, "cannot open log %s\n", logPath.c_str());
    if (!size.empty() && !parseSize(size, opt.width, opt.height)) {
        std::fprintf(stderr, "--size expects WxH, e.g. 540x960\n");
        return 2;
    }
    Screen::width = opt.width;
    Screen::height = opt.height;
    Platform::setDataPath(dataDir.empty() ? Platform::defaultDataPath() : dataDir);
    Platform::setOffline(opt.offline);
    Platform::setLaunchURLs(!opt.headless);
    Settings::load(settingsPath.empty() ? Settings::defaultPath() : settingsPath);

    // A script is checked whole before anything starts, so a typo never plays half a run.
    std::optional<automation::ScriptRunner> runner;
    double scriptSeconds = -1.0;
    if (!inputScript.empty()) {
        std::string err;
        auto script = automation::loadScript(inputScript, &err);
        if (!script) {
            std::fprintf(stderr, "input script %s: %s\n", inputScript.c_str(), err.c_str());
            return 2;
        }
        if (opt.scene.empty()) opt.scene = script->scene;
        scriptSeconds = script->seconds;
        runner.emplace(std::move(*script));
    }

    registerGameScenes();
    const ModeEntry* autoplayMode = nullptr;
    if (opt.autoplay) {
        // Each mode's autoplayer lives in its scene, which initialises the session itself.
        autoplayMode = ModeRegistry::byId(opt.mode.empty() ? ModeRegistry::all().front().id : opt.mode);
        if (!autoplayMode) {
            std::fprintf(stderr, "--mode: unknown mode '%s'\n", opt.mode.c_str());
            return 2;
        }
        if (opt.scene.empty()) opt.scene = autoplayMode->autoplayScene.empty() ? autoplayMode->scene : autoplayMode->autoplayScene;
    }
    std::string first = opt.scene.empty() ? std::string(kFirstScene) : opt.scene;
    if (!SceneManager::IsRegistered(first)) {
        std::fprintf(stderr, "unknown scene '%s'\n", first.c_str());
        return 2;
    }

#ifdef CURBSIDE_HAS_BACKENDS
    std::unique_ptr<WindowBackend> window;
    if (!opt.headless) {
        WindowOptions wo;
        wo.width = opt.width;
        wo.height = opt.height;
        wo.fontPath = Settings::getString("fontPath", wo.fontPath);
        wo.chooseQuality = true;
        // The guard also needs the "frameRateGuard" setting left on.
        wo.frameRateGuard = Settings::getBool("frameRateGuard", true);
        wo.debugFrameCostMs = Settings::getFloat("debugFrameCostMs", 0.0f);
        std::string err;
        window = createWindowBackend(wo, &err);
        if (!window) {
            std::fprintf(stderr, "cannot open a window (%s); try --headless\n", err.c_str());
            return 1;
        }
    }
#else
    if (!opt.headless) Debug::LogWarning("Built without display backends: running headless");
    opt.headless = true;
#endif
    if (opt.headless && !opt.screenshot.empty())
        Debug::LogWarning("--screenshot needs a window (use xvfb-run without --headless); no picture written");

    SceneManager::LoadSceneNow(first);
    // Analytics first: they start at once, so even an immediately settled consent is reported.
    createAnalyticsModules();
    installServiceModules();  // with the first scene; they persist from there
    LMDebugConsole::Instance();  // hidden until F1
    double simulated = 0.0;
    const bool timeGiven = opt.seconds > 0 || scriptSeconds >= 0;
    const double limit = opt.seconds > 0 ? opt.seconds : scriptSeconds >= 0 ? scriptSeconds : INFINITY;
    automation::InputRecorder recorder;
    double nextDump = uiDumpEvery;
    double nextMemoryLog = memoryEvery;
    FrameStats frameStats;
    auto frameClock = std::chrono::steady_clock::now();
    const auto runStart = frameClock;
#ifdef CURBSIDE_HAS_BACKENDS
    double last = window ? window->now() : 0.0;
    FramePacer pacer([&window] { return window ? window->now() : 0.0; },
                     [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); });
#endif
    while (simulated + 1e-9 < limit && !Platform::quitRequested()) {
        float dt = static_cast<float>(opt.fixedDt);
#ifdef CURBSIDE_HAS_BACKENDS
        if (window) {
            if (!window->pumpEvents()) break;
            double now = window->now();
            // Real frame time, clamped so a stall never becomes one giant step.
            dt = static_cast<float>(std::clamp(now - last, 0.0005, 0.1));
            last = now;
        }
#endif
        if (timeGiven && simulated + dt > limit) dt = static_cast<float>(limit - simulated);
        const double frameStart = simulated;
        if (runner) runner->beforeFrame(frameStart, dt);
        Engine::frame(dt);
        simulated += dt;
        if (!recordInput.empty()) recorder.afterFrame(frameStart);
        if (memoryEvery > 0 && simulated + 1e-9 >= nextMemoryLog) {
            Debug::Log("[memory] t=" + std::to_string(static_cast<long>(nextMemoryLog)) + " s rssKb=" +
                       std::to_string(MemoryStats::residentKb()) +
                       " heapKb=" + std::to_string(MemoryStats::heapInUseBytes() / 1024) + " scene=" +
                       SceneManager::activeSceneName());
            nextMemoryLog += memoryEvery;
        }
        if (uiDumpEvery > 0 && simulated + 1e-9 >= nextDump) {
            std::string err;
            const std::string path = automation::periodicDumpPath(uiDump, nextDump);
            if (!automation::writeDump(path, simulated, &err)) Debug::LogError("cannot write " + path + ": " + err);
            nextDump += uiDumpEvery;
        }
        if (runner && runner->failed()) {
            Debug::LogError("input script " + inputScript + ": " + runner->failure());
            opt.exitCode = 3;
            break;
        }
        // A script run without a set length ends a second after its last step, time enough for
        // what that step started to show (and for a screenshot of it).
        if (runner && runner->finished() && !timeGiven && simulated >= runner->endedAt() + 1.0) break;
#ifdef CURBSIDE_HAS_BACKENDS
        if (window) {
            window->present();
            pacer.pace(Platform::targetFrameRate);
        }
#endif
        const auto frameEnd = std::chrono::steady_clock::now();
        // Every frame time is kept for the series: only when the statistics were asked for, or a long
        // session would hold them all.
        if (!opt.frameStats.empty())
            frameStats.record(std::chrono::duration<double, std::milli>(frameEnd - frameClock).count(),
                              std::chrono::duration<double>(frameEnd - runStart).count());
        frameClock = frameEnd;
        if (autoplayMode && autoplayMode->autoplayResult)
            if (std::optional<int> code = autoplayMode->autoplayResult()) {
                if (opt.exitCode == 0) opt.exitCode = *code;
                break;
            }
    }

#ifdef CURBSIDE_HAS_BACKENDS
    if (window && !opt.screenshot.empty() && !window->saveScreenshot(opt.screenshot)) {
        std::fprintf(stderr, "could not write %s\n", opt.screenshot.c_str());
    }
#endif
    if (std::string err; !opt.frameStats.empty() && !frameStats.write(opt.frameStats, &err))
        std::fprintf(stderr, "%s\n", err.c_str());
    if (runner && !runner->finished() && !runner->failed())
        Debug::LogWarning("input script " + inputScript + ": the run ended before its last step");
    if (!uiDump.empty()) {
        std::string err;
        if (!automation::writeDump(uiDump, simulated, &err)) {
            std::fprintf(stderr, "could not write %s: %s\n", uiDump.c_str(), err.c_str());
            if (opt.exitCode == 0) opt.exitCode = 1;
        }
    }
    if (!recordInput.empty()) {
        std::string err;
        if (!recorder.write(recordInput, first, simulated, opt.fixedDt, &err)) {
            std::fprintf(stderr, "could not write %s: %s\n", recordInput.c_str(), err.c_str());
            if (opt.exitCode == 0) opt.exitCode = 1;
        }
    }
    PlayerPrefs::Save();
    SceneManager::shutdown();
#ifdef CURBSIDE_HAS_BACKENDS
    window.reset();
#endif
    return opt.exitCode;
}
