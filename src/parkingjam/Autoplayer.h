// Plays parking-jam records A..B in the real scene, as a player would: it reads the board the scene
// built, asks the solver for a plan, and swipes vehicles by injecting touches in screen pixels,
// re-planning from the vehicles' actual cells after every swipe. It closes the boss popup, presses
// "next" on the completion panel and, at the end, writes the report and asks the app to exit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace cs {

class MovementScript;
struct BoardHazards;
namespace pj {
struct Board;
struct Move;
enum class Goal : std::uint8_t;
}  // namespace pj

struct AutoplayLevelResult {
    int level = 0;
    bool won = false;
    int moves = 0;
    double simSeconds = 0.0;
    double wallMs = 0.0;
    int pedestrians = 0;  // walkers in play when the board was built
    int trains = 0;
    int crashes = 0;
    int used[4] = {0, 0, 0, 0};  // barrier, character, hammer, crusher
    int bought[4] = {0, 0, 0, 0};
    int revived = 0;       // crashes undone through the revive panel
    bool skipped = false;  // left through the SKIP button
};

// What the command line asked of the autoplayer; the app hands it over before the first board.
struct AutoplayOptions {
    std::string levels;     // "A-B"; empty: 1-300
    std::string report;     // report file; empty: none
    bool watched = false;   // a person watches (windowed): pause between swipes
    bool powerups = false;  // use (and buy) the power-ups a board shows
    bool revive = false;    // crash once on each pedestrian board, then revive through REVIVE
    int skipEvery = 0;      // skip every N-th board of the run through SKIP; 0: never
};

// The run across scene reloads (one per process).
struct AutoplayRun {
    AutoplayOptions options;
    bool started = false;
    int first = 1, last = 1;
    int current = 1;  // record number being played: 1..300 regular, 301..320 challenge
    std::vector<AutoplayLevelResult> results;
    std::vector<float> frameUs;
    bool finished = false;
    int exitCode = 0;  // 0 all won, 1 a board lost, 2 a bad range
    int stockAtStart[4] = {0, 0, 0, 0};

    static AutoplayRun& get();
    // "A-B" or "N"; false when malformed or outside 1..320.
    static bool parseRange(const std::string& text, int& first, int& last);
    std::string reportJson() const;
    void reset() { *this = AutoplayRun{}; }
};

class Autoplayer : public Component {
  public:
    // Pause between swipes when a person watches (windowed).
    double watchDelay = 0.0;
    // Give up on a board after this much game time.
    double levelTimeout = 240.0;

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    Sequence play();
    Sequence swipe(MovementScript* v, bool forward);
    Sequence tap(glm::vec2 at);
    Sequence tapWorld(GameObject* target);
    // Presses a power-up's button the way a player would, buying one first when out of stock;
    // false when it could not be used (no coins, not shown, another one running).
    Sequence usePowerUp(int id, bool* used);
    // Closes a first-use tutorial panel that shows, with its close button.
    Sequence closeTutorial();
    // An ad card covers the board: wait for its close button and tap it, as a player would.
    Sequence dismissAds();
    // Presses a button the way a finger does, once the UI would hand a touch at its centre to it
    // (pop-up tweens done); *pressed says whether that happened within a few seconds.
    Sequence tapButton(Ref<GameObject> button, bool* pressed);
    // Records the board's result; true when the run goes on with another board.
    bool finishLevel(bool won);
    // The completion panel's way on, pressed through the UI so a recording of the run replays it.
    Sequence nextBoard();
    void endRun();
    // Presses SKIP and watches its video; *skipped once the reward has moved the progress on.
    Sequence skipThroughButton(bool* skipped);
    // After a crash: presses REVIVE (again if no video was ready) and watches the video to its end;
    // *revived once the board is back in play.
    Sequence reviveThroughButton(bool* revived);
    // With --revive: a swipe whose lane runs open straight into a walker, and that cannot spoil the
    // board should the walker step aside; with `guess`, else one that leaves across a walker's way.
    bool walkerAhead(const pj::Board& now, const std::vector<Ref<GameObject>>& objs, pj::Goal goal,
                     const BoardHazards& hazards, bool guess, pj::Move* out) const;
    int revived_ = 0;
    bool skipped_ = false;
    double startSim_ = 0.0;
    double startWallMs_ = 0.0;
    int moves_ = 0;
    int crashesAtStart_ = 0;
    int pedestrians_ = 0, trains_ = 0;
    int usedAtStart_[4] = {0, 0, 0, 0}, boughtAtStart_[4] = {0, 0, 0, 0};
    double lastFrameWall_ = -1.0;
};

}  // namespace cs
