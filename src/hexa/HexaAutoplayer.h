// Plays hexa levels A..B in the real scene: it reads the arrangement off the nodes, takes the
// solver's plan (the tutorial's steps on a tutorial level) and taps each node through its collider
// with injected touches, waiting for every move to settle. After each win it presses "next"; at
// the end it writes {"levels":[{"level","won","taps","optimal","simSeconds","wallMs"}]}.
#pragma once
#include <string>
#include <vector>

#include "engine/Object.h"

namespace cs {

struct HexaAutoplayResult {
    int level = 0;
    bool won = false;
    int taps = 0;
    int optimal = -1;
    double simSeconds = 0.0;
    double wallMs = 0.0;
    double frameUsMean = 0.0;
};

// What the command line asked of it; the scene hands it over before the first level.
struct HexaAutoplayOptions {
    std::string levels;    // "A-B"; empty: every level
    std::string report;    // report file; empty: none
    bool watched = false;  // a person watches (windowed): pause between taps
};

struct HexaAutoplayRun {
    HexaAutoplayOptions options;
    bool started = false;
    int first = 1, last = 1, current = 1;
    std::vector<HexaAutoplayResult> results;
    std::vector<float> frameUs;
    bool finished = false;
    int exitCode = 0;  // 0 all won, 1 a level lost, 2 a bad range
    static HexaAutoplayRun& get();
    // "A-B" or "N" within 1..count.
    static bool parseRange(const std::string& text, int count, int& first, int& last);
    std::string reportJson() const;
    void reset() { *this = HexaAutoplayRun{}; }
};

class HexaAutoplayer : public Component {
  public:
    double watchDelay = 0.0;
    double levelTimeout = 300.0;

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    Sequence play();
    // Records the level's result; true when the run goes on with another level.
    bool finishLevel(bool won, int taps, int optimal);
    // The completion panel's NEXT (or FROM LEVEL 1), pressed through the UI like a finger would.
    Sequence nextLevel();
    void endRun();
    double startSim_ = 0.0;
    double startWallMs_ = 0.0;
    double lastFrameMs_ = -1.0;
    // Frames are timed only while taps are played: building a level and planning it are not play.
    bool measuring_ = false;
    std::vector<float> levelFrames_;
};

}  // namespace cs
