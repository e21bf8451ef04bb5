// The curbside binary: parses the command line, applies settings, then runs the scene chain
// windowed (real frame time) or headless (fixed frame time, no devices).
#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "core/AppOptions.h"
#include "core/ModeRegistry.h"
#include "core/Settings.h"
#include "daily/DailyPlay.h"
#include "editor/SharedCodes.h"
#include "engine/Engine.h"
#include "engine/FramePacer.h"
#include "engine/FrameStats.h"
#include "engine/Log.h"
#include "engine/MemoryStats.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Render.h"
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

using namespace cs;

bool parseSize(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

// What the command line says beyond AppOptions: files this binary reads and writes itself.
struct RunFiles {
    std::string size, settingsPath, logPath, dataDir;
    std::string uiDump, inputScript, recordInput;
    double uiDumpEvery = 0.0, memoryEvery = 0.0;
    std::string playCode, dailyDate;
};

void defineOptions(CLI::App& cli, AppOptions& opt, RunFiles& f) {
    cli.add_flag("--headless", opt.headless, "Run without window or devices, on a fixed clock");
    cli.add_option("--data-dir", f.dataDir, "Folder for the save file and preferences");
    cli.add_option("--settings", f.settingsPath, "Settings file (JSON)");
    cli.add_option("--scene", opt.scene, "Open this scene first");
    cli.add_option("--seconds", opt.seconds, "Run this many seconds, then exit")->check(CLI::NonNegativeNumber);
    cli.add_option("--fixed-dt", opt.fixedDt, "Frame time of a headless run")->check(CLI::Range(0.001, 0.5));
    cli.add_option("--screenshot", opt.screenshot, "Write the last frame as PNG at exit");
    cli.add_option("--log", f.logPath, "Also write the engine log to this file");
    cli.add_flag("--offline", opt.offline, "Behave as if there were no network");
    cli.add_option("--size", f.size, "Window size WxH (default 540x960)");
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
    cli.add_option("--mode", opt.mode, "Mode for --autoplay, by its registry id (parkingjam, lot, hexa)");
    cli.add_option("--tap-seconds", opt.tapSeconds, "Lot autoplay: game seconds between taps")->check(CLI::Range(0.05, 10.0));
    auto* dumpOpt = cli.add_option("--ui-dump", f.uiDump, "Write the on-screen UI and touchable objects as JSON at exit");
    cli.add_option("--ui-dump-every", f.uiDumpEvery, "Also dump every S seconds of game clock into FILE-<t>.json")
        ->check(CLI::PositiveNumber)
        ->needs(dumpOpt);
    cli.add_option("--input-script", f.inputScript, "Play timed touches and keys from a JSON script");
    cli.add_option("--record-input", f.recordInput, "Write this run's touches and keys as an input script at exit");
    cli.add_option("--memory-every", f.memoryEvery, "Log resident memory and heap in use every S seconds of game clock")
        ->check(CLI::PositiveNumber);
    cli.add_option("--play-code", f.playCode, "Play the board of a board code (with --autoplay: the solver plays it)");
    cli.add_option("--daily", f.dailyDate, "Play the daily board of the date YYYY-MM-DD");
}

// A board from the command line (a code, a date's daily board), checked whole before anything starts
// and handed to the parking-jam scene; a refused one exits 2.
std::optional<int> handOverBoard(AppOptions& opt, const RunFiles& f) {
    if (!f.playCode.empty()) {
        const editor::CodeCheck check = editor::checkCode(f.playCode);
        if (!check.ok) {
            std::fprintf(stderr, "board code refused (%s)\n", check.refusal.c_str());
            return 2;
        }
        editor::handOverCode(check.code, check.optimum, "SHARED BOARD", "code", "MainMenu");
    } else if (!f.dailyDate.empty()) {
        const auto date = pj::parseCalendarDate(f.dailyDate);
        if (!date) {
            std::fprintf(stderr, "--daily expects a date YYYY-MM-DD of the years 2000-2999, got '%s'\n",
                         f.dailyDate.c_str());
            return 2;
        }
        std::string err;
        if (!daily::handOverDaily(*date, "MainMenu", &err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 1;
        }
    } else {
        return std::nullopt;
    }
    if (opt.scene.empty()) opt.scene = "ParkingJam";
    return std::nullopt;
}

// The process-wide environment: log file, screen size, data folder, network, settings. Returns an
// exit status on a bad argument.
std::optional<int> applyEnvironment(AppOptions& opt, const RunFiles& f) {
    if (!f.logPath.empty() && !Debug::openLogFile(f.logPath)) std::fprintf(stderr, "cannot open log %s\n", f.logPath.c_str());
    if (!f.size.empty() && !parseSize(f.size, opt.width, opt.height)) {
        std::fprintf(stderr, "--size expects WxH, e.g. 540x960\n");
        return 2;
    }
    Screen::width = opt.width;
    Screen::height = opt.height;
    Platform::setDataPath(f.dataDir.empty() ? Platform::defaultDataPath() : f.dataDir);
    Platform::setOffline(opt.offline);
    Platform::setLaunchURLs(!opt.headless);
    Settings::load(f.settingsPath.empty() ? Settings::defaultPath() : f.settingsPath);
    return std::nullopt;
}

// Where the run starts: --scene, else the input script's scene, else the autoplayed mode's scene,
// else the consent step of a normal start. Names the fault and returns false when there is none.
bool chooseFirstScene(AppOptions& opt, const ModeEntry*& autoplayMode, std::string& first) {
    if (opt.autoplay) {
        // Each mode's autoplayer lives in its scene, which initialises the session itself.
        autoplayMode = ModeRegistry::byId(opt.mode.empty() ? ModeRegistry::all().front().id : opt.mode);
        if (!autoplayMode) {
            std::fprintf(stderr, "--mode: unknown mode '%s'\n", opt.mode.c_str());
            return false;
        }
        if (opt.scene.empty())
            opt.scene = autoplayMode->autoplayScene.empty() ? autoplayMode->scene : autoplayMode->autoplayScene;
    }
    first = opt.scene.empty() ? std::string(kFirstScene) : opt.scene;
    if (!SceneManager::IsRegistered(first)) {
        std::fprintf(stderr, "unknown scene '%s'\n", first.c_str());
        return false;
    }
    return true;
}

#ifdef CURBSIDE_HAS_BACKENDS
std::unique_ptr<WindowBackend> openWindow(const AppOptions& opt, std::string& err) {
    WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    wo.fontPath = Settings::getString("fontPath", wo.fontPath);
    wo.chooseQuality = true;
    // The guard also needs the "frameRateGuard" setting left on.
    wo.frameRateGuard = Settings::getBool("frameRateGuard", true);
    wo.debugFrameCostMs = Settings::getFloat("debugFrameCostMs", 0.0f);
    wo.keepLastFrame = !opt.screenshot.empty();
    return createWindowBackend(wo, &err);
}
#endif

// One run of the frame loop and everything it writes as it goes or at its end.
class Session {
  public:
    Session(AppOptions& opt, const RunFiles& files) : opt_(opt), files_(files) {}

    // The script is checked whole before anything starts, so a typo never plays half a run.
    bool loadScript() {
        if (files_.inputScript.empty()) return true;
        std::string err;
        auto script = automation::loadScript(files_.inputScript, &err);
        if (!script) {
            std::fprintf(stderr, "input script %s: %s\n", files_.inputScript.c_str(), err.c_str());
            return false;
        }
        if (opt_.scene.empty()) opt_.scene = script->scene;
        scriptSeconds_ = script->seconds;
        runner_.emplace(std::move(*script));
        return true;
    }

    int run(const std::string& first, const ModeEntry* autoplayMode) {
        autoplayMode_ = autoplayMode;
        SceneManager::LoadSceneNow(first);
        // Analytics first: they start at once, so even an immediately settled consent is reported.
        createAnalyticsModules();
        installServiceModules();  // with the first scene; they persist from there
        LMDebugConsole::Instance();  // hidden until F1
        loop();
        writeResults(first);
        PlayerPrefs::Save();
        SceneManager::shutdown();
#ifdef CURBSIDE_HAS_BACKENDS
        window.reset();
#endif
        return opt_.exitCode;
    }

#ifdef CURBSIDE_HAS_BACKENDS
    std::unique_ptr<WindowBackend> window;
#endif

  private:
    void loop() {
        const bool timeGiven = opt_.seconds > 0 || scriptSeconds_ >= 0;
        const double limit = opt_.seconds > 0 ? opt_.seconds : scriptSeconds_ >= 0 ? scriptSeconds_ : INFINITY;
        nextDump_ = files_.uiDumpEvery;
        nextMemoryLog_ = files_.memoryEvery;
        Engine::measurePhases = !opt_.frameStats.empty();
        auto frameClock = std::chrono::steady_clock::now();
        const auto runStart = frameClock;
#ifdef CURBSIDE_HAS_BACKENDS
        double last = window ? window->now() : 0.0;
        FramePacer pacer([this] { return window ? window->now() : 0.0; },
                         [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); });
#endif
        while (simulated_ + 1e-9 < limit && !Platform::quitRequested()) {
            float dt = static_cast<float>(opt_.fixedDt);
#ifdef CURBSIDE_HAS_BACKENDS
            if (window) {
                if (!window->pumpEvents()) break;
                double now = window->now();
                // Real frame time, clamped so a stall never becomes one giant step.
                dt = static_cast<float>(std::clamp(now - last, 0.0005, 0.1));
                last = now;
            }
#endif
            if (timeGiven && simulated_ + dt > limit) dt = static_cast<float>(limit - simulated_);
            const double frameStart = simulated_;
            if (runner_) runner_->beforeFrame(frameStart, dt);
            Engine::frame(dt);
            simulated_ += dt;
            if (!files_.recordInput.empty()) recorder_.afterFrame(frameStart);
            logMemoryAndDump();
            if (runner_ && runner_->failed()) {
                Debug::LogError("input script " + files_.inputScript + ": " + runner_->failure());
                opt_.exitCode = 3;
                break;
            }
            // A script run without a set length ends a second after its last step, time enough for
            // what that step started to show (and for a screenshot of it).
            if (runner_ && runner_->finished() && !timeGiven && simulated_ >= runner_->endedAt() + 1.0) break;
#ifdef CURBSIDE_HAS_BACKENDS
            if (window) {
                window->present();
                pacer.pace(Platform::targetFrameRate);
            }
#endif
            const auto frameEnd = std::chrono::steady_clock::now();
            // Every frame time is kept for the series: only when the statistics were asked for, or a
            // long session would hold them all.
            if (!opt_.frameStats.empty())
                frameStats_.record(std::chrono::duration<double, std::milli>(frameEnd - frameClock).count(),
                                   std::chrono::duration<double>(frameEnd - runStart).count());
            frameClock = frameEnd;
            if (autoplayMode_ && autoplayMode_->autoplayResult)
                if (std::optional<int> code = autoplayMode_->autoplayResult()) {
                    if (opt_.exitCode == 0) opt_.exitCode = *code;
                    break;
                }
        }
    }

    void logMemoryAndDump() {
        if (files_.memoryEvery > 0 && simulated_ + 1e-9 >= nextMemoryLog_) {
            Debug::Log("[memory] t=" + std::to_string(static_cast<long>(nextMemoryLog_)) + " s rssKb=" +
                       std::to_string(MemoryStats::residentKb()) +
                       " heapKb=" + std::to_string(MemoryStats::heapInUseBytes() / 1024) + " scene=" +
                       SceneManager::activeSceneName());
            nextMemoryLog_ += files_.memoryEvery;
        }
        if (files_.uiDumpEvery > 0 && simulated_ + 1e-9 >= nextDump_) {
            std::string err;
            const std::string path = automation::periodicDumpPath(files_.uiDump, nextDump_);
            if (!automation::writeDump(path, simulated_, &err)) Debug::LogError("cannot write " + path + ": " + err);
            nextDump_ += files_.uiDumpEvery;
        }
    }

    // Screenshot, frame statistics, UI dump and recorded input; a file that cannot be written fails
    // the run unless it already failed.
    void writeResults(const std::string& first) {
#ifdef CURBSIDE_HAS_BACKENDS
        if (window && !opt_.screenshot.empty() && !window->saveScreenshot(opt_.screenshot))
            std::fprintf(stderr, "could not write %s\n", opt_.screenshot.c_str());
#endif
        if (std::string err; !opt_.frameStats.empty() && !frameStats_.write(opt_.frameStats, &err))
            std::fprintf(stderr, "%s\n", err.c_str());
        if (runner_ && !runner_->finished() && !runner_->failed())
            Debug::LogWarning("input script " + files_.inputScript + ": the run ended before its last step");
        if (!files_.uiDump.empty()) {
            std::string err;
            if (!automation::writeDump(files_.uiDump, simulated_, &err)) {
                std::fprintf(stderr, "could not write %s: %s\n", files_.uiDump.c_str(), err.c_str());
                if (opt_.exitCode == 0) opt_.exitCode = 1;
            }
        }
        if (!files_.recordInput.empty()) {
            std::string err;
            if (!recorder_.write(files_.recordInput, first, simulated_, opt_.fixedDt, &err)) {
                std::fprintf(stderr, "could not write %s: %s\n", files_.recordInput.c_str(), err.c_str());
                if (opt_.exitCode == 0) opt_.exitCode = 1;
            }
        }
    }

    AppOptions& opt_;
    const RunFiles& files_;
    const ModeEntry* autoplayMode_ = nullptr;
    std::optional<automation::ScriptRunner> runner_;
    double scriptSeconds_ = -1.0;
    double simulated_ = 0.0, nextDump_ = 0.0, nextMemoryLog_ = 0.0;
    automation::InputRecorder recorder_;
    FrameStats frameStats_;
};

}  // namespace

int main(int argc, char** argv) {
    // Under a file-size limit a write past it fails with EFBIG, which every writer handles like a
    // full disk, instead of the signal ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App cli{"Curbside - a car-parking puzzle game"};
    AppOptions& opt = AppOptions::get();
    RunFiles files;
    defineOptions(cli, opt, files);
    CLI11_PARSE(cli, argc, argv);
    if (std::optional<int> bad = applyEnvironment(opt, files)) return *bad;

    Session session(opt, files);
    if (!session.loadScript()) return 2;
    if (std::optional<int> bad = handOverBoard(opt, files)) return *bad;
    registerGameScenes();
    const ModeEntry* autoplayMode = nullptr;
    std::string first;
    if (!chooseFirstScene(opt, autoplayMode, first)) return 2;

#ifdef CURBSIDE_HAS_BACKENDS
    if (!opt.headless) {
        std::string err;
        session.window = openWindow(opt, err);
        if (!session.window) {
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
    // Nothing draws a headless run: particles and the boards' scenery are only looks.
    if (opt.headless) Looks::drawn = false;
    return session.run(first, autoplayMode);
}
