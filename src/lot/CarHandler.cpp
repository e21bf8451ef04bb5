#include "lot/CarHandler.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"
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
                StartCoroutine(moveBackToStart(s->StartMovingPos, 1.0f));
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

Sequence CarHandler::moveBackToStart(TransformRef backPos, float time) {
    if (InputTouchManager* in = InputRef.get()) in->CurrentPoint.reset();
    const glm::vec3 p0 = transform()->position();
    float e = 0.0f;
    while (e < time) {
        const float t = std::clamp(e / time, 0.0f, 1.0f);
        if (Transform* b = backPos.get()) transform()->setPosition(p0 + (b->position() - p0) * t);
        e += Time::smoothDeltaTime;
        co_await NextFrame();
    }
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
        transform()->setRotation(glm::slerp(r0, r1, e / time));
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
    if (DestinationHandler* d = CurrentDesScript.get()) {
        d->Parkingsituation = CurrentParkState::IsFree;
        if (d->ExitBackwordPos) StartCoroutine(exitToPos(d->ExitBackwordPos->position(), 0.8f));
    }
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
    const glm::vec3 p0 = transform()->position();
    const glm::vec3 p1{pos.x, p0.y, pos.z};
    float e = 0.0f;
    while (e < time) {
        const float t = std::clamp(e / time, 0.0f, 1.0f);
        transform()->setPosition(p0 + (p1 - p0) * t);
        e += Time::smoothDeltaTime;
        co_await NextFrame();
    }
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
    co_await Wait(seconds);
    if (NavAgent* a = agent()) a->setEnabled(false);
    if (DestinationHandler* dd = CurrentDesScript.get())
        if (dd->initialStartingPos) transform()->setPosition(dd->initialStartingPos->position());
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
    } else {
        sinceProgress_ += Time::deltaTime;
    }
    if (sinceProgress_ >= blockedAfter) {
        isReachedParkingDes = false;
        if (auto* car = GetComponent<CarHandler>()) car->onPathBlocked();
    }
}

}  // namespace cs
