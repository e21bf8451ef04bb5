// The screen stays on only while a board that asks for it is running and the running settings
// want it; leaving the board lets the desktop's screen saver work again.
#include <gtest/gtest.h>

#include "engine/KeepScreenAwake.h"
#include "engine/Platform.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

class KeepScreenAwakeTest : public test::EngineFixture {};

TEST_F(KeepScreenAwakeTest, OnlyWhileAHolderIsActiveAndTheSettingsAsk) {
    Platform::neverSleep = true;
    EXPECT_FALSE(KeepScreenAwake::wanted());
    GameObject* board = GameObject::Create("Board");
    board->AddComponent<KeepScreenAwake>();
    EXPECT_TRUE(KeepScreenAwake::wanted());
    board->SetActive(false);
    EXPECT_FALSE(KeepScreenAwake::wanted());
    board->SetActive(true);
    Platform::neverSleep = false;
    EXPECT_FALSE(KeepScreenAwake::wanted());
    Platform::neverSleep = true;
    board->Destroy();
    frames(1);
    EXPECT_FALSE(KeepScreenAwake::wanted());
}

}  // namespace
}  // namespace cs
