/*
 * Runs an endless coroutine that queues free stands, sends an idle car from a pool to the stand at
 * the head of the queue and drives it there. Start fills the queue and launches the loop; the loop
 * decides which kind of car may come, a place method takes the next car of that kind, and send
 * books car and stand and begins the drive. The states of car and stand are the shared record:
 * only an IsFreenNow car is sent, and only an IsFree stand is queued.
 */
#include "lot/StartStandHandler.h"

#include <algorithm>
#include <cmath>

#include "core/SaveData.h"
#include "engine/Time.h"
#include "lot/CarHandler.h"
#include "lot/GameController.h"
#include "lot/LotNavigation.h"
#include "lot/LotPoints.h"

namespace cs {

void StartStandHandler::Start() {
    if (!autoStart) return;
    SearchforAvailableStandsPoints();
    starter();
}

// Appends without clearing, so the queue must be empty when this is called; otherwise a stand
// still waiting in it would be listed twice.
void StartStandHandler::SearchforAvailableStandsPoints() {
    for (int i = 0; i < static_cast<int>(AllAvailableStands.size()); ++i) {
        StartPoint* s = AllAvailableStands[static_cast<size_t>(i)].get();
        if (!s || s->CurrentStandSituation != CurrentParkState::IsFree) continue;
        if (s->BorderLinesToEnable) s->BorderLinesToEnable->SetActive(true);
        if (s->priceObj) s->priceObj->SetActive(false);
        noOfAvailaleSlots.push_back(i);
    }
}

void StartStandHandler::starter() {
    StartCoroutine(starterSeq());
}

Sequence StartStandHandler::starterSeq() {
    co_await Wait(0.2);
    StartCoroutine(startPlacingCarForAvailableStandSlots());
}

// Null for an empty queue or an index outside AllAvailableStands. temp is the queue position used
// as head and must stay below the queue's size.
StartPoint* StartStandHandler::head() const {
    if (noOfAvailaleSlots.empty()) return nullptr;
    const int i = noOfAvailaleSlots[static_cast<size_t>(temp)];
    if (i < 0 || i >= static_cast<int>(AllAvailableStands.size())) return nullptr;
    return AllAvailableStands[static_cast<size_t>(i)].get();
}

// One pass can serve up to three stands, one per group of cars. The head is looked up afresh for
// each group, because the previous one may have removed it and time has passed in the wait.
Sequence StartStandHandler::startPlacingCarForAvailableStandSlots() {
    auto headFree = [this] {
        StartPoint* h = head();
        return h && h->CurrentStandSituation == CurrentParkState::IsFree;
    };
    auto popHead = [this] {
        if (!noOfAvailaleSlots.empty()) noOfAvailaleSlots.erase(noOfAvailaleSlots.begin() + temp);
    };
    for (;;) {
        // New stands are looked for only once the queue has run dry, and at most once per
        // poolingSpeedTime plus one second.
        if (noOfAvailaleSlots.empty()) {
            co_await Wait(poolingSpeedTime);
            SearchforAvailableStandsPoints();
            co_await Wait(1.0);
            continue;
        }
        if (headFree() && !SimpleCars.empty()) {
            PlaceSimpleCars(head());
            // The stand leaves the queue even if the simple car whose turn it was is still in
            // play. It then stays IsFree, and a later search queues it again.
            popHead();
            co_await Wait(0.1);
        }
        if (!noOfAvailaleSlots.empty() && headFree() && !NumCars.empty() && !numCountList.empty() &&
            startPlacingNumCars && getNumCarPrabalityCount() >= 2) {
            placeNumCars(head());
            popHead();
            co_await Wait(0.1);
        }
        // checkToPlaceotherCar advances a counter each time it is evaluated, so its place behind
        // the cheaper conditions matters: the count moves only when a free stand and a wanted type
        // exist.
        if (!noOfAvailaleSlots.empty() && headFree() && !otherAllTypeofPointList.empty() &&
            startPlacingOtherCars && checkToPlaceotherCar() &&
            (!disableSignCars.empty() || !PetrolPumpCars.empty() || !PowerUpCars.empty())) {
            if (placeOtherCars(head())) {
                popHead();
                co_await Wait(0.1);
            }
        }
        // A pass that places nothing reaches no other wait, and without this one the loop would
        // never give control back.
        co_await NextFrame();
    }
}

// Movning keeps the car from being chosen again and IsFilled keeps the stand from being queued
// again, both from the moment of sending and not of arrival.
void StartStandHandler::send(CarHandler* car, StartPoint* stand) {
    StartMoveToStand(car, stand, 1.5f);
    car->CarSituationState = CarSituationStates::Movning;
    stand->CurrentCar = car;
    stand->CurrentStandSituation = CurrentParkState::IsFilled;
    if (NavAgent* a = car->agent()) a->setMayMove(true);
}

void StartStandHandler::PlaceSimpleCars(StartPoint* stand) {
    if (SimpleCars.empty() || !stand) return;
    // The pool may have changed size since the last call, so the cursor is wrapped before use. It
    // advances only after a car is sent, so a busy car keeps its turn.
    simpleCarIndex %= static_cast<int>(SimpleCars.size());
    CarHandler* car = SimpleCars[static_cast<size_t>(simpleCarIndex)].get();
    if (!car || car->CarSituationState != CarSituationStates::IsFreenNow) return;
    send(car, stand);
    simpleCarIndex = (simpleCarIndex + 1) % static_cast<int>(SimpleCars.size());
}

void StartStandHandler::placeNumCars(StartPoint* stand) {
    if (NumCars.empty() || numCountList.empty() || !stand) return;
    numCarIndex %= static_cast<int>(numCountList.size());
    // The list holds positions in NumCars; one outside the pool is skipped without moving the
    // cursor.
    const int k = numCountList[static_cast<size_t>(numCarIndex)];
    if (k < 0 || k >= static_cast<int>(NumCars.size())) return;
    CarHandler* car = NumCars[static_cast<size_t>(k)].get();
    if (!car || car->CarSituationState != CarSituationStates::IsFreenNow) return;
    send(car, stand);
    numCarIndex = (numCarIndex + 1) % static_cast<int>(numCountList.size());
}

// Two cursors rotate here: index over the wanted types and one per pool over its cars. With types
// 15 and 18 the order is pump car, taxi, next pump car. On false neither has advanced and the
// caller keeps the stand queued.
bool StartStandHandler::placeOtherCars(StartPoint* stand) {
    if (otherAllTypeofPointList.empty() || !stand) return false;
    index %= static_cast<int>(otherAllTypeofPointList.size());
    std::vector<Ref<CarHandler>>* pool = nullptr;
    int* cursor = nullptr;
    // The cases are the Destinationtype values from PetrolPump, 15, to AmbulanceSection, 19.
    switch (otherAllTypeofPointList[static_cast<size_t>(index)]) {
        case 15:
            pool = &PetrolPumpCars, cursor = &currentPumpCarNum;
            break;
        case 16:
            pool = &PowerUpCars, cursor = &currentPowerCarNum;
            break;
        case 17:
            pool = &disableSignCars, cursor = &currentDisableCarNum;
            break;
        case 18:
            pool = &TaxiCars, cursor = &currentTaxiCarNum;
            break;
        case 19:
            pool = &AmbulanceCars, cursor = &currentAmbulanceNum;
            break;
        default:
            return false;
    }
    if (pool->empty()) return false;
    *cursor %= static_cast<int>(pool->size());
    CarHandler* car = (*pool)[static_cast<size_t>(*cursor)].get();
    if (!car || car->CarSituationState != CarSituationStates::IsFreenNow) return false;
    send(car, stand);
    index = (index + 1) % static_cast<int>(otherAllTypeofPointList.size());
    *cursor = (*cursor + 1) % static_cast<int>(pool->size());
    return true;
}

// Works on the last digit of the list size and takes one off above 2: sizes 1, 2, 3 and 7 give 1,
// 2, 2 and 6, and 12 gives 2 again. The loop asks for at least 2.
int StartStandHandler::getNumCarPrabalityCount() const {
    const int n = static_cast<int>(numCountList.size());
    if (n == 0) return 0;
    float v = std::fmod(static_cast<float>(n), 10.0f);
    if (v > 2.0f) v -= 1.0f;
    return static_cast<int>(v);
}

bool StartStandHandler::checkToPlaceotherCar() {
    // With a single wanted type every second call says yes: the counter goes from 0 to 1 and
    // refuses, then passes 1, returns to 0 and allows.
    if (otherAllTypeofPointList.size() == 1) {
        ++CountToPlaceNextOtherCar;
        if (CountToPlaceNextOtherCar > 1) CountToPlaceNextOtherCar = 0;
        return CountToPlaceNextOtherCar == 0;
    }
    CountToPlaceNextOtherCar = 0;
    return true;
}

void StartStandHandler::StartMoveToStand(CarHandler* objTomove, StartPoint* currentStartPoint, float time) {
    StartCoroutine(moveToStand(objTomove, currentStartPoint, time));
}

// Car and stand are held as Refs and tested again after each wait, since either may be gone when
// the coroutine resumes.
Sequence StartStandHandler::moveToStand(Ref<CarHandler> car, Ref<StartPoint> stand, float time) {
    if (!car || !stand || !stand->StartMovingPos || !stand->EndCarStandPos) co_return;
    // A car that gave up on this stand is still backing down its approach: this one comes after it.
    while (stand && stand->leavingCar) co_await NextFrame();
    if (!car || !stand) co_return;
    const glm::vec3 p0 = stand->StartMovingPos->position();
    const glm::quat r0 = stand->StartMovingPos->rotation();
    float e = 0.0f;
    while (e < time) {
        if (!car || !stand) co_return;
        const float t = std::clamp(e / time, 0.0f, 1.0f);
        // The end point is read every frame, while the start pose was fixed before the loop.
        const glm::vec3 P = stand->EndCarStandPos->position();
        glm::quat R = stand->EndCarStandPos->rotation();
        // A quaternion and its negative are the same rotation; flipping the sign makes the blend
        // turn the short way round.
        if (glm::dot(r0, R) < 0.0f) R = -R;
        // Held while a car still pulls out of the stand ahead.
        if (car->stepTo(p0 + (P - p0) * t, glm::normalize(r0 * (1.0f - t) + R * t))) e += Time::smoothDeltaTime;
        co_await NextFrame();
    }
    // The timed loop stops just short of t = 1, so the exact end position is set here, retried
    // until it is accepted.
    while (car && stand && !car->stepTo(stand->EndCarStandPos->position(), car->transform()->rotation()))
        co_await NextFrame();
    if (!car || !stand) co_return;
    // The arrival is reported to the car the stand holds now, and to none if the stand was cleared
    // during the drive.
    if (CarHandler* c = stand->CurrentCar.get()) {
        c->CarSituationState = CarSituationStates::CanMove;
        c->onStartStandReached(TimeToStartCounterForAllCars, SpeedToDecreaseFillerAtStand,
                               SpeedToinreaseFillerAtPark, stand.get());
    }
    SaveData* save = SaveData::Instance.get();
    if (save && save->LotManagementTutorial == 0)
        if (GameController* gc = GcRef.get()) gc->moveShowHandToPos();
}

}  // namespace cs
