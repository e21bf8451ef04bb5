// The car supply: what may come by bought slots, the numbered-car count test, the alternation of
// special cars, and the queue of stands.
#include <gtest/gtest.h>

#include "LotFixture.h"
#include "engine/Resources.h"

namespace cs {
namespace {

using test::LotFixture;

class LotSupply : public LotFixture {};

TEST_F(LotSupply, NumberedCarCountTestByBoughtNumberedSlots) {
    load(false);
    struct Case {
        int n, value;
    };
    const Case cases[] = {{0, 0},  {1, 1},  {2, 2},  {3, 2},  {4, 3}, {9, 8},
                          {10, 0}, {11, 1}, {12, 2}, {20, 0}, {21, 1}};
    for (const Case& c : cases) {
        supply->numCountList.assign(static_cast<size_t>(c.n), 0);
        EXPECT_EQ(supply->getNumCarPrabalityCount(), c.value) << c.n;
    }
}

// The count test stops numbered cars at 10 and 11 bought numbered bays: the shipped lots stay
// below that, so from the second numbered bay on every one of them gets its cars.
TEST_F(LotSupply, ShippedLotsKeepNumberedCarsComingForEveryNumberedBay) {
    load(false);
    const auto shipped = loadLotLevels(Resources::path("lot/levels.json"));
    ASSERT_FALSE(shipped.empty());
    for (size_t i = 0; i < shipped.size(); ++i) {
        int numbered = 0;
        for (const LotSlotRecord& s : shipped[i].slots) numbered += s.number != Destinationtype::None;
        for (int k = 2; k <= numbered; ++k) {
            supply->numCountList.assign(static_cast<size_t>(k), 0);
            EXPECT_GE(supply->getNumCarPrabalityCount(), 2) << "lot " << i + 1 << " with " << k << " bought";
        }
    }
}

TEST_F(LotSupply, OneSpecialSlotAlternatesStartingWithAFailureTwoPassEveryTime) {
    load(false);
    supply->otherAllTypeofPointList = {15};
    std::vector<bool> got;
    for (int i = 0; i < 4; ++i) got.push_back(supply->checkToPlaceotherCar());
    EXPECT_EQ(got, (std::vector<bool>{false, true, false, true}));
    supply->otherAllTypeofPointList = {15, 16};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(supply->checkToPlaceotherCar());
}

// Runs the real loop for a while with `stands` stands queued and returns the types that came.
std::vector<Cartype> typesSent(LotFixture& f, StartStandHandler& supply, double seconds) {
    std::vector<Cartype> sent;
    std::vector<CarHandler*> seen;
    auto all = FindObjectsOfType<CarHandler>();
    const int n = static_cast<int>(seconds * 60);
    for (int i = 0; i < n; ++i) {
        Engine::frame(1.0f / 60.0f);
        for (CarHandler* c : all)
            if (c->CarSituationState != CarSituationStates::IsFreenNow &&
                std::find(seen.begin(), seen.end(), c) == seen.end()) {
                seen.push_back(c);
                sent.push_back(c->CarType);
            }
        // Free the stands again so the loop keeps offering; the cars go back out of play, below the lot.
        for (auto& s : supply.AllAvailableStands)
            if (CarHandler* c = s->CurrentCar.get();
                c && c->CarSituationState == CarSituationStates::CanMove) {
                c->stopTimerCorotine();
                c->CarSituationState = CarSituationStates::IsFreenNow;
                c->transform()->setPosition(c->outOfPlayPos);
                s->CurrentCar.reset();
                s->CurrentStandSituation = CurrentParkState::IsFree;
                seen.erase(std::find(seen.begin(), seen.end(), c));
            }
    }
    (void)f;
    return sent;
}

bool anyOf(const std::vector<Cartype>& v, bool (*pred)(Cartype)) {
    return std::any_of(v.begin(), v.end(), pred);
}
bool numbered(Cartype t) {
    return static_cast<int>(t) >= 1 && static_cast<int>(t) <= 15;
}
bool special(Cartype t) {
    return static_cast<int>(t) >= 16;
}

TEST_F(LotSupply, OneNumberedSlotBringsNoNumberedCarUntilASecondIsBought) {
    load(false);
    // With one stand the simple car always takes the head: numbered cars need a second stand.
    save().Cash = 50;
    gc->OnstartPointsPurchase(stand(1));
    supply->noOfAvailaleSlots.clear();
    supply->startPlacingNumCars = true;
    supply->numCountList = {2};
    supply->SearchforAvailableStandsPoints();
    supply->starter();
    auto sent = typesSent(*this, *supply, 20);
    EXPECT_FALSE(sent.empty());
    EXPECT_FALSE(anyOf(sent, numbered));
    supply->numCountList = {2, 0};
    sent = typesSent(*this, *supply, 20);
    EXPECT_TRUE(anyOf(sent, numbered));
}

TEST_F(LotSupply, TaxiOnlySectionsWithEmptyPumpPowerAndDisabledPoolsBringNoSpecialCar) {
    load(false);
    save().Cash = 50;
    gc->OnstartPointsPurchase(stand(1));
    supply->noOfAvailaleSlots.clear();
    supply->startPlacingOtherCars = true;
    supply->otherAllTypeofPointList = {18, 18};
    supply->PetrolPumpCars.clear();
    supply->PowerUpCars.clear();
    supply->disableSignCars.clear();
    supply->SearchforAvailableStandsPoints();
    supply->starter();
    EXPECT_FALSE(anyOf(typesSent(*this, *supply, 20), special));
}

TEST_F(LotSupply, CarSentToAStandStartsAtItsEntryAndWaitsThere) {
    load(false);
    CarHandler* car = supply->SimpleCars[0].get();
    car->transform()->setPosition({30, 0, 30});
    supply->noOfAvailaleSlots = {0};
    supply->PlaceSimpleCars(stand(0));
    EXPECT_EQ(car->CarSituationState, CarSituationStates::Movning);
    EXPECT_EQ(stand(0)->CurrentCar.get(), car);
    EXPECT_EQ(stand(0)->CurrentStandSituation, CurrentParkState::IsFilled);
    frames(1);
    EXPECT_LT(glm::distance(car->transform()->position(), stand(0)->StartMovingPos->position()), 0.5f);
    runSeconds(1.6);
    EXPECT_LT(glm::distance(car->transform()->position(), stand(0)->EndCarStandPos->position()), 0.01f);
    EXPECT_EQ(car->CarSituationState, CarSituationStates::CanMove);
    // A busy car is skipped and no cursor moves.
    supply->simpleCarIndex = 0;
    supply->PlaceSimpleCars(stand(1));
    EXPECT_EQ(supply->simpleCarIndex, 0);
    EXPECT_FALSE(stand(1)->CurrentCar);
}

TEST_F(LotSupply, StandBoughtDuringThePauseIsQueuedTwice) {
    load(false);
    save().Cash = 50;
    supply->starter();
    frames(30);  // queue empty: the loop is in its pause
    ASSERT_TRUE(supply->noOfAvailaleSlots.empty());
    gc->OnstartPointsPurchase(stand(1));
    EXPECT_EQ(supply->noOfAvailaleSlots, (std::vector<int>{1}));
    runSeconds(3.0);  // the pause ends: the search queues both free stands
    const auto& q = supply->noOfAvailaleSlots;
    EXPECT_GE(std::count(q.begin(), q.end(), 1) + (stand(1)->CurrentCar ? 1 : 0), 2);
}

}  // namespace
}  // namespace cs
