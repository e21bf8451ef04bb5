// The lot's fixed rules: which slot takes which car, the price-tag colour, the light flashes and
// the content loader's refusals.
#include <gtest/gtest.h>

#include "LotFixture.h"
#include "lot/LotContent.h"
#include "lot/LotTypes.h"

namespace cs {
namespace {

using test::LotFixture;

// Checks slotAccepts against a table of car type, the slot's primary type and its secondary type.
// A match on either one is enough: in a NumThree/PetrolPump slot, NumThree gets in by the primary
// type and PetrolCar by the secondary.
TEST(LotRules, TypeMatchingTable) {
    using D = Destinationtype;
    struct Case {
        Cartype car;
        D primary, secondary;
        bool accepted;
    };
    // The simple car is accepted both by the typed slot and by the None/None one. Numbered and
    // special cars need their own type, so None/None refuses NumOne and TaxiCar.
    const Case cases[] = {
        {Cartype::NumThree, D::NumThree, D::PetrolPump, true},
        {Cartype::PetrolCar, D::NumThree, D::PetrolPump, true},
        {Cartype::simple, D::NumThree, D::PetrolPump, true},
        {Cartype::NumFour, D::NumThree, D::PetrolPump, false},
        {Cartype::PowerCar, D::NumThree, D::PetrolPump, false},
        {Cartype::simple, D::None, D::None, true},
        {Cartype::NumOne, D::None, D::None, false},
        {Cartype::TaxiCar, D::None, D::None, false},
        {Cartype::NumOne, D::NumOne, D::None, true},
        {Cartype::NumFifteen, D::NumFifteen, D::None, true},
        {Cartype::AmbulanceCar, D::None, D::AmbulanceSection, true},
        {Cartype::DisableCar, D::None, D::DisableSection, true},
        {Cartype::TaxiCar, D::None, D::DisableSection, false},
        // A car type outside the table is refused everywhere.
        {static_cast<Cartype>(21), D::None, D::None, false},
    };
    // The enums are cast to int for the message because a scoped enum has no stream output of its
    // own.
    for (const Case& c : cases)
        EXPECT_EQ(slotAccepts(c.car, c.primary, c.secondary), c.accepted)
            << "car " << static_cast<int>(c.car) << " slot " << static_cast<int>(c.primary) << "/"
            << static_cast<int>(c.secondary);
}

TEST(LotRules, UnsetSlotTypeReadsAsNumberOne) {
    DestinationHandler d;  // never attached: only the field defaults matter
    // The field shares its name with the enum type. Its default is NumOne and not None, so a slot
    // that is meant to have no number must have None set explicitly.
    EXPECT_EQ(d.Destinationtype, Destinationtype::NumOne);
    EXPECT_EQ(d.SecondryDestinationtype, Destinationtype::None);
}

// Each case makes one text edit to a valid lot and expects the parser to throw a message naming
// both the faulty value and the lot level.
TEST(LotContent, BrokenRecordsAreNamed) {
    const std::string good = test::miniLotJson(1);
    struct Case {
        std::string from, to, message;
    };
    // The "from" text must match the fixture's JSON to the character, spaces included. Rows that
    // add a key do so by repeating the name entry and appending to it. Zero is refused as well as
    // negative values for PoolingSpeed, and slot number 16 is one past the last numbered type.
    const Case cases[] = {
        {"\"price\": 50", "\"price\": -5", "stand 2: a negative \"price\""},
        {"\"price\": 30", "\"price\": -30", "slot 2: a negative \"price\""},
        {"\"nextLevelPrice\": 100", "\"nextLevelPrice\": -100", "nextLevelPrice"},
        {"\"numbered\": 40", "\"numbered\": -8700", "negative car reward"},
        {"\"name\": \"Test Lot\",", "\"name\": \"Test Lot\", \"PoolingSpeed\": 0,", "PoolingSpeed"},
        {"\"name\": \"Test Lot\",", "\"name\": \"Test Lot\", \"PoolingSpeed\": -3,", "PoolingSpeed"},
        {"\"name\": \"Test Lot\",", "\"name\": \"Test Lot\", \"baySize\": {\"x\": 0, \"z\": 0},", "baySize"},
        {"\"SpeedToinreaseFillerAtPark\": 0.5", "\"SpeedToinreaseFillerAtPark\": 0", "SpeedToinreaseFillerAtPark"},
        {"\"number\": 3", "\"number\": 16", "slot number"},
        {"\"section\": \"taxi\"", "\"section\": \"boat\"", "unknown section"},
        {"\"nbrOfActiveStands\": 1", "\"nbrOfActiveStands\": 3", "nbrOfActiveStands"},
        {"{\"park\": {\"x\": -4.35, \"z\": 3.05}", "{\"park\": {\"x\": -40, \"z\": 3.05}",
         "off the walkable"},
        {"\"fieldOfView\": 40,", "\"fieldOfView\": 400,", "field of view"},
    };
    // The unedited text has to parse, or the cases below could throw for a reason unrelated to
    // their edit.
    EXPECT_NO_THROW(parseLotLevels(good));
    for (const Case& c : cases) {
        std::string text = good;
        const size_t at = text.find(c.from);
        // Only the first occurrence is edited. The assertion stops the test if the fixture's
        // wording has changed, since replace at npos would throw out_of_range.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        try {
            parseLotLevels(text);
            ADD_FAILURE() << "accepted: " << c.to;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("lot level 1"), std::string::npos) << e.what();
        }
    }
    // Cut-off JSON must also surface as std::runtime_error or a type derived from it; any other
    // exception type fails here.
    EXPECT_THROW(parseLotLevels("{\"levels\": [ {"), std::runtime_error);
    try {
        parseLotLevels("{\"levels\": []}");
        ADD_FAILURE() << "an empty list was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("empty"), std::string::npos) << e.what();
    }
    // Well-formed JSON whose top level is an array instead of an object is refused too.
    EXPECT_THROW(parseLotLevels("[1, 2]"), std::runtime_error);
}

class LotTags : public LotFixture {};

TEST_F(LotTags, PriceTagWhiteAtThePriceRedOneBelow) {
    load();
    DestinationHandler* next = slot(1);  // 30, the next slot to buy
    ASSERT_TRUE(next->priceObj->activeInHierarchy());
    // 30 is exactly the price and still counts as affordable; 29 is the first amount that does
    // not.
    for (int cash : {30, 29}) {
        save().Cash = cash;
        // Cash is written straight into the save, so this notification is what makes the tag read
        // it again.
        GameController::onUpdateCashEventForPurchase.notify();
        EXPECT_EQ(next->priceText->text, "30");
        const Color want = cash >= 30 ? Color(1, 1, 1, 1) : Color(1, 0, 0, 1);
        EXPECT_EQ(next->priceText->color.r, want.r) << cash;
        // Green is the channel that tells the colours apart: red is 1 in both white and red.
        EXPECT_EQ(next->priceText->color.g, want.g) << cash;
    }
}

// An inactive tag ignores the cash notification altogether, keeping both text and colour. It
// catches up with the first notification after it is shown again.
TEST_F(LotTags, HiddenTagKeepsItsTextUntilShownAndNotifiedAgain) {
    load();
    StartPoint* s = stand(1);
    save().Cash = 0;
    GameController::onUpdateCashEventForPurchase.notify();
    ASSERT_EQ(s->PriceText->color.g, 0.0f);  // red: 0 < 50
    s->priceObj->SetActive(false);
    // A marker text that no price could produce, so a write to the hidden tag would show.
    s->PriceText->text = "old";
    save().Cash = 500;
    GameController::onUpdateCashEventForPurchase.notify();
    EXPECT_EQ(s->PriceText->text, "old");
    EXPECT_EQ(s->PriceText->color.g, 0.0f);
    s->priceObj->SetActive(true);
    GameController::onUpdateCashEventForPurchase.notify();
    EXPECT_EQ(s->PriceText->text, "50");
    EXPECT_EQ(s->PriceText->color.g, 1.0f);
}

// Every flash runs its own 0.4 s timer and a later flash does not cancel an earlier one. With
// flashes at 0 and 0.3 s the light goes out at 0.4 s, not at 0.7 s.
TEST_F(LotTags, TwoFlashesPointThreeApartGoOutPointOneAfterTheSecond) {
    load();
    StartPoint* s = stand(0);
    s->StartLightDecision(Color(0, 1, 0, 1));
    runSeconds(0.3);
    s->StartLightDecision(Color(0, 1, 0, 1));
    ASSERT_TRUE(s->ColorObj->activeSelf());
    frames(4);  // 0.067 s after the second flash
    EXPECT_TRUE(s->ColorObj->activeSelf());
    frames(3);  // 0.117 s: the first flash's 0.4 s are up
    EXPECT_FALSE(s->ColorObj->activeSelf());
}

TEST_F(LotTags, SlotFlashLastsPointTwo) {
    load();
    DestinationHandler* d = slot(0);
    d->DestinationLightDecision(Color(1, 0, 0, 1));
    // The flash colour is put on the renderer's material, not just stored in the handler.
    EXPECT_EQ(d->ColorObj->GetComponent<MeshRenderer>()->material.color.r, 1.0f);
    // 11 frames are 0.183 s and 13 are 0.217 s, which brackets the 0.2 s limit without testing the
    // frame that falls right on it.
    frames(11);
    EXPECT_TRUE(d->ColorObj->activeSelf());
    frames(2);
    EXPECT_FALSE(d->ColorObj->activeSelf());
}

}  // namespace
}  // namespace cs
