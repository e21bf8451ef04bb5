// One car's life through the real taps: selection, refusal, dispatch, the drive on the navmesh,
// parking and pay-out, patience running out, the horn, and a blocked path giving its slot back.
#include <gtest/gtest.h>

#include "LotFixture.h"
#include "engine/Time.h"

namespace cs {
namespace {

using test::LotFixture;

class LotCar : public LotFixture {
  protected:
    void SetUp() override {
        LotFixture::SetUp();
        load(false);
        save().Cash = 1000;
        gc->OnDestinationPointsPurchaseClick(slot(1));  // number 3 + petrol pump
        gc->OnDestinationPointsPurchaseClick(slot(2));  // number 1
        gc->OnstartPointsPurchase(stand(1));
        save().Cash = 0;
        save().LotManagementTutorial = 5;
        gc->isInternetAvailable = false;
    }
    int horns() { return Audio::nullBackend()->count("horn"); }
};

TEST_F(LotCar, RefusedSlotKeepsTheSelectionAnAcceptingOneSendsTheCar) {
    CarHandler* car = carOnStand(0, supply->NumCars, 2);  // the number 3 car
    tapStand(0);
    ASSERT_EQ(input->CurrentPoint.get(), stand(0));
    tapSlot(2);  // number 1: refused
    EXPECT_EQ(input->CurrentPoint.get(), stand(0));
    EXPECT_EQ(slot(2)->Parkingsituation, CurrentParkState::IsFree);
    EXPECT_EQ(Haptics::pulses(), 1);
    EXPECT_EQ(slot(2)->ColorObj->GetComponent<MeshRenderer>()->material.color.g, 0.0f);
    tapSlot(1);  // number 3: accepted
    EXPECT_FALSE(input->CurrentPoint);
    EXPECT_EQ(slot(1)->Parkingsituation, CurrentParkState::IsFilled);
    EXPECT_EQ(stand(0)->CurrentStandSituation, CurrentParkState::IsFree);
    EXPECT_EQ(car->CarSituationState, CarSituationStates::Movning);
    EXPECT_TRUE(car->agent()->inCrowd());
}

TEST_F(LotCar, TapsThatMeetNoConditionDoNothing) {
    carOnStand(0, supply->SimpleCars);
    tapSlot(0);  // nothing selected
    EXPECT_EQ(slot(0)->Parkingsituation, CurrentParkState::IsFree);
    tapStand(1);  // an empty stand cannot be selected
    EXPECT_FALSE(input->CurrentPoint);
    tapStand(0);
    tapSlot(3);  // not bought: its tap target is off, the ray finds nothing to take it
    EXPECT_EQ(slot(3)->Parkingsituation, CurrentParkState::NotPurchased);
    EXPECT_EQ(input->CurrentPoint.get(), stand(0));
}

TEST_F(LotCar, SecondSelectionReplacesTheFirst) {
    CarHandler* a = carOnStand(0, supply->SimpleCars, 0);
    CarHandler* b = carOnStand(1, supply->SimpleCars, 1);
    tapStand(0);
    tapStand(1);
    tapSlot(0);
    EXPECT_EQ(a->CarSituationState, CarSituationStates::CanMove);
    EXPECT_EQ(b->CarSituationState, CarSituationStates::Movning);
}

TEST_F(LotCar, ParksAcrossTheLotAndPaysItsRewardTimesTheMultiplier) {
    for (int multiplier : {1, 2}) {
        gc->isTwoX = multiplier;
        const int before = save().Cash;
        CarHandler* car = carOnStand(1, supply->SimpleCars, multiplier);
        tapStand(1);
        tapSlot(0);  // far left slot from the right stand
        const int toPark =
            framesUntil([&] { return car->CarSituationState == CarSituationStates::IsParked; }, 600);
        ASSERT_GT(toPark, 0);
        EXPECT_LT(glm::distance(glm::vec2(car->transform()->position().x, car->transform()->position().z),
                                glm::vec2(slot(0)->ParkingPointPos->position().x,
                                          slot(0)->ParkingPointPos->position().z)),
                  0.5f);
        EXPECT_FALSE(car->agent()->inCrowd());
        ASSERT_GT(framesUntil([&] { return save().Cash != before; }, 600), 0);
        EXPECT_EQ(save().Cash - before, 30 * multiplier);
        EXPECT_TRUE(car->payoutText->gameObject()->activeSelf());
        EXPECT_EQ(car->payoutText->text, multiplier == 1 ? "+30" : "+60");
        // Free for the next car the moment it backs out; out of play after the drive off.
        EXPECT_EQ(slot(0)->Parkingsituation, CurrentParkState::IsFree);
        ASSERT_GT(framesUntil([&] { return car->CarSituationState == CarSituationStates::IsFreenNow; }, 400),
                  0);
        EXPECT_EQ(car->transform()->position(), slot(0)->initialStartingPos->position());
    }
    EXPECT_EQ(LotSessionStats::get().carsParked, 2);
}

TEST_F(LotCar, PatienceRunOutFreesTheStandAndClearsAnySelection) {
    CarHandler* a = carOnStand(0, supply->SimpleCars, 0);
    runSeconds(1.0);
    CarHandler* b = carOnStand(1, supply->SimpleCars, 1);
    tapStand(1);  // b selected; a runs out first
    ASSERT_EQ(input->CurrentPoint.get(), stand(1));
    // 2 s before the bar shows, then 4 s at 0.25 per second.
    ASSERT_GT(framesUntil([&] { return stand(0)->CurrentStandSituation == CurrentParkState::IsFree; }, 600),
              0);
    EXPECT_FALSE(stand(0)->CurrentCar);
    EXPECT_FALSE(input->CurrentPoint);
    EXPECT_EQ(b->CarSituationState, CarSituationStates::CanMove);
    EXPECT_EQ(stand(0)->leavingCar.get(), a);
    EXPECT_EQ(LotSessionStats::get().carsLost, 1);
    // Back to the stand's entry point in 1 s, then on down the road until it is out of sight and
    // out of play: no car that gave up is left standing where it looks like a queue.
    ASSERT_GT(framesUntil([&] {
                  return glm::distance(a->transform()->position(), stand(0)->StartMovingPos->position()) < 0.5f;
              },
                          70),
              0);
    EXPECT_EQ(a->CarSituationState, CarSituationStates::CanMove);
    ASSERT_GT(framesUntil([&] { return a->CarSituationState == CarSituationStates::IsFreenNow; }, 300), 0);
    EXPECT_EQ(a->transform()->position(), a->outOfPlayPos);
    EXPECT_FALSE(stand(0)->leavingCar);
}

TEST_F(LotCar, BarTurnsMagentaThenRedAndTheHornSoundsOnceBelowPointThree) {
    CarHandler* car = carOnStand(0, supply->SimpleCars);
    runSeconds(2.05);
    ASSERT_TRUE(car->Fillertimer->activeSelf());
    EXPECT_EQ(car->FillerImage->color.g, 1.0f);  // green from 1 down to 0.7
    ASSERT_GT(framesUntil([&] { return car->fill() < 0.69f; }, 200), 0);
    EXPECT_EQ(car->FillerImage->color.r, 1.0f);
    EXPECT_EQ(car->FillerImage->color.b, 1.0f);  // magenta
    EXPECT_EQ(horns(), 0);
    ASSERT_GT(framesUntil([&] { return car->fill() < 0.3f; }, 200), 0);
    EXPECT_EQ(horns(), 1);
    EXPECT_EQ(car->FillerImage->color.b, 0.0f);  // red
    frames(20);
    EXPECT_EQ(horns(), 1);
}

TEST_F(LotCar, SentAfterTheHornStaysSilentInItsNextWait) {
    CarHandler* car = carOnStand(0, supply->SimpleCars);
    ASSERT_GT(framesUntil([&] { return horns() == 1; }, 600), 0);
    tapStand(0);
    tapSlot(0);
    ASSERT_GT(framesUntil([&] { return car->CarSituationState == CarSituationStates::IsFreenNow; }, 1200), 0);
    carOnStand(0, supply->SimpleCars);
    ASSERT_GT(framesUntil([&] { return car->fill() < 0.2f && car->Fillertimer->activeSelf(); }, 900), 0);
    EXPECT_EQ(horns(), 1);
}

TEST_F(LotCar, CarSentBeforeItsBarShowsNeverShowsIt) {
    CarHandler* car = carOnStand(0, supply->SimpleCars);
    runSeconds(1.0);
    tapStand(0);
    tapSlot(0);
    for (int i = 0; i < 240; ++i) {
        frames(1);
        if (car->CarSituationState == CarSituationStates::IsParked) break;
        ASSERT_FALSE(car->Fillertimer->activeSelf());
    }
}

TEST_F(LotCar, BlockedPathGivesTheSlotBackAndDrivesTheCarOff) {
    CarHandler* car = carOnStand(0, supply->SimpleCars);
    tapStand(0);
    tapSlot(0);
    ASSERT_EQ(car->CarSituationState, CarSituationStates::Movning);
    // Hold the agent where it is: no progress for 10 game seconds.
    car->agent()->setMayMove(false);
    car->agent()->speed = 0.0f;
    runSeconds(9.5);
    EXPECT_EQ(slot(0)->Parkingsituation, CurrentParkState::IsFilled);
    runSeconds(1.0);
    EXPECT_EQ(slot(0)->Parkingsituation, CurrentParkState::IsFree);
    EXPECT_EQ(LotSessionStats::get().carsBlocked, 1);
    // A car that cannot move at all is taken out of play once the drive off has had its extra time.
    ASSERT_GT(framesUntil([&] { return car->CarSituationState == CarSituationStates::IsFreenNow; }, 800), 0);
}

}  // namespace
}  // namespace cs

namespace cs {
namespace {

class LotCarPause : public test::LotFixture {};

TEST_F(LotCarPause, AdPauseHoldsTheParkingBarButTheTurnIntoTheSlotFinishes) {
    load(false);
    save().LotManagementTutorial = 5;
    gc->adsToShowAfterParkCount = 1;
    CarHandler* car = carOnStand(0, supply->SimpleCars);
    tapStand(0);
    tapSlot(0);
    ASSERT_GT(framesUntil([&] { return car->agent()->remainingDistance() < 1.0f; }, 600), 0);
    // Arrive turned across the bay, so the turn has something to do.
    car->GetComponent<CarPathWatcher>()->isReachedParkingDes = false;
    car->agent()->setEnabled(false);
    car->transform()->setEulerAngles({0, 90, 0});
    car->ParkingDoneAtPlace();
    ASSERT_EQ(Time::timeScale, 0.0f);
    runSeconds(0.6);  // real time: the 0.5 s turn is over, the 1 s wait before the bar is not
    const glm::quat want = slot(0)->ParkingPointPos->rotation();
    EXPECT_GT(std::abs(glm::dot(car->transform()->rotation(), want)), 0.995f);
    EXPECT_FALSE(car->Fillertimer->activeSelf());
    runSeconds(1.5);
    EXPECT_EQ(Time::timeScale, 1.0f);
    ASSERT_GT(framesUntil([&] { return car->Fillertimer->activeSelf(); }, 120), 0);
}

}  // namespace
}  // namespace cs
