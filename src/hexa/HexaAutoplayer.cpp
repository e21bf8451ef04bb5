/*
 * Plays a range of levels unattended by finding a tap plan, sending touches at screen points and
 * recording how each level went. Awake fixes the range once and Start launches the play coroutine;
 * finishLevel then stores the result and either ends the run or lets nextLevel move on. Progress
 * lives in the HexaAutoplayRun singleton, which outlasts a scene load, while the component holds
 * only the current level's timings. Update samples frame times while play has measuring switched
 * on.
 */
#include "hexa/HexaAutoplayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/GameManager.h"
#include "core/LevelRange.h"
#include "core/PlayerPrefHandler.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/UISystem.h"
#include "hexa/HPTutorial.h"
#include "hexa/HexaParkingLevel.h"
#include "hexa/HexaParkingManager.h"
#include "hexa/Node.h"
#include "hexa/data/HexaSolver.h"
#include "services/AdDismissal.h"

namespace cs {

namespace {

// The steady clock has no meaningful zero, so only differences between two readings are of use;
// changes to the system time do not disturb them.
double wallMsNow() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// A screen point on the node that the touch ray really gives to its collider.
bool tapPoint(Node* node, glm::vec2& out) {
    Camera* cam = Camera::main();
    if (!cam) return false;
    const glm::vec3 c = node->transform()->position();
    // Five candidates are tried in order: the middle, then half a unit to either side along X and
    // Z, all 0.4 above the node. The first one that passes wins, so a node whose middle is covered
    // can still be tapped near its edge.
    for (glm::vec3 o : {glm::vec3(0, 0.4f, 0), glm::vec3(0.5f, 0.4f, 0), glm::vec3(-0.5f, 0.4f, 0),
                        glm::vec3(0, 0.4f, 0.5f), glm::vec3(0, 0.4f, -0.5f)}) {
        const glm::vec2 px = glm::vec2(cam->WorldToScreenPoint(c + o));
        if (UISystem::isOverUI(px)) continue;
        const Ray ray = cam->ScreenPointToRay(px);
        RaycastHit hit;
        // The hit's nearest parent Node must be this one, so a collider on a child object counts,
        // while a neighbour's collider in front of the node rejects the point.
        if (Physics::Raycast(ray.origin, ray.direction, &hit, Physics::Infinity,
                             Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore) &&
            hit.collider && hit.collider->gameObject()->GetComponentInParent<Node>() == node) {
            out = px;
            return true;
        }
    }
    return false;
}

}  // namespace

HexaAutoplayRun& HexaAutoplayRun::get() {
    static HexaAutoplayRun run;
    return run;
}

bool HexaAutoplayRun::parseRange(const std::string& text, int count, int& first, int& last) {
    return parseLevelRange(text, count, first, last);
}

std::string HexaAutoplayRun::reportJson() const {
    nlohmann::ordered_json j;
    j["levels"] = nlohmann::ordered_json::array();
    for (const auto& r : results)
        j["levels"].push_back({{"level", r.level},
                               {"won", r.won},
                               {"taps", r.taps},
                               {"optimal", r.optimal},
                               {"simSeconds", std::round(r.simSeconds * 1000.0) / 1000.0},
                               {"wallMs", std::round(r.wallMs * 100.0) / 100.0},
                               {"frameUsMean", std::round(r.frameUsMean * 10.0) / 10.0}});
    double mean = 0, p99 = 0, mx = 0;
    if (!frameUs.empty()) {
        // Sorting a copy keeps the recorded samples in the order they were taken.
        std::vector<float> s = frameUs;
        std::sort(s.begin(), s.end());
        for (float f : s) mean += f;
        mean /= static_cast<double>(s.size());
        // With 250 samples the index is 247 (247.5 cut down), leaving two slower frames above it;
        // a single sample gives index 0. With no samples all three figures stay 0.
        p99 = s[std::min(s.size() - 1, static_cast<size_t>(static_cast<double>(s.size()) * 0.99))];
        mx = s.back();
    }
    j["frameUs"] = {{"mean", std::round(mean * 10) / 10},
                    {"p99", std::round(p99 * 10) / 10},
                    {"max", std::round(mx * 10) / 10}};
    return j.dump(2);
}

void HexaAutoplayer::Awake() {
    HexaAutoplayRun& run = HexaAutoplayRun::get();
    // The pause belongs to this component and the run does not, so it is set before the early
    // return that a later level's Awake takes.
    watchDelay = run.options.watched ? 0.3 : 0.0;
    HexaParkingManager* mgr = GetComponent<HexaParkingManager>();
    const int count = mgr ? mgr->levelCount() : 0;
    // Only the first Awake of a run reads the range. Later ones must leave `current` alone,
    // because finishLevel has already moved it on.
    if (run.started) return;
    run.started = true;
    const std::string& asked = run.options.levels;
    const std::string range = asked.empty() ? "1-" + std::to_string(count) : asked;
    if (!HexaAutoplayRun::parseRange(range, count, run.first, run.last)) {
        Debug::LogError("Autoplay: --levels expects A-B within 1-" + std::to_string(count) + ", got '" +
                        asked + "'");
        // Marking the run finished makes Start return before it launches the coroutine, so exit
        // code 2 is not overwritten by endRun.
        run.finished = true;
        run.exitCode = 2;
        return;
    }
    run.current = run.first;
    PlayerPrefHandler::CurrentLevelIndex(run.current);
}

void HexaAutoplayer::Start() {
    if (HexaAutoplayRun::get().finished) return;
    startSim_ = Time::time;
    startWallMs_ = wallMsNow();
    StartCoroutine(play());
}

void HexaAutoplayer::Update() {
    const double now = wallMsNow();
    // A negative lastFrameMs_ means there is no earlier frame to measure from. The first Update
    // after play resets it only stores the time, which keeps the planning work out of the samples.
    if (measuring_ && lastFrameMs_ >= 0) {
        const auto us = static_cast<float>((now - lastFrameMs_) * 1000.0);
        HexaAutoplayRun::get().frameUs.push_back(us);
        levelFrames_.push_back(us);
    }
    lastFrameMs_ = now;
}

Sequence HexaAutoplayer::play() {
    HexaParkingManager* mgr = GetComponent<HexaParkingManager>();
    HexaParkingLevel* level = mgr ? mgr->activeLevel() : nullptr;
    // Two frames: the level starts, then its nodes pick their first roads.
    co_await NextFrame();
    co_await NextFrame();
    if (!mgr || !level || !level->built() || !hexa::structuralProblems(level->record).empty()) {
        // An optimal of -1 says no figure is known. The level still gets a result, so the totals
        // count it as lost and the run carries on.
        if (finishLevel(false, 0, -1)) co_await nextLevel();
        co_return;
    }
    const hexa::LevelRecord& rec = level->record;
    const hexa::Graph g = hexa::makeGraph(rec);
    std::map<std::string, int> vehicleIndex;
    for (size_t v = 0; v < rec.vehicles.size(); ++v)
        vehicleIndex[rec.vehicles[v].vehicleID] = static_cast<int>(v);
    // Plan steps are used as positions in this list, so the container's children have to stand in
    // the record's node order. A child without a Node still takes an entry, which keeps the later
    // positions from shifting.
    std::vector<Ref<Node>> byIndex;
    for (Transform* t : level->NodesContainer->transform()->children())
        byIndex.emplace_back(t->gameObject()->GetComponent<Node>());
    // Entry i holds the index in rec.vehicles of the car on node i, and -1 stands for an empty
    // node.
    hexa::Arrangement a(static_cast<size_t>(g.nodes), -1);
    for (int i = 0; i < g.nodes && i < static_cast<int>(byIndex.size()); ++i)
        if (Node* n = byIndex[static_cast<size_t>(i)].get(); n && n->vehicle)
            if (auto* prop = n->vehicle->GetComponent<VehicleProp>())
                a[static_cast<size_t>(i)] = vehicleIndex[prop->vehicleID];

    std::vector<int> plan;
    // A lesson opens one listed collider at a time, so a solver's plan could name a node that is
    // closed just then. The record's own steps are followed instead.
    if (HPTutorial::instance && !rec.tutorial.empty()) {
        plan = rec.tutorial;
    } else {
        const hexa::SolveResult r = hexa::solve(g, a);
        if (!r.solved) {
            Debug::LogWarning("Autoplay: no plan for hexa level " + std::to_string(mgr->levelNum));
            if (finishLevel(false, 0, rec.optimal)) co_await nextLevel();
            co_return;
        }
        plan = r.plan;
    }
    // The manager may disappear during any wait, so it is held by Ref and tested again after the
    // waits below.
    Ref<HexaParkingManager> ref = mgr;
    measuring_ = true;
    lastFrameMs_ = -1.0;
    for (int step : plan) {
        // The time limit is checked between taps and counts from Start, so it includes the
        // planning and all earlier moves.
        if (!ref || Time::time - startSim_ > levelTimeout) break;
        co_await CloseShownAd();
        if (!ref) break;
        Node* node =
            step < static_cast<int>(byIndex.size()) ? byIndex[static_cast<size_t>(step)].get() : nullptr;
        glm::vec2 px;
        if (!node || !tapPoint(node, px)) {
            Debug::LogWarning("Autoplay: node " + std::to_string(step) + " cannot be tapped");
            break;
        }
        // The move counter is the evidence that a tap worked: it is compared with this value once
        // the touch is over.
        const int before = ref->noOfMoves;
        // The press is held across one frame and the release gets a frame of its own before the
        // move is judged.
        Input::pointerDown(0, px);
        co_await NextFrame();
        Input::pointerUp(0, px);
        co_await NextFrame();
        // Settled: the move arrived and input is back (or the win has begun).
        auto settled = [&ref, before] {
            if (!ref) return true;
            if (ref->completing()) return true;
            if (ref->noOfMoves == before) return false;
            // One enabled tap collider is enough to show that input is back. Requiring all of them
            // would never settle in a lesson, where the other listed colliders stay closed.
            for (const Ref<Node>& n : ref->nodes)
                if (n && n->tapCollider() && n->tapCollider()->enabled()) return true;
            return false;
        };
        const double t0 = Time::time;
        // The one-second limit applies only while the counter is unchanged. Once a move has been
        // counted the wait lasts until it settles, so a long drive is not mistaken for a dead tap.
        auto settledOrStuck = [&settled, &ref, before, t0] {
            return settled() || (ref && ref->noOfMoves == before && Time::time - t0 > 1.0);
        };
        co_await WaitUntil(settledOrStuck);
        // The remaining steps assume this move was made, so the plan is dropped when it was not.
        if (ref && ref->noOfMoves == before && !ref->completing()) {
            Debug::LogWarning("Autoplay: a tap on node " + std::to_string(step) + " moved nothing");
            break;
        }
        if (watchDelay > 0) co_await WaitRealtime(watchDelay);
    }
    // Measuring ends before the wait for the panel, so those frames stay out of the statistics.
    measuring_ = false;
    bool won = false;
    if (ref) {
        auto panelShown = [&ref] {
            return !ref || (ref->screens().completePanel && ref->screens().completePanel->activeSelf());
        };
        const double t0 = Time::time;
        // Levels whose plan was broken off come through here too and are recorded as lost after at
        // most about five seconds.
        auto panelOrTimeout = [&panelShown, t0] { return panelShown() || Time::time - t0 > 5.0; };
        co_await WaitUntil(panelOrTimeout);
        // The win is read from the completion panel itself; having tapped the whole plan is not
        // enough.
        won = ref && ref->screens().completePanel && ref->screens().completePanel->activeSelf();
        // With a watchDelay of 0.3 the panel stays up for 0.3 + 0.9 = 1.2 seconds, otherwise for
        // 0.3.
        if (won) co_await WaitRealtime(0.3 + watchDelay * 3);
    }
    if (finishLevel(won, ref ? ref->noOfMoves : 0, rec.optimal)) co_await nextLevel();
}

bool HexaAutoplayer::finishLevel(bool won, int taps, int optimal) {
    HexaAutoplayRun& run = HexaAutoplayRun::get();
    HexaAutoplayResult r;
    r.level = run.current;
    r.won = won;
    r.taps = taps;
    r.optimal = optimal;
    // Both durations run from Start, so they include planning, the pauses and the wait for the
    // panel.
    r.simSeconds = Time::time - startSim_;
    r.wallMs = wallMsNow() - startWallMs_;
    double sum = 0;
    for (float f : levelFrames_) sum += f;
    r.frameUsMean = levelFrames_.empty() ? 0.0 : sum / static_cast<double>(levelFrames_.size());
    run.results.push_back(r);
    if (!won) Debug::LogWarning("Autoplay: hexa level " + std::to_string(run.current) + " not won");
    // The result is stored before this test because endRun counts the results, the last level's
    // among them.
    if (run.current >= run.last) {
        endRun();
        return false;
    }
    // The counter moves on here, and nextLevel relies on that: it reads `current` as the level to
    // go to.
    ++run.current;
    return true;
}

Sequence HexaAutoplayer::nextLevel() {
    co_await CloseShownAd();
    HexaAutoplayRun& run = HexaAutoplayRun::get();
    Ref<HexaParkingManager> mgr = GetComponent<HexaParkingManager>();
    // After a win the panel's button leads on, the way a player goes; anything else is pointed at
    // the next level directly.
    Ref<GameObject> next;
    // After level 7 `current` is already 8, so the test holds when the manager's own next level is
    // the one the run wants. The button is taken only from a group that is active in the
    // hierarchy.
    if (mgr && mgr->levelNum + 1 == run.current) {
        for (const Ref<GameObject>& group :
             {mgr->screens().levelCompleteBtns, mgr->screens().gameCompleteBtns})
            if (group && group->activeInHierarchy())
                for (Button* b : group->GetComponentsInChildren<Button>())
                    if (b->gameObject()->name == "NextButton") next = b->gameObject();
    }
    // Unscaled time lets the three-second limit run out even if the game's time is stopped.
    const double t0 = Time::unscaledTime;
    // Gives the button's centre only when a hit test there returns this very button, so nothing is
    // pressed while something else covers it. The rectangle is read anew on each call, which
    // follows a button that is still moving.
    auto centre = [&next]() -> std::optional<glm::vec2> {
        GameObject* go = next.get();
        auto* rt = go ? go->GetComponent<RectTransform>() : nullptr;
        auto* sel = go ? go->GetComponent<Selectable>() : nullptr;
        if (!rt || !sel) return std::nullopt;
        const Rect r = UISystem::drawnRect(rt);
        const glm::vec2 c(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        if (UISystem::hitTest(c) != sel) return std::nullopt;
        return c;
    };
    if (next) co_await WaitUntil([&] { return centre().has_value() || Time::unscaledTime - t0 > 3.0; });
    // The point is worked out again after the wait, so an expired limit gives no value and falls
    // through to the direct load.
    if (const std::optional<glm::vec2> at = next ? centre() : std::nullopt) {
        Input::pointerDown(0, *at);
        co_await NextFrame();
        Input::pointerUp(0, *at);
        co_return;
    }
    // The level has to be stored before the scene is loaded, since Awake does not set it again
    // once the run has started.
    PlayerPrefHandler::CurrentLevelIndex(run.current);
    SceneManager::LoadScene(SceneManager::activeSceneName());
}

void HexaAutoplayer::endRun() {
    HexaAutoplayRun& run = HexaAutoplayRun::get();
    run.finished = true;
    int won = 0, exact = 0;
    for (const auto& r : run.results) {
        won += r.won;
        // A win counts as exact only when its taps equal the optimal: 5 taps against 5 add one, 6
        // against 5 add nothing.
        exact += r.won && r.taps == r.optimal;
    }
    Debug::Log("Autoplay: " + std::to_string(won) + "/" + std::to_string(run.results.size()) +
               " hexa levels won, " + std::to_string(exact) + " in the optimal number of taps");
    const std::string& report = run.options.report;
    if (!report.empty()) {
        std::ofstream f(report);
        f << run.reportJson() << "\n";
        // Testing the stream after the write also catches a file that could not be opened, since
        // writing to it leaves the stream failed.
        if (!f) Debug::LogError("Autoplay: cannot write " + report);
    }
    if (won != static_cast<int>(run.results.size())) run.exitCode = 1;
}

}  // namespace cs
