/*
 * Plays from Update at a fixed tap interval: a slot tap left over from the last car comes first,
 * then a purchase, then the choice of a new car. Taps on the lot go through tapObject, which
 * presses the pointer and leaves the release to the next Update. Sending a car takes two taps, so
 * trySendCar stores the stand and slot, and a later Update taps the slot. Frame times and session
 * counts live outside the component, so the report written when it is destroyed also covers
 * earlier lot scenes.
 */
#include "lot/LotAutoplayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/SaveData.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "lot/CarHandler.h"
#include "lot/GameController.h"
#include "lot/LotInput.h"
#include "lot/LotNavigation.h"
#include "lot/LotPoints.h"
#include "core/AppOptions.h"
#include "services/AdDismissal.h"
#include "services/HouseAdService.h"

namespace cs {

namespace {

// Frame lengths in microseconds. The list is static because the component dies with its scene
// while the measurement runs on; it grows by one entry per frame and is not cleared here.
std::vector<float>& frameTimes() {
    static std::vector<float> v;
    return v;
}

// The steady clock does not jump when the system time is changed. Its zero point is arbitrary, so
// only differences between two calls mean anything.
double wallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Plain slots first for simple cars, so numbered and section slots stay free for their own cars.
int slotPreference(const DestinationHandler& d, Cartype car) {
    const bool plain =
        d.Destinationtype == Destinationtype::None && d.SecondryDestinationtype == Destinationtype::None;
    // A car of another type gets 0 for every slot, so the first free slot that accepts it wins.
    if (car == Cartype::simple) return plain ? 0 : 1;
    return 0;
}

}  // namespace

void LotAutoplayer::Awake() {
    const AppOptions& opt = AppOptions::get();
    tapSeconds = static_cast<float>(opt.tapSeconds);
    // A person watching a windowed run sees each tap.
    if (!opt.headless) tapSeconds = std::max(tapSeconds, 0.7f);
    // The first tap waits one game second after the component wakes.
    nextTap_ = Time::time + 1.0;
}

// Aims at a world point and presses only if the ray's first hit belongs to the target, so a
// collider in front makes the attempt fail instead of tapping the wrong thing. True means the
// press was made, not that the game reacted to it.
bool LotAutoplayer::tapObject(GameObject* target, glm::vec3 world) {
    Camera* cam = Camera::main();
    if (!cam || !target) return false;
    // Try the point itself, then a few around it, until the ray meets the intended collider.
    static const glm::vec3 kNudges[] = {{0, 0, 0},     {0, 0, -1.0f}, {0, 0, 1.0f},
                                        {-0.7f, 0, 0}, {0.7f, 0, 0},  {0, 1.0f, 0}};
    for (const glm::vec3& n : kNudges) {
        const glm::vec3 sp = cam->WorldToScreenPoint(world + n);
        // A depth of zero or less lies behind the camera, where the screen position is
        // meaningless.
        if (sp.z <= 0.0f) continue;
        const Ray ray = cam->ScreenPointToRay({sp.x, sp.y});
        RaycastHit hit;
        if (!Physics::Raycast(ray.origin, ray.direction, &hit)) continue;
        if (hit.collider->gameObject() != target) continue;
        Input::pointerDown(0, {sp.x, sp.y});
        releasePending_ = true;
        return true;
    }
    return false;
}

bool LotAutoplayer::tryPurchase() {
    GameController* gc = GameController::instance.get();
    LevelInfo* L = gc ? gc->level() : nullptr;
    ParkingLotLevelsSaveableData* S = gc ? gc->savedEntry() : nullptr;
    SaveData* save = SaveData::Instance.get();
    if (!L || !S || !save) return false;
    struct Offer {
        GameObject* button;
        int price;
    };
    // At most three offers: the next stand, the next slot and the next level. The saved count of
    // active stands doubles as the index of the first locked one: with 2 active, standObjs[2] is
    // the third stand. Slots work the same way, and a count equal to the list size means none are
    // left.
    std::vector<Offer> offers;
    if (S->StartStandsToAvtive < static_cast<int>(L->standObjs.size()))
        if (StartPoint* s = L->standObjs[static_cast<size_t>(S->StartStandsToAvtive)].get();
            s && s->priceObj && s->priceObj->activeInHierarchy())
            offers.push_back({s->priceObj->child(s->priceObj->transform()->childCount() - 1)->gameObject(),
                              s->StandPrice});
    if (S->ParkingSlotsToActive < static_cast<int>(L->parkObjs.size()))
        if (DestinationHandler* d = L->parkObjs[static_cast<size_t>(S->ParkingSlotsToActive)].get();
            d && d->priceObj && d->priceObj->activeInHierarchy())
            offers.push_back({d->priceObj->child(d->priceObj->transform()->childCount() - 1)->gameObject(),
                              d->ParkPointPrice});
    if (L->nextlevelPurchaseObj)
        if (auto* n = L->nextlevelPurchaseObj->GetComponent<NextLevelPurchase>();
            n && n->purchaseButton && n->purchaseButton->activeInHierarchy())
            offers.push_back({n->purchaseButton.get(), n->nextLevelPrice});
    // Cheapest first. If an affordable button cannot be hit, the loop goes on to the next dearer
    // one.
    std::sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) { return a.price < b.price; });
    for (const Offer& o : offers)
        if (save->Cash >= o.price && tapObject(o.button, o.button->transform()->position())) return true;
    return false;
}

// Makes the first of the two taps, on the stand. A car that has no suitable free slot is passed
// over, even if its patience is the lowest.
bool LotAutoplayer::trySendCar() {
    GameController* gc = GameController::instance.get();
    LevelInfo* L = gc ? gc->level() : nullptr;
    if (!L) return false;
    // The waiting car with the least patience first; a car whose bar has not started counts as full.
    StartPoint* best = nullptr;
    DestinationHandler* bestSlot = nullptr;
    // Starts above 1.0, the value of a car whose bar is not showing, so such a car can still be
    // chosen. On equal values the earlier stand stays.
    float bestFill = 2.0f;
    for (auto& sr : L->standObjs) {
        StartPoint* s = sr.get();
        if (!s || s->CurrentStandSituation != CurrentParkState::IsFilled || !s->CurrentCar) continue;
        CarHandler* car = s->CurrentCar.get();
        if (car->CarSituationState != CarSituationStates::CanMove) continue;
        const float f = car->Fillertimer && car->Fillertimer->activeSelf() ? car->fill() : 1.0f;
        DestinationHandler* pick = nullptr;
        // Higher than both preference values, so the first accepted slot is always taken and later
        // replaced only by a strictly better one.
        int pickPref = 99;
        for (auto& dr : L->parkObjs) {
            DestinationHandler* d = dr.get();
            if (!d || d->Parkingsituation != CurrentParkState::IsFree || !d->accepts(car->CarType)) continue;
            const int pref = slotPreference(*d, car->CarType);
            if (pref < pickPref) pick = d, pickPref = pref;
        }
        if (pick && f < bestFill) best = s, bestSlot = pick, bestFill = f;
    }
    if (!best) return false;
    if (!tapObject(best->gameObject(), best->EndCarStandPos->position() + glm::vec3(0, 1.0f, 0)))
        return false;
    // Stored only after the stand tap went through; otherwise Update would spend a turn on a slot
    // with no car selected.
    pendingSlot_ = bestSlot;
    pendingStand_ = best;
    return true;
}

void LotAutoplayer::Update() {
    const double now = wallMs();
    // lastWall_ starts at -1, so the first frame of each component adds no entry and loading time
    // between scenes is not counted. Milliseconds times 1000 gives microseconds: a 16.7 ms frame
    // is stored as 16700.
    if (lastWall_ >= 0.0) frameTimes().push_back(static_cast<float>((now - lastWall_) * 1000.0));
    lastWall_ = now;
    if (releasePending_) {
        Input::pointerUp(0, Input::mousePosition());
        releasePending_ = false;
        // Leaving here keeps the release in a frame of its own, before any new press. It runs
        // ahead of the ad check so that a held pointer is let go even when an ad appears.
        return;
    }
    // An ad card covers the lot: a player closes it before anything else.
    if (closingAd_) return;
    if (HouseAdService* ads = HouseAdService::current(); ads && ads->cardShowing()) {
        closingAd_ = true;
        StartCoroutine(closeAd());
        return;
    }
    if (Time::time < nextTap_) return;
    if (DestinationHandler* d = pendingSlot_.get()) {
        // Cleared before the check, so a slot tap that no longer fits or misses is dropped, not
        // repeated. The car is then chosen afresh after the next wait.
        pendingSlot_.reset();
        // Still a fit? The selection may have been cleared by a car that gave up meanwhile.
        if (pendingStand_ && InputTouchManager::instance &&
            InputTouchManager::instance->CurrentPoint == pendingStand_.get() &&
            d->Parkingsituation == CurrentParkState::IsFree && d->ParkingPointPos)
            tapObject(d->gameObject(), d->ParkingPointPos->position() + glm::vec3(0, 0.8f, 0));
        nextTap_ = Time::time + tapSeconds;
        return;
    }
    // The wait starts only after a successful tap; with nothing to do, both are tried again every
    // frame.
    if (tryPurchase() || trySendCar()) nextTap_ = Time::time + tapSeconds;
}

// closingAd_ keeps Update from starting a second closing coroutine until this one has finished.
Sequence LotAutoplayer::closeAd() {
    co_await CloseShownAd();
    closingAd_ = false;
}

std::string LotAutoplayer::reportJson() {
    using nlohmann::ordered_json;
    const LotSessionStats& st = LotSessionStats::get();
    const SaveData* save = SaveData::Instance.get();
    ordered_json lot;
    lot["levelReached"] = save ? save->LotManagementLevel : 0;
    lot["cash"] = save ? save->Cash : 0;
    lot["carsParked"] = st.carsParked;
    lot["carsLost"] = st.carsLost;
    lot["carsBlocked"] = st.carsBlocked;
    {
        // Car bodies that ran into each other, from a per-frame check of every pair.
        const OverlapProbe& pr = LotNavigation::probe();
        lot["overlaps"] = {{"episodes", pr.episodes()},
                           {"deepest", std::round(pr.deepest() * 1000) / 1000},
                           {"deepestAt", std::round(pr.deepestAt() * 10) / 10}};
    }
    ordered_json purchases = ordered_json::array();
    ordered_json levels = ordered_json::array();
    // Each level lasts from the previous level purchase to its own: purchases at 60 s and 150 s
    // give 60 and 90 seconds. The numbers count from 1 within this process, and a level not yet
    // bought out is not listed.
    double levelStart = 0.0;
    int level = 1;
    for (const auto& p : st.purchases) {
        purchases.push_back({{"t", std::round(p.t * 10) / 10}, {"what", p.what}, {"price", p.price}});
        if (p.what == "level") {
            levels.push_back({{"level", level}, {"seconds", std::round((p.t - levelStart) * 10) / 10}});
            levelStart = p.t;
            ++level;
        }
    }
    lot["purchases"] = purchases;
    lot["levelsBoughtOut"] = levels;
    if (save && save->ParkingLotLevelData) {
        ordered_json counts = ordered_json::array();
        for (const auto& e : *save->ParkingLotLevelData)
            counts.push_back({{"StartStandsToAvtive", e.StartStandsToAvtive},
                              {"ParkingSlotsToActive", e.ParkingSlotsToActive}});
        lot["ParkingLotLevelData"] = counts;
    }
    // A copy, because the sort below would otherwise reorder the recorded frames.
    std::vector<float> s = frameTimes();
    double mean = 0, p50 = 0, p95 = 0, mx = 0;
    if (!s.empty()) {
        std::sort(s.begin(), s.end());
        for (float f : s) mean += f;
        mean /= static_cast<double>(s.size());
        p50 = s[s.size() / 2];
        // The index is cut down to a whole number: 200 frames give index 190, a single frame gives
        // 0. The min keeps it inside the list.
        p95 = s[std::min(s.size() - 1, static_cast<size_t>(static_cast<double>(s.size()) * 0.95))];
        mx = s.back();
    }
    ordered_json j;
    j["lot"] = lot;
    j["frameUs"] = {{"mean", std::round(mean * 10) / 10},
                    {"p50", std::round(p50 * 10) / 10},
                    {"p95", std::round(p95 * 10) / 10},
                    {"max", std::round(mx * 10) / 10}};
    return j.dump(2);
}

// Without a report path nothing is written. A file that cannot be opened is logged and the
// shutdown goes on.
void LotAutoplayer::OnDestroy() {
    // Written at every scene change and at exit, so the last write is the whole run.
    const std::string& path = AppOptions::get().report;
    if (path.empty()) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        Debug::LogError("Lot autoplay: cannot write " + path);
        return;
    }
    out << reportJson() << "\n";
}

}  // namespace cs
