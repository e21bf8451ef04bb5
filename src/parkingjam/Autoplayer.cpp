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

Sequence Autoplayer::play() {
    AutoplayRun& run = AutoplayRun::get();
    // The board is ready once the builder has finished and every vehicle has set itself up.
    co_await WaitUntil([this] {
        auto* gen = FindObjectOfType<GenerateLevel>();
        return (SwipeManager::instance && ParkingJamLevel::instance && gen && (gen->built || gen->buildFailed)) ||
               !overBudget().empty();
    });
    // Handles: the win removes the level object while this sequence still runs.
    Ref<SwipeManager> sm = SwipeManager::instance;
    Ref<ParkingJamLevel> level = ParkingJamLevel::instance;
    GenerateLevel* gen = FindObjectOfType<GenerateLevel>();
    if (!sm || !level || !gen || gen->buildFailed) {
        const std::string budget = overBudget();
        const bool more = finishLevel(false, gen && gen->buildFailed ? "build stopped: " + gen->buildFailReason
                                             : !budget.empty()       ? budget + " before the board was built"
                                                                     : "no board controller");
        if (more) co_await nextBoard();
        co_return;
    }
    const LevelData rec = gen->scrLevelsArr[static_cast<size_t>(gen->levelNum)];
    std::vector<Ref<GameObject>> objs;
    for (auto* ch : level->vehiclesContainer->transform()->children()) objs.emplace_back(ch->gameObject());
    co_await WaitUntil([this, &objs] {
        if (!overBudget().empty()) return true;
        for (auto& o : objs)
            if (auto* m = o ? o->GetComponent<MovementScript>() : nullptr; m && !m->isVehicleReady)
                return false;
        return true;
    });
    co_await dismissAds();
    if (sm->bossLevelPopup && sm->bossLevelPopup->activeSelf()) {
        Ref<GameObject> close;
        for (Button* b : sm->bossLevelPopup->GetComponentsInChildren<Button>())
            if (b->gameObject()->name == "CloseButton") close = b->gameObject();
        bool pressed = false;
        co_await tapButton(close, &pressed);
        if (!pressed && sm && sm->bossLevelPopup) sm->CheckOnPopUpClosed(sm->bossLevelPopup.get());
    }
    if (sm->grannyPanel && sm->grannyPanel->activeSelf()) {
        // The pedestrian introduction, read and closed.
        if (watchDelay > 0) co_await WaitRealtime(1.5);
        Ref<GameObject> close;
        if (Transform* c = sm->grannyPanel->transform()->Find("Close")) close = c->gameObject();
        bool pressed = false;
        co_await tapButton(close, &pressed);
        if (!pressed && sm && sm->grannyPanel) sm->CheckOnPopUpClosed(sm->grannyPanel.get());
    }
    const BoardHazards hazards = BoardHazards::find();
    pedestrians_ = static_cast<int>(hazards.walkers.size());
    trains_ = static_cast<int>(hazards.trains.size());
    const bool usePowerUps = AutoplayRun::get().options.powerups;
    // A first-use tutorial shows 0.25 s after the build and holds every touch until it is dealt
    // with; with power-ups the tutorial's own power-up is used below, which closes it.
    co_await WaitRealtime(0.3);
    if (!usePowerUps) co_await closeTutorial();
    if (const int n = run.options.skipEvery;
        n > 0 && run.current <= kRegularLevelCount && (run.current - run.first + 1) % n == 0) {
        bool skipped = false;
        co_await skipThroughButton(&skipped);
        // The reward reloads the scene on the next board by itself.
        if (skipped) {
            skipped_ = true;
            finishLevel(false);
            co_return;
        }
    }

    pj::Board initial;
    std::string unreadable;
    try {
        initial = pj::boardFromLevel(rec, templates());
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Autoplay: ") + e.what());
        unreadable = e.what();
    }
    if (!unreadable.empty()) {
        if (finishLevel(false, unreadable)) co_await nextBoard();
        co_return;
    }
    const pj::Goal goal = rec.isCarOutLevel ? pj::Goal::CarOut : pj::Goal::AllOut;
    int misses = 0;
    bool lost = false;
    std::string reason;
    double waitSince = -1.0;
    // The car-out vehicle wins at its gate without the level's flag, so the panel ends the loop too.
    // A crash sets the level's flag too, but the revive offer can still take it back.
    auto ended = [&] {
        return !level || !sm || (level->flag && !(sm->isRevive && run.options.revive && !sm->levelFailed)) ||
               (sm->completePanel && sm->completePanel->activeSelf());
    };
    if (usePowerUps && sm && !GameManager::Instance().isChallangeLevel) {
        // The policy: every power-up the board shows, once, in the order crusher, hammer,
        // barrier, character; a hammer or crusher that would finish the board is still used.
        for (int id : {4, 3, 1, 2}) {
            if (ended()) break;
            bool used = false;
            co_await usePowerUp(id, &used);
            if (!used || !sm) continue;
            if (id == 3) {
                pj::Board now = boardFromScene(initial, objs, false);
                pj::SolveResult plan = pj::solve(now, goal);
                GameObject* target = nullptr;
                if (plan.solved && !plan.plan.empty())
                    target = objs[static_cast<size_t>(plan.plan.front().vehicle)].get();
                for (size_t i = 0; !target && i < objs.size(); ++i)
                    if (now.vehicles[i].onBoard) target = objs[i].get();
                if (target) co_await tapWorld(target);
                co_await WaitUntil([this, &sm] {
                    return !sm || (!sm->hammerPowerUpUsed && !sm->hammer) || !overBudget().empty();
                });
            } else if (id == 4) {
                GameObject* block = nullptr;
                if (ParkingJamLevel* l = level.get();
                    l && l->crusherCubesContainer &&
                    l->crusherCubesContainer->transform()->childCount() > 0) {
                    Transform* blocks = l->crusherCubesContainer->child(0);
                    if (blocks->childCount() > 0)
                        block = blocks->GetChild(blocks->childCount() / 2)->gameObject();
                }
                if (block) co_await tapWorld(block);
                co_await WaitUntil([&sm, t0 = Time::time] {
                    return !sm || !sm->crusherPowerUpInUse || Time::time - t0 > 10.0;
                });
            } else if (id == 1) {
                // Six seconds without blocking hurdles: take out whatever can now drive off.
                while (sm && sm->disableBarriersPowerUpUsed && !ended() && overBudget().empty()) {
                    pj::Board now = boardFromScene(initial, objs, false);
                    pj::Move mv;
                    MovementScript* v = nullptr;
                    if (exitMoveWithoutHurdles(now, &mv))
                        if (GameObject* go = objs[static_cast<size_t>(mv.vehicle)].get())
                            v = go->GetComponent<MovementScript>();
                    // Only a swipe that has left the board well before the hurdles come back.
                    if (!v || sm->timeLeftForDisablingBarriers < 1.5f ||
                        judgePath(now, mv, drivingSpeed(v), hazards) != PathVerdict::Clear) {
                        co_await Wait(0.05);
                        continue;
                    }
                    Ref<MovementScript> ref = v;
                    co_await swipe(v, mv.forward);
                    ++moves_;
                    co_await WaitUntil([this, &ref] {
                        return !ref || ref->isWaiting || ref->boundaryFlag || !ref->startMoving ||
                               !overBudget().empty();
                    });
                }
                co_await WaitUntil([this, &sm] { return !sm || !sm->disableBarriersFlag || !overBudget().empty(); });
            }
        }
    }
    co_await closeTutorial();
    while (!ended()) {
        if (sm->isRevive && run.options.revive && !sm->levelFailed) {
            bool revived = false;
            co_await reviveThroughButton(&revived);
            if (revived) {
                ++revived_;
                continue;
            }
        }
        if (std::string budget = overBudget(); !budget.empty() || !sm || sm->isRevive || sm->levelFailed) {
            lost = true;
            reason = !budget.empty() ? budget
                     : !sm           ? "the board went away"
                     : sm->isRevive  ? "a vehicle crashed (revive offered)"
                                     : "level failed";
            break;
        }
        pj::Board now = boardFromScene(initial, objs, false);
        if (pj::goalReached(now, goal)) {
            co_await NextFrame();
            continue;  // the last vehicles are still on the road
        }
        pj::SolveResult plan = pj::solve(now, goal);
        if (!plan.solved || plan.plan.empty()) {
            Debug::LogWarning("Autoplay: no plan for record " + std::to_string(run.current));
            lost = true;
            reason = "the solver found no plan";
            break;
        }
        pj::Move m = plan.plan.front();
        if (waitSince >= 0 && Time::time - waitSince > 2.0) {
            // Waited long enough (a walker held in the lane by a vehicle, say): another swipe that
            // is clear and keeps the board winnable goes first.
            std::vector<float> speeds;
            for (auto& o : objs)
                speeds.push_back(drivingSpeed(o ? o->GetComponent<MovementScript>() : nullptr));
            pj::Move alt;
            if (saferMove(now, goal, speeds, hazards, &alt)) m = alt;
        }
        GameObject* go = objs[static_cast<size_t>(m.vehicle)].get();
        MovementScript* v = go ? go->GetComponent<MovementScript>() : nullptr;
        if (!v) {
            lost = true;
            reason = "the planned vehicle is gone";
            break;
        }
        // With --revive, once per board with walkers: a swipe straight at a walker, on purpose. Before
        // each planned swipe it waits a little for a walker to come into an open lane.
        pj::Move atWalker;
        bool onPurpose = false;
        if (run.options.revive && revived_ == 0 && !hazards.walkers.empty()) {
            // Long enough for a walker to cross most of a board.
            constexpr double kWalkerWait = 10.0;
            const double since = Time::time;
            while (!(onPurpose = walkerAhead(now, objs, goal, hazards, false, &atWalker)) &&
                   Time::time - since < kWalkerWait && !ended() && !vehicleBusy(objs))
                co_await Wait(0.05);
            if (!onPurpose && !ended()) onPurpose = walkerAhead(now, objs, goal, hazards, true, &atWalker);
            if (ended() || sm->isRevive) continue;
            if (!onPurpose) now = boardFromScene(initial, objs, false);
        }
        if (onPurpose) {
            m = atWalker;
            go = objs[static_cast<size_t>(m.vehicle)].get();
            v = go ? go->GetComponent<MovementScript>() : nullptr;
            if (!v) continue;
        }
        // A careful player: no swipe while a walker or the train could cross the vehicle's path.
        // A walker only in the margin is harmless (the vehicle is committed there), so after a
        // while it is passed rather than waited for forever.
        const PathVerdict verdict =
            onPurpose ? PathVerdict::Clear : judgePath(now, m, drivingSpeed(v), hazards);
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
            lost = true;
            break;
        }
        co_await swipe(ref.get(), m.forward);
        ++moves_;
        // Settled: the swiped vehicle stopped or committed to its exit, and nothing else slides.
        const double t0 = Time::time;
        bool started = false;
        co_await WaitUntil([&] {
            MovementScript* mv = ref.get();
            // A crash ends the board here: the crashed vehicle is thrown and may never settle.
            if (!mv || mv->isWaiting || mv->boundaryFlag || !sm || sm->isRevive || sm->levelFailed)
                return true;
            started = started || mv->startMoving;
            return (started && !mv->startMoving && !vehicleBusy(objs)) || (!started && Time::time - t0 > 0.3) ||
                   !overBudget().empty();
        });
        if (!started && ref && !ref->isWaiting && !ref->boundaryFlag && ++misses > 5) {
            Debug::LogWarning("Autoplay: swipes are not taken on record " + std::to_string(run.current));
            lost = true;
            reason = "swipes are not taken";
            break;
        }
        if (watchDelay > 0) co_await WaitRealtime(watchDelay);
    }
    // The level's flag also ends a board that failed: a crash is a loss, not a win to wait for.
    if (sm && (sm->isRevive || sm->levelFailed)) lost = true;
    if (!lost && sm) {
        // The win: the panel appears 2 s after it, the progress is saved 2.4 s after it.
        // By reference: a by-value capture in an awaited temporary is destroyed twice by g++ 12.
        auto countdownUp = [&sm] {
            return sm && sm->CountdownForRewardedInterAd && sm->CountdownForRewardedInterAd->activeSelf();
        };
        co_await WaitUntil([this, &sm, &countdownUp] {
            return !sm || countdownUp() || (sm->completePanel && sm->completePanel->activeSelf()) ||
                   !overBudget().empty();
        });
        if (std::string budget = overBudget(); !budget.empty()) {
            if (finishLevel(false, budget + " waiting for the completion panel")) co_await nextBoard();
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
        co_await WaitUntil([this, &sm] {
            return !sm || (sm->completePanel && sm->completePanel->activeSelf()) || !overBudget().empty();
        });
        if (std::string budget = overBudget(); !budget.empty()) {
            if (finishLevel(false, budget + " waiting for the completion panel")) co_await nextBoard();
            co_return;
        }
        co_await WaitRealtime(0.5 + watchDelay * 2);
        co_await dismissAds();
    }
    if (finishLevel(!lost, reason)) co_await nextBoard();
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
