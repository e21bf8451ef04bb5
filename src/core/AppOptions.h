// What the command line asked for, readable by scenes (the autoplayer, the screenshot size).
#pragma once
#include <string>

namespace cs {

struct AppOptions {
    bool headless = false;
    std::string scene;
    double seconds = 0.0;
    double fixedDt = 1.0 / 60.0;
    std::string screenshot;
    bool offline = false;
    int width = 540;
    int height = 960;
    bool autoplay = false;
    std::string levels;
    std::string mode = "parkingjam";  // --autoplay --mode parkingjam|lot|hexa
    double tapSeconds = 0.6;  // the lot autoplayer's pause between taps
    std::string report;
    bool powerups = false;  // the autoplayer uses (and buys) power-ups
    bool revive = false;  // the autoplayer crashes once on pedestrian boards and revives
    int skip = 0;         // the autoplayer skips every N-th board through SKIP
    std::string frameStats;  // --frame-stats: frame-time summary written at exit
    int exitCode = 0;

    static AppOptions& get() {
        static AppOptions o;
        return o;
    }
};

}  // namespace cs
