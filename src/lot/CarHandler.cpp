#include "lot/CarHandler.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "lot/GameController.h"
#include "lot/LotInput.h"
#include "lot/LotNavigation.h"
#include "lot/LotPoints.h"

namespace cs {

NavAgent* CarHandler::agent() const {
    return GetComponent<NavAgent>();
}

float CarHandler::fill() const {
    return FillerImage ? FillerImage->fillAmount : 0.0f;
}

namespace {

float yawOf(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::degrees(std::atan2(f.x, f.z));
}

// True when the point is outside the main camera's view (or there is no camera to see it).
bool offScreen(const glm::vec3& p) {
    Camera* cam = Camera::main();
    if (!cam) return true;
    const glm::vec3 s = cam->WorldToScreenPoint(p);
    return s.z <= 0.0f || s.x < 0.0f || s.y < 0.0f || s.x > static_cast<float>(Screen::width) ||
           s.y > static_cast<float>(Screen::height);
}

}  // namespace

bool CarHandler::stepTo(const glm::vec3& pos, const glm::quat& rot) {
    LotNavigation* nav = LotNavigation::instance.get();
    NavAgent* a = agent();
    if (!nav || !a) {
        transform()->setPosition(pos);
        transform()->setRotation(rot);
        return true;
    }
    return nav->moveBody(a, pos, yawOf(rot));
}

GroundBox CarHandler::backOutLane(const DestinationHandler& slot) {
    if (!slot.ParkingPointPos || !slot.ExitBackwordPos) return {};
    const glm::vec3 spot = slot.ParkingPointPos->position(), back = slot.ExitBackwordPos->position();
    glm::vec2 u{back.x - spot.x, back.z - spot.z};
    const float d = glm::length(u);
    if (d < 1e-3f) return {};
    u /= d;
    // From the parked car's middle to past the back-out point by room to turn, and as wide as a car
    // turning; no wider, or a car parked in the next bay would stand in it.
    const float turn = kCarLength / 2 + 0.2f;
    const glm::vec2 from{spot.x, spot.z}, to = glm::vec2(back.x, back.z) + u * turn;
    return {(from + to) * 0.5f, glm::degrees(std::atan2(-u.x, -u.y)), {turn, glm::length(to - from) / 2}};
}

void CarHandler::putOutOfPlay() {
    if (NavAgent* a = agent()) {
        if (LotNavigation* nav = LotNavigation::instance.get()) nav->releaseLane(a);
        a->setEnabled(false);
    }
    transform()->setPosition(outOfPlayPos);
}

void CarHandler::Start() {
    starter();
}

void CarHandler::starter() {
    if (Fillertimer && Fillertimer->transform()->childCount() > 0)
        FillerImage = Fillertimer->child(0)->gameObject()->GetComponent<Image>();
    if (priceObj && priceObj->transform()->childCount() > 0)
        Reward = priceObj->child(0)->gameObject()->GetComponent<Text>();
    if (Fillertimer) Fillertimer->SetActive(false);
    if (Reward) Reward->text = std::to_string(rewardedCash);
    if (priceObj) priceObj->SetActive(false);
}

void CarHandler::setFill(float f, Color c) {
    if (Image* img = FillerImage.get()) {
        img->fillAmount = f;
        img->color = c;
    }
}

void CarHandler::onStartStandReached(float StartTimerTime, float DecreaseSpeed, float increaseSpeed,
                                     StartPoint* currentPoint) {
    StartCoroutine(StartTimer(StartTimerTime, DecreaseSpeed, increaseSpeed, currentPoint));
}

Sequence CarHandler::StartTimer(float StartTimerTime, float DecreaseSpeed, float increaseSpeed,
                                Ref<StartPoint> currentPoint) {
    if (priceObj) priceObj->SetActive(true);
    ParkCompleteFillerSpeed = increaseSpeed;
    co_await Wait(StartTimerTime);
    if (CarSituationState != CarSituationStates::CanMove) co_return;
    if (Fillertimer) Fillertimer->SetActive(true);
    float f = 1.0f;
    setFill(f, startFiller);
    for (;;) {
        co_await NextFrame();
        if (f <= 0.0f) {
            playHorn = true;
            if (StartPoint* s = currentPoint.get()) {
                s->CurrentStandSituation = CurrentParkState::IsFree;
                s->CurrentCar.reset();
                ++LotSessionStats::get().carsLost;
                s->leavingCar = this;
                StartCoroutine(moveBackToStart(s->StartMovingPos, 1.0f, currentPoint));
            }
            co_return;
        }
        f -= Time::deltaTime * DecreaseSpeed;
        Color c = FillerImage ? FillerImage->color : startFiller;
        if (f < 0.3f) {
            c = EndFiller;
            if (playHorn) {
                if (GameController* gc = GCRef.get()) gc->playOneShot(gc->hornClip);
                playHorn = false;
            }
        } else if (f < 0.7f) {
            c = mediumFiller;
        }
        setFill(std::max(f, 0.0f), c);
    }
}

Sequence CarHandler::moveBackToStart(TransformRef backPos, float time, Ref<StartPoint> stand) {
    if (InputTouchManager* in = InputRef.get()) in->CurrentPoint.reset();
    const glm::vec3 p0 = transform()->position();
    const glm::quat r = transform()->rotation();
    float e = 0.0f;
    while (e < time) {
        const float t = std::clamp(e / time, 0.0f, 1.0f);
        Transform* b = backPos.get();
        if (!b || stepTo(p0 + (b->position() - p0) * t, r)) e += Time::smoothDeltaTime;
        co_await NextFrame();
    }
    // On down the approach road until the car is out of sight, so a row of cars that gave up never
    // stands about looking like a queue.
    if (Transform* b = backPos.get()) {
        const glm::vec3 away = b->position() - p0;
        const float len = glm::length(glm::vec2(away.x, away.z));
        const glm::vec3 dir = len > 1e-3f ? away / len : -(r * glm::vec3(0, 0, 1));
        const float speed = len > 1e-3f ? len / time : 10.0f;
        for (float gone = 0.0f; gone < 40.0f;) {
            const glm::vec3 p = transform()->position();
            if (offScreen(p - dir * (kCarLength / 2)) && offScreen(p)) break;
            const float step = speed * Time::smoothDeltaTime;
            if (stepTo(p + dir * step, r)) gone += step;
            co_await NextFrame();
        }
    }
    putOutOfPlay();
    if (StartPoint* s = stand.get(); s && s->leavingCar == this) s->leavingCar.reset();
    CarSituationState = CarSituationStates::IsFreenNow;
    if (priceObj) priceObj->SetActive(false);
    stopTimerCorotine();
}

void CarHandler::stopTimerCorotine() {
    if (Fillertimer) Fillertimer->SetActive(false);
    if (priceObj) priceObj->SetActive(false);
    setFill(0.0f, startFiller);
    StopAllCoroutines();
}

void CarHandler::ParkingDoneAtPlace() {
    CarSituationState = CarSituationStates::IsParked;
    if (CurrentDesScript) StartCoroutine(SmoothSetRotation(CurrentDesScript, 0.5f));
    StartCoroutine(afterParkingComplete());
    ++LotSessionStats::get().carsParked;
    if (GameController* gc = GCRef.get()) {
        gc->playOneShot(gc->carDesReach);
        gc->showAds();
    }
}

Sequence CarHandler::SmoothSetRotation(Ref<DestinationHandler> currnetDes, float time) {
    const glm::quat r0 = transform()->rotation();
    const glm::quat r1 =
        currnetDes && currnetDes->ParkingPointPos ? currnetDes->ParkingPointPos->rotation() : r0;
    float e = 0.0f;
    while (e < time) {
        stepTo(transform()->position(), glm::slerp(r0, r1, e / time));
        e += Time::unscaledDeltaTime;
        co_await NextFrame();
    }
}

Sequence CarHandler::afterParkingComplete() {
    if (NavAgent* a = agent()) a->setEnabled(false);
    co_await Wait(1.0);
    if (Fillertimer) Fillertimer->SetActive(true);
    float f = 0.0f;
    setFill(f, startFiller);
    while (f < 1.0f) {
        co_await NextFrame();
        f += Time::deltaTime * ParkCompleteFillerSpeed;
        setFill(std::min(f, 1.0f), startFiller);
    }
    if (GameController* gc = GCRef.get()) {
        gc->increaseCash(rewardedCash);
        showPayout(rewardedCash * gc->isTwoX);
    }
    if (Fillertimer) Fillertimer->SetActive(false);
    Ref<DestinationHandler> slot = CurrentDesScript;
    if (!slot) co_return;
    // The lane behind the bay is reserved before the slot is offered again, so the next car for
    // this bay waits outside it instead of meeting this one nose to tail in the bay's mouth.
    LotNavigation* nav = LotNavigation::instance.get();
    if (NavAgent* a = agent(); nav && a && slot->ExitBackwordPos) {
        const GroundBox lane = backOutLane(*slot);
        while (!nav->claimLane(a, lane)) {
            co_await NextFrame();
            if (!slot || !(nav = LotNavigation::instance.get())) co_return;
        }
    }
    slot->Parkingsituation = CurrentParkState::IsFree;
    if (slot->ExitBackwordPos) StartCoroutine(exitToPos(slot->ExitBackwordPos->position(), 0.8f));
}

void CarHandler::showPayout(int amount) {
    Text* t = payoutText.get();
    if (!t) return;
    auto* rt = t->GetComponent<RectTransform>();
    // Built in place: g++ 12 warns falsely on "+" + std::to_string() at -O3.
    std::string label = std::to_string(amount);
    label.insert(label.begin(), '+');
    t->text = label;
    t->gameObject()->SetActive(true);
    Ref<Text> ref = t;
    Ref<RectTransform> rref = rt;
    const Color base = t->color;
    // Rises 90 reference pixels and fades out over 0.9 s.
    Tweens::Float(t, 0.0f, 1.0f, 0.9f,
                  [ref, rref, base](float k) {
                      if (!ref || !rref) return;
                      rref->place({0.5f, 0.5f}, {200, 70}, {0, 90.0f * k});
                      ref->color = Color(base.r, base.g, base.b, 1.0f - k * k);
                  })
        ->SetEase(Ease::OutQuad)
        ->OnComplete([ref, base] {
            if (!ref) return;
            ref->color = base;
            ref->gameObject()->SetActive(false);
        });
}

Sequence CarHandler::exitToPos(glm::vec3 pos, float time) {
    // In the crowd while it backs out, held, so the driving cars see it and steer round it.
    if (NavAgent* a = agent()) {
        a->setMayMove(false);
        a->setEnabled(true);
    }
    const glm::vec3 p0 = transform()->position();
    const glm::quat r = transform()->rotation();
    const glm::vec3 p1{pos.x, p0.y, pos.z};
    float e = 0.0f;
    while (e < time) {
        const float t = std::clamp(e / time, 0.0f, 1.0f);
        if (stepTo(p0 + (p1 - p0) * t, r)) e += Time::smoothDeltaTime;
        co_await NextFrame();
    }
    // Out in the lane the crowd's own avoidance takes over: the claim only covered the way back.
    if (LotNavigation* nav = LotNavigation::instance.get(); nav && agent()) nav->releaseLane(agent());
    Sequence off = driveOff(4.0f);
    co_await off;
}

Sequence CarHandler::driveOff(float seconds) {
    DestinationHandler* d = CurrentDesScript.get();
    if (NavAgent* a = agent()) {
        if (d && d->AfterParkSituationComPos) a->SetDestination(d->AfterParkSituationComPos->position());
        a->setEnabled(true);
        a->setMayMove(true);
    }
    // The given time, and longer while the car is still short of the exit (held up in traffic), so
    // it leaves by the road and does not vanish in the middle of the lot.
    for (float e = 0.0f; e < seconds + 8.0f; e += Time::deltaTime) {
        NavAgent* a = agent();
        if (e >= seconds && (!a || !a->inCrowd() || a->remainingDistance() < 1.5f)) break;
        co_await NextFrame();
    }
    putOutOfPlay();
    CarSituationState = CarSituationStates::IsFreenNow;
}

void CarHandler::onPathBlocked() {
    ++LotSessionStats::get().carsBlocked;
    {
        const glm::vec3 p = transform()->position();
        NavAgent* a = agent();
        Debug::LogWarning("[Lot] " + name() + " gave up on a blocked path at (" + std::to_string(p.x) + ", " +
                          std::to_string(p.z) + "), " + std::to_string(a ? a->remainingDistance() : -1.0f) +
                          " from its slot; the slot is free again");
    }
    if (DestinationHandler* d = CurrentDesScript.get()) d->Parkingsituation = CurrentParkState::IsFree;
    CarSituationState = CarSituationStates::IsParked;  // out of every stand and slot decision
    StopAllCoroutines();
    StartCoroutine(driveOff(4.0f));
}

// ---- CarPathWatcher ----

void CarPathWatcher::OnEnable() {
    isReachedParkingDes = false;
    wasAtEnd_ = false;
}

void CarPathWatcher::armed() {
    isReachedParkingDes = true;
    replanned_ = false;
    best_ = std::numeric_limits<float>::infinity();
    sinceProgress_ = 0.0f;
}

void CarPathWatcher::Update() {
    NavAgent* a = GetComponent<NavAgent>();
    const bool atEnd = a && a->reachedEnd();
    if (atEnd && !wasAtEnd_ && isReachedParkingDes) {
        isReachedParkingDes = false;
        if (auto* car = GetComponent<CarHandler>()) car->ParkingDoneAtPlace();
    }
    wasAtEnd_ = atEnd;
    if (!isReachedParkingDes || !a || !a->isActiveAndEnabled()) return;
    // A car that has not got any closer for blockedAfter game seconds gives its slot back.
    const float d = a->remainingDistance();
    if (d < best_ - 0.25f) {
        best_ = d;
        sinceProgress_ = 0.0f;
        replanned_ = false;
    } else {
        sinceProgress_ += Time::deltaTime;
    }
    // Halfway there the car plans afresh from where it stands: a corridor planned before the
    // traffic built up can keep steering it into the same car.
    if (!replanned_ && sinceProgress_ >= blockedAfter / 2) {
        replanned_ = true;
        a->replan();
    }
    if (sinceProgress_ >= blockedAfter) {
        isReachedParkingDes = false;
        if (auto* car = GetComponent<CarHandler>()) car->onPathBlocked();
    }
}

}  // namespace cs
