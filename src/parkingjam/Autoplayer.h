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
#include "engine/Ref.h"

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
    std::string reason;      // why a board was not won; empty for a win
    std::size_t rssKb = 0;   // resident memory when the board ended
    std::size_t heapKb = 0;  // heap in use when the board ended
    int pedestrians = 0;  // walkers in play when the board was built
    int trains = 0;
    int crashes = 0;
    int used[4] = {0, 0, 0, 0};  // barrier, character, hammer, crusher
    int bought[4] = {0, 0, 0, 0};
    int revived = 0;       // crashes undone through the revive panel
    bool skipped = false;  // left through the SKIP button
};

// Frame times of a whole run in constant memory: exact mean and maximum, percentiles from buckets
// about 1% wide, so a run of any length costs the same few kilobytes.
class FrameTimeStats {
public:
    void add(double us);
    std::size_t count() const { return count_; }
    double mean() const { return count_ ? sum_ / static_cast<double>(count_) : 0.0; }
    double max() const { return max_; }
    double percentile(double p) const;  // p in 0..1; upper edge of the bucket that holds it

private:
    static constexpr int kBuckets = 1600;  // 1.01^1600 µs is far beyond any frame
    std::vector<std::uint32_t> buckets_ = std::vector<std::uint32_t>(kBuckets, 0);
    std::size_t count_ = 0;
    double sum_ = 0.0, max_ = 0.0;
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
    FrameTimeStats frameUs;
    bool finished = false;
    // Each board gets this much game time and this much wall time, whichever runs out first: the
    // report then names the board as not won, with the reason, and the run goes on.
    double levelTimeout = 240.0;
    double levelWallBudgetMs = 60000.0;
    int exitCode = 0;  // 0 all won, 1 a board lost, 2 a bad range
    int stockAtStart[4] = {0, 0, 0, 0};

    static AutoplayRun& get();
    // "A-B" or "N"; false when malformed or outside 1..320.
    static bool parseRange(const std::string& text, int& first, int& last);
    std::string reportJson() const;
    void reset();
};

class Autoplayer : public Component {
  public:
    // Pause between swipes when a person watches (windowed).
    double watchDelay = 0.0;

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    struct BoardPlay;
    // One board, step by step: wait for the build, close the opening popups, maybe skip, use the
    // power-ups, swipe to the end, collect the win.
    Sequence play();
    Sequence waitForBoard(BoardPlay& p, bool* ready);
    Sequence closeOpeningPopups(BoardPlay& p);
    Sequence skipWhenDue(bool* skipped);
    bool readBoard(BoardPlay& p);
    Sequence usePowerUpsOnce(BoardPlay& p);
    Sequence hammerPlannedVehicle(BoardPlay& p);
    Sequence crushMiddleBlock(BoardPlay& p);
    Sequence driveOffWithoutBarriers(BoardPlay& p);
    Sequence swipeUntilEnd(BoardPlay& p);
    Sequence settle(BoardPlay& p, Ref<MovementScript> ref, bool* started);
    Sequence awaitTrain(BoardPlay& p, Ref<MovementScript> ref);
    Sequence collectWin(BoardPlay& p, std::string* late);
    // With --revive: a swipe that crashes on purpose, into a walker or the train.
    Sequence findCrashMove(BoardPlay& p, pj::Board& now, pj::Move* out, bool* found);
    // A swipe that stops a vehicle on the rails, or (`crossing`) one that leaves across them just
    // as the train's side passes its lane.
    bool trainAhead(const pj::Board& now, const BoardPlay& p, bool crossing, pj::Move* out) const;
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
    bool finishLevel(bool won, const std::string& reason = {});
    // Empty while the board is inside its budget; otherwise which budget ran out.
    std::string overBudget() const;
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
    double trainWaitLeft_ = -1.0;  // game seconds left to wait for the train; -1: not yet known
    double walkerWaitLeft_ = 60.0;  // game seconds left to wait for a walker in an open lane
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
