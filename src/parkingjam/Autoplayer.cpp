#include "parkingjam/Autoplayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/GameManager.h"
#include "core/LevelRange.h"
#include "core/SaveData.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MemoryStats.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/UISystem.h"
#include "parkingjam/AutoplayPolicy.h"
#include "parkingjam/GenerateLevel.h"
#include "parkingjam/MovingObstacles.h"
#include "parkingjam/Hint.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/PowerUps.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/board/Board.h"
#include "parkingjam/board/Solver.h"
#include "services/AdDismissal.h"
#include "services/AdService.h"
#include "services/HouseAdService.h"

namespace cs {

namespace {

double wallMsNow() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

const Templates& templates() {
    static Templates t = [] {
        try {
            return loadTemplates(Resources::path("parkingjam/templates.json"));
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Autoplay: ") + e.what());
            return Templates{};
        }
    }();
    return t;
}

// Points the session at record n before the board controller reads it.
void prepareRecord(int n) {
    GameManager& gm = GameManager::Instance();
    if (gm.handedBoard) return;  // the one board of the run is already named
    if (n <= kRegularLevelCount) {
        gm.isChallangeLevel = false;
        if (SaveData::Instance && SaveData::Instance->ParkingLevel != n) SaveData::Instance->ParkingLevel = n;
    } else {
        gm.isChallangeLevel = true;
        gm.CurrentChallangeLevel = n - kRegularLevelCount;
    }
}

bool vehicleBusy(const std::vector<Ref<GameObject>>& objs) {
    for (auto& o : objs)
        if (GameObject* go = o.get())
            if (auto* m = go->GetComponent<MovementScript>(); m && m->startMoving && !m->isWaiting)
                return true;
    return false;
}

nlohmann::ordered_json powerUpCounts(const int (&n)[4]) {
    return {{"barrier", n[0]}, {"character", n[1]}, {"hammer", n[2]}, {"crusher", n[3]}};
}

Button* powerUpButton(SwipeManager& sm, int id) {
    const Ref<Button>* b[4] = {&sm.disableBarriersPowerUpBtn, &sm.disableGranniesPowerUpBtn,
                               &sm.hammerPowerUpBtn, &sm.crusherPowerUpBtn};
    return id >= 1 && id <= 4 ? b[id - 1]->get() : nullptr;
}

// The tutorial panel that is showing, with the power-up it introduces (0 when none).
int shownTutorial(SwipeManager& sm, GameObject** panel) {
    const Ref<GameObject>* p[4] = {&sm.barrierTutorialPanel, &sm.characterTutorialPanel,
                                   &sm.hammerTutorialPanel, &sm.crusherTutorialPanel};
    for (int i = 0; i < 4; ++i)
        if (*p[i] && (*p[i])->activeSelf()) {
            *panel = p[i]->get();
            return i + 1;
        }
    return 0;
}

float drivingSpeed(const MovementScript* m) {
    return m ? m->speed * Time::fixedDeltaTime : 15.0f;
}

}  // namespace

void FrameTimeStats::add(double us) {
    us = std::max(us, 0.0);
    ++count_;
    sum_ += us;
    max_ = std::max(max_, us);
    const int b = us <= 1.0 ? 0 : static_cast<int>(std::log(us) / std::log(1.01)) + 1;
    ++buckets_[static_cast<size_t>(std::min(b, kBuckets - 1))];
}

double FrameTimeStats::percentile(double p) const {
    if (count_ == 0) return 0.0;
    const auto rank = static_cast<std::size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(count_ - 1));
    std::size_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += buckets_[static_cast<size_t>(b)];
        if (seen > rank) return std::min(max_, std::pow(1.01, b));
    }
    return max_;
}

// Out of line: g++ 12 warns falsely (maybe-uninitialized) on the inlined assignment of a fresh run.
void AutoplayRun::reset() {
    AutoplayRun fresh;
    *this = std::move(fresh);
}

AutoplayRun& AutoplayRun::get() {
    static AutoplayRun run;
    return run;
}

bool AutoplayRun::parseRange(const std::string& text, int& first, int& last) {
    return parseLevelRange(text, kLevelRecordCount, first, last);
}

std::string AutoplayRun::reportJson() const {
    nlohmann::ordered_json j;
    j["levels"] = nlohmann::ordered_json::array();
    for (const auto& r : results) {
        nlohmann::ordered_json row = {{"level", r.level},
                                      {"won", r.won},
                                      {"moves", r.moves},
                                      {"simSeconds", std::round(r.simSeconds * 1000.0) / 1000.0},
                                      {"wallMs", std::round(r.wallMs * 100.0) / 100.0},
                                      {"pedestrians", r.pedestrians},
                                      {"trains", r.trains},
                                      {"crashes", r.crashes},
                                      {"revived", r.revived},
                                      {"skipped", r.skipped}};
        row["powerUpsUsed"] = powerUpCounts(r.used);
        row["powerUpsBought"] = powerUpCounts(r.bought);
        row["rssKb"] = r.rssKb;
        row["heapKb"] = r.heapKb;
        if (!r.reason.empty()) row["reason"] = r.reason;
        j["levels"].push_back(std::move(row));
    }
    if (const auto& handed = GameManager::Instance().handedBoard)
        j["board"] = {{"code", handed->code}, {"origin", handed->origin}, {"optimum", handed->optimum}};
    j["powerUpStockAtStart"] = powerUpCounts(stockAtStart);
    const double mean = frameUs.mean(), p99 = frameUs.percentile(0.99), mx = frameUs.max();
    const AdStats& ads = AdStats::get();
    j["ads"] = {{"interstitialsShown", ads.interstitialsShown},
                {"rewardedShown", ads.rewardedShown},
                {"bannerShown", ads.bannerShown}};
    j["frameUs"] = {{"mean", std::round(mean * 10) / 10},
                    {"p99", std::round(p99 * 10) / 10},
                    {"max", std::round(mx * 10) / 10}};
    return j.dump(2);
}

void Autoplayer::Awake() {
    AutoplayRun& run = AutoplayRun::get();
    const AutoplayOptions& opt = run.options;
    if (!run.started) {
        run.started = true;
        if (GameManager::Instance().handedBoard) {
            // A handed board (a code, the daily board) is the whole run; its row is level 0.
            run.first = run.last = run.current = 0;
        } else if (!AutoplayRun::parseRange(opt.levels.empty() ? "1-300" : opt.levels, run.first, run.last)) {
            Debug::LogError("Autoplay: --levels expects A-B within 1-320, got '" + opt.levels + "'");
            run.finished = true;
            run.exitCode = 2;
            return;
        }
        run.current = run.first;
        EnsureSessionInitialized();
        prepareRecord(run.current);
        if (const auto& save = SaveData::Instance) {
            run.stockAtStart[0] = save->BarrierPowerUps;
            run.stockAtStart[1] = save->CharacterPowerUps;
            run.stockAtStart[2] = save->HammerPowerUps;
            run.stockAtStart[3] = save->CrusherPowerUps;
        }
    }
    watchDelay = opt.watched ? 0.35 : 0.0;
}

void Autoplayer::Start() {
    if (AutoplayRun::get().finished) return;
    startSim_ = Time::time;
    startWallMs_ = wallMsNow();
    crashesAtStart_ = MovementScript::crashCount;
    for (int i = 0; i < 4; ++i) {
        usedAtStart_[i] = PowerUpTally::get().used[i];
        boughtAtStart_[i] = PowerUpTally::get().bought[i];
    }
    StartCoroutine(play());
}

void Autoplayer::Update() {
    static double last = -1.0;
    const double now = wallMsNow();
    if (last >= 0) AutoplayRun::get().frameUs.add((now - last) * 1000.0);
    last = now;
}

// One board's play: what its steps share.
struct Autoplayer::BoardPlay {
    // Handles: the win removes the level object while the steps still run.
    Ref<SwipeManager> sm;
    Ref<ParkingJamLevel> level;
    LevelData rec;
    std::vector<Ref<GameObject>> objs;
    BoardHazards hazards;
    pj::Board initial;
    pj::Goal goal = pj::Goal::AllOut;
    bool revive = false;  // --revive: crash once on purpose, then revive
    bool lost = false;
    std::string reason;

    // The car-out vehicle wins at its gate without the level's flag, so the panel ends the board
    // too. A crash sets the level's flag as well, but the revive offer can still take it back.
    bool ended() const {
        return !level || !sm || (level->flag && !(sm->isRevive && revive && !sm->levelFailed)) ||
               (sm->completePanel && sm->completePanel->activeSelf());
    }
    std::vector<float> speeds() const {
        std::vector<float> out;
        for (auto& o : objs) out.push_back(drivingSpeed(o ? o->GetComponent<MovementScript>() : nullptr));
        return out;
    }
};

Sequence Autoplayer::play() {
    AutoplayRun& run = AutoplayRun::get();
    BoardPlay p;
    p.revive = run.options.revive;
    bool ready = false;
    co_await waitForBoard(p, &ready);
    if (!ready) co_return;
    co_await dismissAds();
    co_await closeOpeningPopups(p);
    p.hazards = BoardHazards::find();
    pedestrians_ = static_cast<int>(p.hazards.walkers.size());
    trains_ = static_cast<int>(p.hazards.trains.size());
    const bool usePowerUps = run.options.powerups;
    // A first-use tutorial shows 0.25 s after the build and holds every touch until it is dealt
    // with; with power-ups the tutorial's own power-up is used below, which closes it.
    co_await WaitRealtime(0.3);
    if (!usePowerUps) co_await closeTutorial();
    bool skipped = false;
    co_await skipWhenDue(&skipped);
    if (skipped) co_return;  // the reward reloads the scene on the next board by itself
    if (!readBoard(p)) {
        if (finishLevel(false, p.reason)) co_await nextBoard();
        co_return;
    }
    if (usePowerUps && p.sm && !GameManager::Instance().isChallangeLevel) co_await usePowerUpsOnce(p);
    co_await closeTutorial();
    co_await swipeUntilEnd(p);
    // The level's flag also ends a board that failed: a crash is a loss, not a win to wait for.
    if (p.sm && (p.sm->isRevive || p.sm->levelFailed)) p.lost = true;
    if (!p.lost && p.sm) {
        std::string late;
        co_await collectWin(p, &late);
        if (!late.empty()) {
            if (finishLevel(false, late)) co_await nextBoard();
            co_return;
        }
    }
    if (finishLevel(!p.lost, p.reason)) co_await nextBoard();
}

// The board is ready once the builder has finished and every vehicle has set itself up; a board
// that never gets there is recorded as not won and the run moves on.
Sequence Autoplayer::waitForBoard(BoardPlay& p, bool* ready) {
    *ready = false;
    co_await WaitUntil([this] {
        auto* gen = FindObjectOfType<GenerateLevel>();
        return (SwipeManager::instance && ParkingJamLevel::instance && gen && (gen->built || gen->buildFailed)) ||
               !overBudget().empty();
    });
    p.sm = SwipeManager::instance;
    p.level = ParkingJamLevel::instance;
    GenerateLevel* gen = FindObjectOfType<GenerateLevel>();
    if (!p.sm || !p.level || !gen || gen->buildFailed) {
        const std::string budget = overBudget();
        const bool more = finishLevel(false, gen && gen->buildFailed ? "build stopped: " + gen->buildFailReason
                                             : !budget.empty()       ? budget + " before the board was built"
                                                                     : "no board controller");
        if (more) co_await nextBoard();
        co_return;
    }
    p.rec = gen->scrLevelsArr[static_cast<size_t>(gen->levelNum)];
    for (auto* ch : p.level->vehiclesContainer->transform()->children()) p.objs.emplace_back(ch->gameObject());
    co_await WaitUntil([this, &p] {
        if (!overBudget().empty()) return true;
        for (auto& o : p.objs)
            if (auto* m = o ? o->GetComponent<MovementScript>() : nullptr; m && !m->isVehicleReady) return false;
        return true;
    });
    *ready = true;
}

// The boss popup and the pedestrian introduction, closed as a player closes them.
Sequence Autoplayer::closeOpeningPopups(BoardPlay& p) {
    Ref<SwipeManager>& sm = p.sm;
    if (sm && sm->bossLevelPopup && sm->bossLevelPopup->activeSelf()) {
        Ref<GameObject> close;
        for (Button* b : sm->bossLevelPopup->GetComponentsInChildren<Button>())
            if (b->gameObject()->name == "CloseButton") close = b->gameObject();
        bool pressed = false;
        co_await tapButton(close, &pressed);
        if (!pressed && sm && sm->bossLevelPopup) sm->CheckOnPopUpClosed(sm->bossLevelPopup.get());
    }
    if (sm && sm->grannyPanel && sm->grannyPanel->activeSelf()) {
        if (watchDelay > 0) co_await WaitRealtime(1.5);  // read first
        Ref<GameObject> close;
        if (Transform* c = sm->grannyPanel->transform()->Find("Close")) close = c->gameObject();
        bool pressed = false;
        co_await tapButton(close, &pressed);
        if (!pressed && sm && sm->grannyPanel) sm->CheckOnPopUpClosed(sm->grannyPanel.get());
    }
}

// With --skip N, every N-th regular board of the run is left through SKIP.
Sequence Autoplayer::skipWhenDue(bool* skipped) {
    *skipped = false;
    AutoplayRun& run = AutoplayRun::get();
    const int n = run.options.skipEvery;
    if (n <= 0 || run.current > kRegularLevelCount || (run.current - run.first + 1) % n != 0) co_return;
    co_await skipThroughButton(skipped);
    if (*skipped) {
        skipped_ = true;
        finishLevel(false);
    }
}

bool Autoplayer::readBoard(BoardPlay& p) {
    try {
        p.initial = pj::boardFromLevel(p.rec, templates());
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Autoplay: ") + e.what());
        p.reason = e.what();
        return false;
    }
    p.goal = p.rec.isCarOutLevel ? pj::Goal::CarOut : pj::Goal::AllOut;
    return true;
}

// The policy: every power-up the board shows, once, in the order crusher, hammer, barrier,
// character; a hammer or crusher that would finish the board is still used.
Sequence Autoplayer::usePowerUpsOnce(BoardPlay& p) {
    for (int id : {4, 3, 1, 2}) {
        if (p.ended()) break;
        bool used = false;
        co_await usePowerUp(id, &used);
        if (!used || !p.sm) continue;
        if (id == 3) co_await hammerPlannedVehicle(p);
        else if (id == 4) co_await crushMiddleBlock(p);
        else if (id == 1) co_await driveOffWithoutBarriers(p);
    }
}

// The hammer takes the vehicle the plan would move first (any vehicle on the board if none).
Sequence Autoplayer::hammerPlannedVehicle(BoardPlay& p) {
    pj::Board now = boardFromScene(p.initial, p.objs, false);
    pj::SolveResult plan = pj::solve(now, p.goal);
    GameObject* target = nullptr;
    if (plan.solved && !plan.plan.empty()) target = p.objs[static_cast<size_t>(plan.plan.front().vehicle)].get();
    for (size_t i = 0; !target && i < p.objs.size(); ++i)
        if (now.vehicles[i].onBoard) target = p.objs[i].get();
    if (target) co_await tapWorld(target);
    Ref<SwipeManager>& sm = p.sm;
    co_await WaitUntil([this, &sm] { return !sm || (!sm->hammerPowerUpUsed && !sm->hammer) || !overBudget().empty(); });
}

Sequence Autoplayer::crushMiddleBlock(BoardPlay& p) {
    GameObject* block = nullptr;
    if (ParkingJamLevel* l = p.level.get();
        l && l->crusherCubesContainer && l->crusherCubesContainer->transform()->childCount() > 0) {
        Transform* blocks = l->crusherCubesContainer->child(0);
        if (blocks->childCount() > 0) block = blocks->GetChild(blocks->childCount() / 2)->gameObject();
    }
    if (block) co_await tapWorld(block);
    Ref<SwipeManager>& sm = p.sm;
    co_await WaitUntil([&sm, t0 = Time::time] { return !sm || !sm->crusherPowerUpInUse || Time::time - t0 > 10.0; });
}

// Six seconds without blocking hurdles: take out whatever can now drive off.
Sequence Autoplayer::driveOffWithoutBarriers(BoardPlay& p) {
    Ref<SwipeManager>& sm = p.sm;
    while (sm && sm->disableBarriersPowerUpUsed && !p.ended() && overBudget().empty()) {
        pj::Board now = boardFromScene(p.initial, p.objs, false);
        pj::Move mv;
        MovementScript* v = nullptr;
        if (exitMoveWithoutHurdles(now, &mv))
            if (GameObject* go = p.objs[static_cast<size_t>(mv.vehicle)].get()) v = go->GetComponent<MovementScript>();
        // Only a swipe that has left the board well before the hurdles come back.
        if (!v || sm->timeLeftForDisablingBarriers < 1.5f ||
            judgePath(now, mv, drivingSpeed(v), p.hazards) != PathVerdict::Clear) {
            co_await Wait(0.05);
            continue;
        }
        Ref<MovementScript> ref = v;
        co_await swipe(v, mv.forward);
        ++moves_;
        co_await WaitUntil([this, &ref] {
            return !ref || ref->isWaiting || ref->boundaryFlag || !ref->startMoving || !overBudget().empty();
        });
    }
    co_await WaitUntil([this, &sm] { return !sm || !sm->disableBarriersFlag || !overBudget().empty(); });
}

// Swipe after swipe from a fresh plan until the board is won, lost or out of budget.
Sequence Autoplayer::swipeUntilEnd(BoardPlay& p) {
    AutoplayRun& run = AutoplayRun::get();
    Ref<SwipeManager>& sm = p.sm;
    int misses = 0;
    double waitSince = -1.0;
    while (!p.ended()) {
        if (sm->isRevive && p.revive && !sm->levelFailed) {
            bool revived = false;
            co_await reviveThroughButton(&revived);
            if (revived) {
                ++revived_;
                continue;
            }
        }
        if (std::string budget = overBudget(); !budget.empty() || !sm || sm->isRevive || sm->levelFailed) {
            p.lost = true;
            p.reason = !budget.empty() ? budget
                       : !sm           ? "the board went away"
                       : sm->isRevive  ? "a vehicle crashed (revive offered)"
                                       : "level failed";
            break;
        }
        pj::Board now = boardFromScene(p.initial, p.objs, false);
        if (pj::goalReached(now, p.goal)) {
            co_await NextFrame();
            continue;  // the last vehicles are still on the road
        }
        pj::SolveResult plan = pj::solve(now, p.goal);
        if (!plan.solved || plan.plan.empty()) {
            Debug::LogWarning("Autoplay: no plan for record " + std::to_string(run.current));
            p.lost = true;
            p.reason = "the solver found no plan";
            break;
        }
        pj::Move m = plan.plan.front();
        if (waitSince >= 0 && Time::time - waitSince > 2.0) {
            // Waited long enough (a walker held in the lane by a vehicle, say): another swipe that
            // is clear and keeps the board winnable goes first.
            pj::Move alt;
            if (saferMove(now, p.goal, p.speeds(), p.hazards, &alt)) m = alt;
        }
        // With --revive, once per board with walkers or a train: a crash on purpose.
        pj::Move crashMove;
        bool onPurpose = false;
        if (p.revive && revived_ == 0) {
            co_await findCrashMove(p, now, &crashMove, &onPurpose);
            if (p.ended() || sm->isRevive) continue;
            if (!onPurpose) now = boardFromScene(p.initial, p.objs, false);
        }
        if (onPurpose) m = crashMove;
        GameObject* go = p.objs[static_cast<size_t>(m.vehicle)].get();
        MovementScript* v = go ? go->GetComponent<MovementScript>() : nullptr;
        if (!v) {
            if (onPurpose) continue;
            p.lost = true;
            p.reason = "the planned vehicle is gone";
            break;
        }
        // A careful player: no swipe while a walker or the train could cross the vehicle's path.
        // A walker only in the margin is harmless (the vehicle is committed there), so after a
        // while it is passed rather than waited for forever.
        const PathVerdict verdict = onPurpose ? PathVerdict::Clear : judgePath(now, m, drivingSpeed(v), p.hazards);
        if (verdict != PathVerdict::Clear) {
            if (waitSince < 0) waitSince = Time::time;
            if (verdict == PathVerdict::Danger || Time::time - waitSince < 6.0) {
                co_await Wait(0.05);
                continue;
            }
        }
        waitSince = -1.0;
        Ref<MovementScript> ref = v;
        co_await CloseShownAd();
        if (!ref || !sm) {
            p.lost = true;
            break;
        }
        const bool leftOnRails = onPurpose && pj::slideOutcome(now, m).kind == pj::SlideKind::OnTrack;
        co_await swipe(ref.get(), m.forward);
        ++moves_;
        bool started = false;
        co_await settle(p, ref, &started);
        if (leftOnRails) co_await awaitTrain(p, ref);
        if (!started && ref && !ref->isWaiting && !ref->boundaryFlag && ++misses > 5) {
            Debug::LogWarning("Autoplay: swipes are not taken on record " + std::to_string(run.current));
            p.lost = true;
            p.reason = "swipes are not taken";
            break;
        }
        if (watchDelay > 0) co_await WaitRealtime(watchDelay);
    }
}

// Settled: the swiped vehicle stopped or committed to its exit, and nothing else slides.
Sequence Autoplayer::settle(BoardPlay& p, Ref<MovementScript> ref, bool* started) {
    const double t0 = Time::time;
    *started = false;
    co_await WaitUntil([&] {
        MovementScript* mv = ref.get();
        // A crash ends the wait here: the crashed vehicle is thrown and may never settle.
        if (!mv || mv->isWaiting || mv->boundaryFlag || !p.sm || p.sm->isRevive || p.sm->levelFailed) return true;
        *started = *started || mv->startMoving;
        return (*started && !mv->startMoving && !vehicleBusy(p.objs)) || (!*started && Time::time - t0 > 0.3) ||
               !overBudget().empty();
    });
}

// A vehicle left on the rails on purpose waits there for the train (one loop of it at most).
Sequence Autoplayer::awaitTrain(BoardPlay& p, Ref<MovementScript> ref) {
    float loop = 0.0f;
    for (const auto& t : p.hazards.trains)
        if (t) loop = std::max(loop, t->loopSeconds());
    const double t0 = Time::time;
    co_await WaitUntil([&] {
        return !ref || !ref->CompareTag("Draggable") || !p.sm || p.sm->isRevive || p.ended() ||
               Time::time - t0 > loop + 1.0 || !overBudget().empty();
    });
}

// The crash on purpose of --revive: at a walker (waiting a little for one to come into an open
// lane), else into the train. Nothing found leaves *found false.
Sequence Autoplayer::findCrashMove(BoardPlay& p, pj::Board& now, pj::Move* out, bool* found) {
    *found = false;
    if (!p.hazards.walkers.empty()) {
        // Long enough for a walker to cross most of a board, before each swipe until a minute
        // of waiting is spent: a board whose walkers never come into an open lane still ends
        // well inside its budget.
        const double wait = std::min(10.0, walkerWaitLeft_);
        const double since = Time::time;
        while (!(*found = walkerAhead(now, p.objs, p.goal, p.hazards, false, out)) && Time::time - since < wait &&
               !p.ended() && !vehicleBusy(p.objs))
            co_await Wait(0.05);
        walkerWaitLeft_ -= Time::time - since;
        if (!*found && !p.ended()) *found = walkerAhead(now, p.objs, p.goal, p.hazards, true, out);
        if (*found || p.ended()) co_return;
    }
    if (p.hazards.trains.empty() || now.trackRow < 0) co_return;
    // Left on the rails is the sure way; else driven across as the train comes, timed to meet
    // its side, waited for over a loop and a half of the train before each swipe until three
    // loops of waiting are spent.
    if ((*found = trainAhead(now, p, false, out))) co_return;
    float loop = 0.0f;
    for (const auto& t : p.hazards.trains)
        if (t) loop = std::max(loop, t->loopSeconds());
    if (trainWaitLeft_ < 0.0) trainWaitLeft_ = loop * 3.0;
    const double wait = std::min(loop * 1.5, trainWaitLeft_);
    const double since = Time::time;
    while (!(*found = trainAhead(now, p, true, out)) && Time::time - since < wait && !p.ended() &&
           !vehicleBusy(p.objs))
        co_await Wait(0.02);
    trainWaitLeft_ -= Time::time - since;
}

bool Autoplayer::trainAhead(const pj::Board& now, const BoardPlay& p, bool crossing, pj::Move* out) const {
    for (int v = 0; v < static_cast<int>(now.vehicles.size()); ++v) {
        const pj::BoardVehicle& bv = now.vehicles[static_cast<size_t>(v)];
        GameObject* go = p.objs[static_cast<size_t>(v)].get();
        if (!bv.onBoard || !go || bv.horizontal()) continue;
        for (bool fwd : {true, false}) {
            const pj::SlideKind kind = pj::slideOutcome(now, {v, fwd}).kind;
            if (!crossing) {
                if (kind != pj::SlideKind::OnTrack) continue;
                *out = {v, fwd};
                return true;
            }
            // Across the rails on its way off the board.
            const int dir = pj::forwardSign(bv.facing) * (fwd ? 1 : -1);
            if (kind != pj::SlideKind::Leave || (dir > 0 ? now.trackRow < bv.row : now.trackRow > bv.row)) continue;
            const glm::vec3 c = pj::vehicleCentre(now.cols, now.rows, bv.col, bv.row, bv.cells, bv.facing);
            const float rowZ = pj::cellCentre(now.cols, now.rows, bv.col, now.trackRow).z;
            const float front = c.z + static_cast<float>(dir) * (static_cast<float>(bv.cells) - 0.25f);
            const float gap = std::max(0.0f, std::fabs(rowZ - front) - 0.8f);
            // Three frames from the swipe to the first metre of driving.
            const float reach = gap / drivingSpeed(go->GetComponent<MovementScript>()) + 0.05f;
            for (const auto& ref : p.hazards.trains) {
                const TrainHurdle* t = ref.get();
                if (!t || !t->isPlaying()) continue;
                const float nose = t->noseXIn(reach);
                // The train's side is across the lane then: the vehicle drives into it.
                if (nose - 1.0f >= c.x && nose - t->length + 1.0f <= c.x) {
                    *out = {v, fwd};
                    return true;
                }
            }
        }
    }
    return false;
}

// The win: the panel appears 2 s after it, the progress is saved 2.4 s after it. *late names the
// budget that ran out before the panel came.
Sequence Autoplayer::collectWin(BoardPlay& p, std::string* late) {
    Ref<SwipeManager>& sm = p.sm;
    // By reference: a by-value capture in an awaited temporary is destroyed twice by g++ 12.
    auto countdownUp = [&sm] {
        return sm && sm->CountdownForRewardedInterAd && sm->CountdownForRewardedInterAd->activeSelf();
    };
    auto panelUp = [&sm] { return sm && sm->completePanel && sm->completePanel->activeSelf(); };
    co_await WaitUntil([this, &sm, &countdownUp, &panelUp] {
        return !sm || countdownUp() || panelUp() || !overBudget().empty();
    });
    if (std::string budget = overBudget(); !budget.empty()) {
        *late = budget + " waiting for the completion panel";
        co_return;
    }
    if (countdownUp()) {
        // The win's bonus countdown: declined, as most players do.
        Ref<GameObject> no;
        for (Button* b : sm->CountdownForRewardedInterAd->GetComponentsInChildren<Button>())
            if (b->gameObject()->name == "NoThanksButton") no = b->gameObject();
        if (watchDelay > 0) co_await WaitRealtime(1.0);
        bool pressed = false;
        co_await tapButton(no, &pressed);
        if (!pressed && sm) sm->SkipDoubleReward();
    }
    co_await WaitUntil([this, &sm, &panelUp] { return !sm || panelUp() || !overBudget().empty(); });
    if (std::string budget = overBudget(); !budget.empty()) {
        *late = budget + " waiting for the completion panel";
        co_return;
    }
    co_await WaitRealtime(0.5 + watchDelay * 2);
    co_await dismissAds();
}

bool Autoplayer::walkerAhead(const pj::Board& now, const std::vector<Ref<GameObject>>& objs, pj::Goal goal,
                             const BoardHazards& hazards, bool guess, pj::Move* out) const {
    for (int v = 0; v < static_cast<int>(now.vehicles.size()); ++v) {
        GameObject* go = objs[static_cast<size_t>(v)].get();
        if (!now.vehicles[static_cast<size_t>(v)].onBoard || !go) continue;
        for (bool fwd : {true, false}) {
            Transform* t = go->transform();
            const glm::vec3 dir = t->forward() * (fwd ? 1.0f : -1.0f);
            RaycastHit hit;
            // Nothing but open lane between the vehicle and a walker: the swipe meets it for sure.
            if (!Physics::BoxCast(t->position() + glm::vec3(0, 0.5f, 0), glm::vec3(0.7f, 0.3f, 0.3f), dir,
                                  &hit, t->rotation(), 30.0f, Physics::DefaultRaycastLayers,
                                  QueryTriggerInteraction::Ignore) ||
                !hit.collider || !hit.collider->gameObject()->CompareTag("granny"))
                continue;
            // In the margin the vehicle is already committed to its exit and passes harmlessly.
            const glm::vec3 w = hit.collider->transform()->position();
            if (std::abs(w.x) > static_cast<float>(now.cols) - 0.5f ||
                std::abs(w.z) > static_cast<float>(now.rows) - 0.5f)
                continue;
            const pj::SlideKind kind = pj::slideOutcome(now, {v, fwd}).kind;
            // Should the walker step aside, the swipe must not have spoilt the board.
            pj::Board after = now;
            if (kind == pj::SlideKind::Slide &&
                (!pj::applyMove(after, {v, fwd}) || !pj::solve(after, goal).solved))
                continue;
            if (kind != pj::SlideKind::Leave && kind != pj::SlideKind::Slide) continue;
            *out = {v, fwd};
            return true;
        }
    }
    // Else, when asked, a swipe off the board across a walker's way, which may well meet it.
    for (int v = 0; guess && v < static_cast<int>(now.vehicles.size()); ++v) {
        GameObject* go = objs[static_cast<size_t>(v)].get();
        if (!now.vehicles[static_cast<size_t>(v)].onBoard || !go) continue;
        for (bool fwd : {true, false})
            if (pj::slideOutcome(now, {v, fwd}).kind == pj::SlideKind::Leave &&
                judgePath(now, {v, fwd}, drivingSpeed(go->GetComponent<MovementScript>()), hazards) ==
                    PathVerdict::Danger) {
                *out = {v, fwd};
                return true;
            }
    }
    return false;
}

Sequence Autoplayer::tapButton(Ref<GameObject> button, bool* pressed) {
    *pressed = false;
    const double t0 = Time::unscaledTime;
    auto centre = [&button]() -> std::optional<glm::vec2> {
        GameObject* go = button.get();
        auto* rt = go ? go->GetComponent<RectTransform>() : nullptr;
        auto* sel = go ? go->GetComponent<Selectable>() : nullptr;
        if (!rt || !sel) return std::nullopt;
        const Rect r = UISystem::drawnRect(rt);
        const glm::vec2 c(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        if (UISystem::hitTest(c) != sel) return std::nullopt;
        return c;
    };
    co_await WaitUntil([&] { return centre().has_value() || Time::unscaledTime - t0 > 3.0; });
    const std::optional<glm::vec2> at = centre();
    if (!at) co_return;
    Input::pointerDown(0, *at);
    co_await NextFrame();
    Input::pointerUp(0, *at);
    co_await NextFrame();
    *pressed = true;
}

Sequence Autoplayer::nextBoard() {
    co_await CloseShownAd();
    Ref<SwipeManager> sm = SwipeManager::instance;
    Ref<GameObject> next;
    if (sm && sm->levelCompleteBtns && sm->levelCompleteBtns->activeInHierarchy()) {
        for (Button* b : sm->levelCompleteBtns->GetComponentsInChildren<Button>())
            if (b->gameObject()->name == "NextButton") next = b->gameObject();
    } else if (sm && sm->gameCompleteBtns && sm->gameCompleteBtns->activeInHierarchy()) {
        for (Button* b : sm->gameCompleteBtns->GetComponentsInChildren<Button>())
            if (b->gameObject()->name == "PlayOnButton") next = b->gameObject();
    }
    bool pressed = false;
    if (next) co_await tapButton(next, &pressed);
    // Lost boards and challenges have no such button: the run points the session at the next record.
    if (!pressed && sm) sm->NextLevel();
    else if (!pressed) SceneManager::LoadScene("ParkingJam");
}

Sequence Autoplayer::swipe(MovementScript* v, bool forward) {
    Camera* cam = Camera::main();
    if (!cam) co_return;
    GameObject* go = v->gameObject();
    // A point on the vehicle that the touch ray really hits (a taller neighbour may hide its centre).
    const glm::vec3 axis = go->transform()->forward();
    glm::vec2 at = glm::vec2(cam->WorldToScreenPoint(go->transform()->position()));
    for (float o : {0.0f, 0.8f, -0.8f, 1.5f, -1.5f}) {
        const glm::vec3 p = go->transform()->position() + axis * o + glm::vec3(0, 0.6f, 0);
        const glm::vec2 px = glm::vec2(cam->WorldToScreenPoint(p));
        if (UISystem::isOverUI(px)) continue;
        const Ray ray = cam->ScreenPointToRay(px);
        RaycastHit hit;
        if (Physics::Raycast(ray.origin, ray.direction, &hit, Physics::Infinity,
                             Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore) &&
            hit.collider && hit.collider->gameObject()->GetComponentInParent<MovementScript>() == v) {
            at = px;
            break;
        }
    }
    // Along its own axis the vehicle follows the finger: +X is right and +Z up on screen.
    glm::vec2 dir{0.0f};
    if (v->forwardAlongPositiveZ)
        dir = {0, 1};
    else if (v->forwardAlongNegativeZ)
        dir = {0, -1};
    else if (v->forwardAlongPositiveX)
        dir = {1, 0};
    else if (v->forwardAlongNegativeX)
        dir = {-1, 0};
    if (!forward) dir = -dir;
    Input::pointerDown(0, at);
    co_await NextFrame();
    Input::pointerMove(0, at + dir * 40.0f);
    co_await NextFrame();
    Input::pointerUp(0, at + dir * 40.0f);
    co_await NextFrame();
}

Sequence Autoplayer::tap(glm::vec2 at) {
    Input::pointerDown(0, at);
    co_await NextFrame();
    Input::pointerUp(0, at);
    co_await NextFrame();
}

Sequence Autoplayer::tapWorld(GameObject* target) {
    Camera* cam = Camera::main();
    if (!cam || !target) co_return;
    const glm::vec2 at =
        glm::vec2(cam->WorldToScreenPoint(target->transform()->position() + glm::vec3(0, 0.8f, 0)));
    co_await tap(at);
}

Sequence Autoplayer::usePowerUp(int id, bool* used) {
    *used = false;
    SwipeManager* sm = SwipeManager::instance.get();
    Button* b = sm ? powerUpButton(*sm, id) : nullptr;
    if (!sm || !b || !b->gameObject()->activeInHierarchy() || !b->interactable || !sm->_saveData) co_return;
    std::int32_t* stock = sm->powerUpStock(id);
    if (!stock) co_return;
    bool pressed = false;
    if (*stock <= 0) {
        co_await tapButton(b->gameObject(), &pressed);  // opens the purchase panel
        if (!pressed) co_return;
        co_await NextFrame();
        if (!sm->rewardedPanelForPowerUps || !sm->rewardedPanelForPowerUps->activeSelf()) co_return;
        // Coins are saved up for the crusher, the dearest, while its button is shown and empty.
        Button* crusherBtn = powerUpButton(*sm, 4);
        const bool saveForCrusher = id != 4 && crusherBtn && crusherBtn->gameObject()->activeInHierarchy() &&
                                    sm->_saveData->CrusherPowerUps <= 0;
        const int keep = saveForCrusher ? sm->powerUpPrice(4) : 0;
        const char* choice = sm->_saveData->Coins - keep >= sm->powerUpPrice(id) ? "BuyButton" : "Close";
        Ref<GameObject> press;
        for (Button* pb : sm->rewardedPanelForPowerUps->GetComponentsInChildren<Button>())
            if (pb->gameObject()->name == choice) press = pb->gameObject();
        co_await tapButton(press, &pressed);
        if (sm->rewardedPanelForPowerUps && sm->rewardedPanelForPowerUps->activeSelf()) {
            sm->rewardedPanelForPowerUps->SetActive(false);
            co_return;
        }
        if (std::string(choice) == "Close") co_return;
        co_await NextFrame();
        // One bought before the game has introduced it is kept for the next board, whose tutorial
        // presents it; that introduction is what opens the later power-ups.
        const bool* introduced[4] = {
            &sm->_saveData->BarrierPowerUpTutorial, &sm->_saveData->CharacterPowerUpTutorial,
            &sm->_saveData->HammerPowerUpTutorial, &sm->_saveData->CrusherPowerUpTutorial};
        if (!*introduced[id - 1]) co_return;
    }
    if (*stock <= 0) co_return;
    const std::int32_t before = *stock;
    co_await tapButton(b->gameObject(), &pressed);
    *used = pressed && *stock < before;
}

Sequence Autoplayer::closeTutorial() {
    SwipeManager* sm = SwipeManager::instance.get();
    GameObject* panel = nullptr;
    if (!sm || !shownTutorial(*sm, &panel)) co_return;
    Ref<GameObject> close;
    for (Button* b : panel->GetComponentsInChildren<Button>())
        if (b->gameObject()->name == "Close") close = b->gameObject();
    bool pressed = false;
    co_await tapButton(close, &pressed);
    if (!pressed && panel) {
        panel->SetActive(false);
        if (SwipeManager* s = SwipeManager::instance.get()) s->isTutorialActiveFlag = false;
    }
}

Sequence Autoplayer::dismissAds() {
    for (;;) {
        HouseAdService* ads = HouseAdService::current();
        if (!ads || !ads->cardShowing() || !overBudget().empty()) co_return;
        Button* close = ads->closeButton();
        // The countdown runs first, and a rewarded clip is watched to its end before it is closed.
        if (!close || !close->isInteractable() || ads->rewardPending()) {
            co_await NextFrame();
            continue;
        }
        if (watchDelay > 0) co_await WaitRealtime(watchDelay);
        bool pressed = false;
        co_await tapButton(close->gameObject(), &pressed);
        if (!pressed) co_await NextFrame();
    }
}

std::string Autoplayer::overBudget() const {
    const double levelTimeout = AutoplayRun::get().levelTimeout;
    const double levelWallBudgetMs = AutoplayRun::get().levelWallBudgetMs;
    if (Time::time - startSim_ > levelTimeout)
        return "game-time budget of " + std::to_string(static_cast<int>(levelTimeout)) + " s spent";
    if (wallMsNow() - startWallMs_ > levelWallBudgetMs)
        return "wall-time budget of " + std::to_string(static_cast<int>(levelWallBudgetMs / 1000.0)) + " s spent";
    return {};
}

bool Autoplayer::finishLevel(bool won, const std::string& reason) {
    AutoplayRun& run = AutoplayRun::get();
    AutoplayLevelResult r;
    r.level = run.current;
    r.won = won;
    r.reason = won ? std::string() : reason.empty() ? std::string("not won") : reason;
    r.moves = moves_;
    r.simSeconds = Time::time - startSim_;
    r.wallMs = wallMsNow() - startWallMs_;
    pj::releaseSearchBuffers();
    r.rssKb = MemoryStats::residentKb();
    r.heapKb = MemoryStats::heapInUseBytes() / 1024;
    r.pedestrians = pedestrians_;
    r.trains = trains_;
    r.crashes = MovementScript::crashCount - crashesAtStart_;
    for (int i = 0; i < 4; ++i) {
        r.used[i] = PowerUpTally::get().used[i] - usedAtStart_[i];
        r.bought[i] = PowerUpTally::get().bought[i] - boughtAtStart_[i];
    }
    r.revived = revived_;
    r.skipped = skipped_;
    run.results.push_back(r);
    if (!won && !skipped_)
        Debug::LogWarning("Autoplay: record " + std::to_string(run.current) + " not won: " + r.reason);
    if (run.current >= run.last) {
        endRun();
        return false;
    }
    ++run.current;
    // A won regular board has advanced ParkingLevel itself; anything else is pointed at here.
    prepareRecord(run.current);
    return true;
}

void Autoplayer::endRun() {
    AutoplayRun& run = AutoplayRun::get();
    const AutoplayOptions& opt = run.options;
    run.finished = true;
    int won = 0;
    int skipped = 0;
    for (const auto& r : run.results) {
        won += r.won;
        skipped += r.skipped;
    }
    Debug::Log("Autoplay: " + std::to_string(won) + "/" + std::to_string(run.results.size()) + " boards won" +
               (skipped ? ", " + std::to_string(skipped) + " skipped" : ""));
    if (!opt.report.empty()) {
        std::ofstream f(opt.report);
        f << run.reportJson() << "\n";
        if (!f) Debug::LogError("Autoplay: cannot write " + opt.report);
    }
    if (won + skipped != static_cast<int>(run.results.size())) run.exitCode = 1;
}

}  // namespace cs
