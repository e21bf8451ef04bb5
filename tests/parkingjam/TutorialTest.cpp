// The first level's hand pointers and the counting label of the completion panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Physics.h"
#include "frontend/DelayedCounter.h"
#include "parkingjam/Tutorial.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Checks three guides for the player: the hand pointer on the vehicle to move next, a label that
// counts up to a value, and the hint that drags towards the way out. The first two have fixtures
// that load a small scene and keep pointers into it, while the hint test rebuilds the engine for
// each of its cases. Vehicles are listed with AddCar and leave through CarExit, and the pointer is
// then looked for among the cars' children. Counter tests start a count and run frames while
// watching the text.
class TutorialTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::Register("T", [this](Scene&) {
            tutorial = GameObject::Create("Tutorial")->AddComponent<Tutorial>();
            tutorial->handPointerPrefab = makeHandPointerTemplate();
            for (int i = 0; i < 4; ++i) cars.push_back(GameObject::Create("Car " + std::to_string(i)));
        });
        SceneManager::LoadSceneNow("T");
        // The order of these calls is the order in which the pointer visits the vehicles. The
        // fourth car is never added, so it can stand for a vehicle the tutorial does not know.
        for (int i = 0; i < 3; ++i) tutorial->AddCar(cars[static_cast<size_t>(i)]);
    }
    // Index into the builder's three cars of the one pointer on show, -1 for none, -2 for several.
    int shown() const {
        // An index is stored only while found is still -1. A second active pointer turns it into
        // -2, and further ones leave it there, so two pointers on the same car are noticed too.
        int found = -1;
        for (int i = 0; i < 3; ++i)
            for (auto* ch : cars[static_cast<size_t>(i)]->transform()->children())
                if (ch->gameObject()->name == "HandPointer" && ch->gameObject()->activeSelf())
                    found = found == -1 ? i : -2;
        return found;
    }
    Tutorial* tutorial = nullptr;
    std::vector<GameObject*> cars;
};

TEST_F(TutorialTest, PointerStartsOnTheFirstVehicleAndRidesWithIt) {
    EXPECT_EQ(Tutorial::instance.get(), tutorial);
    ASSERT_EQ(tutorial->pointers.size(), 3u);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(tutorial->pointers[0]->transform()->parent(), cars[0]->transform());
    // No frame runs between this move and the check, so the pointer can follow only through its
    // parent. The exact match also requires that it sits at the car's origin.
    cars[0]->transform()->localPosition = {3, 0, 4};
    EXPECT_EQ(tutorial->pointers[0]->transform()->position(), glm::vec3(3, 0, 4));
}

TEST_F(TutorialTest, PointerMovesToTheEarliestRemainingVehicle) {
    // This car leaves while the pointer is on car 0, so nothing visible changes. Once car 0 leaves
    // as well, the pointer must pass over the missing car 1 and land on car 2.
    tutorial->CarExit(cars[1]);
    EXPECT_EQ(shown(), 0);
    tutorial->CarExit(cars[0]);
    EXPECT_EQ(shown(), 2);
    tutorial->CarExit(cars[2]);
    EXPECT_EQ(shown(), -1);
    EXPECT_TRUE(tutorial->pointers.empty());
}

TEST_F(TutorialTest, AnUnlistedVehicleLeavingChangesNothing) {
    tutorial->CarExit(cars[3]);
    EXPECT_EQ(tutorial->cars.size(), 3u);
    EXPECT_EQ(shown(), 0);
}

class DelayedCounterTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::Register("C", [this](Scene&) {
            GameObject* g = GameObject::Create("Label");
            text = g->AddComponent<Text>();
            counter = g->AddComponent<DelayedCounter>();
        });
        SceneManager::LoadSceneNow("C");
        frames(1);
    }
    // Every value the label shows until the count ends, in order.
    std::vector<std::string> shownUntilDone() {
        // StartCounting has already written the start value by now, so that value is the first
        // entry and a count of n steps yields n + 1 entries.
        std::vector<std::string> seen{text->text};
        // The limit of 10000 frames keeps a count that never ends from hanging the test.
        for (int i = 0; i < 10000 && counter->counting(); ++i) {
            frames(1);
            // Only changes are stored, so frames between two steps add nothing, while a frame that
            // jumped over a value would leave the list short.
            if (seen.back() != text->text) seen.push_back(text->text);
        }
        return seen;
    }
    Text* text = nullptr;
    DelayedCounter* counter = nullptr;
};

// A range of 250 in 50 steps advances by 5: 0, 5, 10 and so on to 250, which is 51 values with the
// start.
TEST_F(DelayedCounterTest, CountsInFiftyStepsAtMost) {
    counter->StartCounting(0, 250);
    const auto seen = shownUntilDone();
    ASSERT_EQ(seen.size(), 51u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], std::to_string(5 * i));
}

TEST_F(DelayedCounterTest, SmallRangesStepByOne) {
    counter->StartCounting(100, 175);
    const auto seen = shownUntilDone();
    // The range is 175 - 100 = 75. Steps of 1 show 75 + 1 = 76 values, and the count ends exactly
    // on 175.
    ASSERT_EQ(seen.size(), 76u);
    EXPECT_EQ(seen.front(), "100");
    EXPECT_EQ(seen[1], "101");
    EXPECT_EQ(seen.back(), "175");
}

TEST_F(DelayedCounterTest, CountsInRealTimeWhilePaused) {
    // With the scale at 0, scaled time stands still, and a count based on it would never get past
    // its start.
    Time::timeScale = 0.0f;
    counter->StartCounting(0, 10);
    runSeconds(1.5);
    EXPECT_EQ(text->text, "10");
    EXPECT_FALSE(counter->counting());
}

}  // namespace
}  // namespace cs

namespace cs {
namespace {

// The swipe hint drags towards the free way out: away from a vehicle in the way, else towards the
// nearer board edge.
class SwipeHintTest : public test::EngineFixture {};

TEST_F(SwipeHintTest, HintPointsAtTheFreeWayOut) {
    struct Case {
        const char* name;
        glm::vec3 carAt;
        bool blockerAhead;
        float expectedSign;  // +1 forwards, -1 backwards
    };
    const Case cases[] = {
        {"vehicle in front: backwards", {0, 0, 2}, true, -1.0f},
        {"both free, nearer edge ahead", {0, 0, 3}, false, 1.0f},
        {"both free, nearer edge behind", {0, 0, -3}, false, -1.0f},
    };
    for (const Case& c : cases) {
        // The same scene name is registered again for every case, so the registry is cleared along
        // with the engine.
        Engine::reset();
        SceneManager::clearRegistry();
        GameObject* car = nullptr;
        // The builder captures car and c by reference, so it may run only within this pass of the
        // loop, as the load below makes it do.
        SceneManager::Register("H", [&](Scene&) {
            car = GameObject::Create("Car");
            car->layer = LayerMask::Vehicles;
            car->transform()->localPosition = c.carAt;
            car->AddComponent<BoxCollider>()->setSize({1.5f, 1.2f, 3.5f});
            if (c.blockerAhead) {
                GameObject* b = GameObject::Create("Blocker");
                b->layer = LayerMask::Vehicles;
                // The centres are 4 apart and the boxes 3.5 long, which leaves a gap of 0.5 ahead.
                // The blocked car stands at z = 2, on the same side as the free car at z = 3 that
                // goes forwards, so the blocker has to outweigh the nearer edge.
                b->transform()->localPosition = c.carAt + glm::vec3(0, 0, 4);
                b->AddComponent<BoxCollider>()->setSize({1.5f, 1.2f, 3.5f});
            }
            // As a child of the unrotated car, the hint has its local +z along the car's front, so
            // the signs read below mean forwards and backwards.
            Instantiate(makeHandPointerTemplate(), car->transform());
        });
        SceneManager::LoadSceneNow("H");
        frames(40);  // past the start of the drag
        Transform* hint = car->transform()->Find("HandPointer");
        ASSERT_TRUE(hint) << c.name;
        const float arrowZ = hint->Find("Arrow")->localPosition.z;
        const float handZ = hint->Find("Hand")->localPosition.z;
        EXPECT_EQ(arrowZ > 0 ? 1.0f : -1.0f, c.expectedSign) << c.name;
        EXPECT_EQ(handZ > 0 ? 1.0f : -1.0f, c.expectedSign) << c.name;
    }
}

}  // namespace
}  // namespace cs
