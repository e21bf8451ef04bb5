// Touches and swipes on the board: the 15-pixel threshold, the dominant direction, the
// forwards/backwards table per axis, one move per touch, boss moves, and stopping a sliding vehicle.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/SwipeManager.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Feeds pointer events to a swipe manager and checks what they do to a single vehicle seen from
// straight above. The set-up loads a scene with the manager, a level, a move label and a kinematic
// car, then picks the car's facing. A swipe is a press at the car's projected screen position, a
// move and a lift, with one frame run after each event. The results are read from the drive flags
// on the vehicle, because its movement component is disabled and does not act on them. The scene
// must be loaded before anything else, since its builder fills the pointers the helpers use.
enum class Axis { PosX, NegX, PosZ, NegZ };

class SwipeTest : public test::EngineFixture {
protected:
    // The builder is only registered here; LoadSceneNow runs it and thereby fills sm, level, v,
    // body and movesText, so the lines after the load depend on it.
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::resetSettings();
        SceneManager::Register("Board", [this](Scene&) {
            AwakeBatch batch;
            GameObject* cam = GameObject::Create("Main Camera");
            cam->tag = "MainCamera";
            cam->AddComponent<Camera>();
            cam->transform()->setPosition({0, 30, 0});
            cam->transform()->setEulerAngles({90, 0, 0});
            sm = GameObject::Create("SwipeManager")->AddComponent<SwipeManager>();
            level = GameObject::Create("Level")->AddComponent<ParkingJamLevel>();
            movesText = GameObject::Create("Moves")->AddComponent<Text>();
            GameObject* car = GameObject::Create("Car");
            car->tag = "Draggable";
            car->layer = LayerMask::Vehicles;
            car->AddComponent<BoxCollider>()->setSize({1.5f, 1.0f, 3.5f});
            body = car->AddComponent<Rigidbody>();
            // Kinematic and without gravity, the car stays where it is put, so a screen position
            // computed from it remains valid for the whole touch.
            body->setKinematic(true);
            body->setUseGravity(false);
            // Only its fields matter here: the component itself stays switched off.
            v = car->AddComponent<MovementScript>();
            v->setEnabled(false);
            v->rb = body;
        });
        SceneManager::LoadSceneNow("Board");
        runSeconds(0.3);  // the controller's start-up
        sm->swipingEnabled = true;
        sm->movesText = movesText;
        // Tests that never call setAxis get a car facing +Z, for which an upward drag means
        // forwards.
        setAxis(Axis::PosZ);
    }

    void setAxis(Axis a) {
        v->forwardAlongPositiveX = a == Axis::PosX;
        v->forwardAlongNegativeX = a == Axis::NegX;
        v->forwardAlongPositiveZ = a == Axis::PosZ;
        v->forwardAlongNegativeZ = a == Axis::NegZ;
        // Clearing the drive flags lets one car serve many cases: a leftover startMoving from the
        // previous case would satisfy the next check without any swipe having worked.
        v->startMoving = v->MoveForward = v->MoveBackward = false;
    }
    // Projects the car's pivot and drops the depth. Screen y grows upwards, so a positive y in a
    // drag is a drag up.
    glm::vec2 carOnScreen() const { return glm::vec2(Camera::main()->WorldToScreenPoint(v->transform()->position())); }
    void press(glm::vec2 at) {
        Input::pointerDown(0, at);
        frames(1);
    }
    void moveTo(glm::vec2 at) {
        Input::pointerMove(0, at);
        frames(1);
    }
    void lift(glm::vec2 at) {
        Input::pointerUp(0, at);
        frames(1);
    }
    // The start point is read once, so delta counts pixels from the press. The lift repeats the
    // end point, so letting go adds no further drag.
    void swipe(glm::vec2 delta) {
        const glm::vec2 p = carOnScreen();
        press(p);
        moveTo(p + delta);
        lift(p + delta);
    }

    SwipeManager* sm = nullptr;
    ParkingJamLevel* level = nullptr;
    MovementScript* v = nullptr;
    Rigidbody* body = nullptr;
    Text* movesText = nullptr;
};

// Both moves belong to one touch and are measured from the press point. The second event is just
// one pixel beyond the first, so a measure from event to event would see 14 and then 1 and never
// start the vehicle; measured from the press it reaches 15, which is already enough.
TEST_F(SwipeTest, FourteenPixelsMoveNothingAndFifteenMoveTheVehicle) {
    const glm::vec2 p = carOnScreen();
    press(p);
    moveTo(p + glm::vec2(0, 14));
    EXPECT_FALSE(v->startMoving);
    moveTo(p + glm::vec2(0, 15));
    EXPECT_TRUE(v->startMoving);
    EXPECT_TRUE(v->MoveForward);
    EXPECT_FALSE(v->MoveBackward);
    lift(p + glm::vec2(0, 15));
}

// A false forward means that the vehicle must drive backwards, not that it stays put.
struct DirectionCase {
    Axis axis;
    glm::vec2 delta;
    bool forward;
};

// A drag along the vehicle's own axis goes forwards when it points where the front points. Across
// the axis, right is forwards for both Z facings and up is forwards for both X facings. The
// diagonal row {20, -20} tells the two readings apart: taken as horizontal it would be right, so
// forwards for +Z, while taken as vertical it is down, so backwards.
TEST_F(SwipeTest, DirectionFollowsTheDominantDragAndTheVehicleAxis) {
    const DirectionCase cases[] = {
        {Axis::PosZ, {20, -20}, false},  // exactly diagonal counts as vertical: down
        {Axis::PosZ, {0, 40}, true},    {Axis::PosZ, {40, 0}, true},   {Axis::PosZ, {-40, 0}, false},
        {Axis::NegZ, {40, 0}, true},    {Axis::NegZ, {0, -40}, true},  {Axis::NegZ, {0, 40}, false},
        {Axis::NegZ, {-40, 0}, false},  {Axis::PosX, {40, 0}, true},   {Axis::PosX, {-40, 0}, false},
        {Axis::PosX, {0, 40}, true},    {Axis::PosX, {0, -40}, false}, {Axis::NegX, {-40, 0}, true},
        {Axis::NegX, {40, 0}, false},   {Axis::NegX, {0, 40}, true},   {Axis::NegX, {0, -40}, false},
    };
    for (const auto& c : cases) {
        setAxis(c.axis);
        swipe(c.delta);
        SCOPED_TRACE(testing::Message() << "axis " << static_cast<int>(c.axis) << " delta " << c.delta.x << "," << c.delta.y);
        EXPECT_TRUE(v->startMoving);
        EXPECT_EQ(v->MoveForward, c.forward);
        EXPECT_EQ(v->MoveBackward, !c.forward);
    }
}

TEST_F(SwipeTest, AVehicleWithoutAxisDoesNotMove) {
    // The set-up turned on just the +Z flag, so clearing it leaves no facing at all, and even 40
    // pixels of drag find no direction to drive in.
    v->forwardAlongPositiveZ = false;
    swipe({0, 40});
    EXPECT_FALSE(v->startMoving);
}

TEST_F(SwipeTest, ASecondSwipeWithoutLiftingDoesNothing) {
    const glm::vec2 p = carOnScreen();
    press(p);
    moveTo(p + glm::vec2(0, 30));
    ASSERT_TRUE(v->startMoving);
    // It stopped against something; the finger is still down and keeps dragging.
    v->startMoving = v->MoveForward = false;
    // Both drags end far beyond 15 pixels from the press, 60 down and 90 up, so distance cannot be
    // what keeps the vehicle still.
    moveTo(p + glm::vec2(0, -60));
    moveTo(p + glm::vec2(0, 90));
    EXPECT_FALSE(v->startMoving);
    EXPECT_FALSE(v->MoveBackward);
    lift(p);
}

TEST_F(SwipeTest, OnABossLevelAMoveIsSpentOnAWaitingVehicle) {
    level->isBossLevel = true;
    level->totalMoves = 3;
    // A waiting vehicle is not started by the swipe, yet the move is still paid for: the count
    // drops from 3 to 2 and the label follows.
    v->isWaiting = true;
    swipe({0, 40});
    EXPECT_EQ(level->totalMoves, 2);
    EXPECT_EQ(movesText->text, "2");
    EXPECT_FALSE(v->startMoving);
}

TEST_F(SwipeTest, WithNoMovesLeftATouchSelectsNothing) {
    level->isBossLevel = true;
    level->totalMoves = 0;
    const glm::vec2 p = carOnScreen();
    press(p);
    // Checked before the drag: with no moves left, the vehicle is already refused at the press.
    EXPECT_FALSE(sm->ms);
    moveTo(p + glm::vec2(0, 40));
    EXPECT_FALSE(v->startMoving);
    EXPECT_EQ(level->totalMoves, 0);
    lift(p);
}

TEST_F(SwipeTest, TouchingASlidingVehicleStopsItAndRecordsItsPose) {
    v->transform()->setLocalPosition({1.0f, 0.0f, 2.3f});
    v->transform()->setLocalEulerAngles({0, 90, 0});
    body->setKinematic(false);
    v->startMoving = v->MoveForward = true;
    // The screen point is computed after the car was moved and turned, so the press lands on its
    // new place. No drag follows; the press alone must stop the vehicle.
    press(carOnScreen());
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(v->startMoving);
    EXPECT_FALSE(v->MoveForward);
    EXPECT_EQ(sm->ms.get(), v);
    EXPECT_EQ(v->reSpawnPos, glm::vec3(1.0f, 0.0f, 2.3f));
    // The dot product of two unit quaternions is 1 when they are equal; the tolerance absorbs
    // rounding in the angle conversion.
    EXPECT_NEAR(glm::dot(v->reSpawnRotation, eulerToQuat({0, 90, 0})), 1.0f, 1e-5f);
}

TEST_F(SwipeTest, TouchesAreIgnoredWhileSwipesAreOff) {
    sm->swipingEnabled = false;
    swipe({0, 40});
    EXPECT_FALSE(v->startMoving);
    EXPECT_FALSE(sm->isDraging);
}

}  // namespace
}  // namespace cs
