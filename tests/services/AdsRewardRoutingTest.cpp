// A watched video comes back through the facade's reward callback: only "success" pays, only the
// handler of its index runs, and never once its controller is gone.
#include <gtest/gtest.h>

#include "engine/Object.h"
#include "parkingjam/ParkingJamMode.h"
#include "services/GSF_AdsManager.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Registers handlers by reward index, calls EarnExtraCoins by hand in place of a finished video,
// and counts which handlers ran. The handlers live in static state of GSF_AdsManager rather than
// in the engine, so they are cleared both before and after a test. Most of them capture counters
// by reference from the test body, which is why none may stay registered once that body has
// returned.
class AdsRewardRouting : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        GSF_AdsManager::ClearRewardHandlers();
    }
    void TearDown() override {
        GSF_AdsManager::ClearRewardHandlers();
        EngineFixture::TearDown();
    }
};

TEST_F(AdsRewardRouting, OnlySuccessOfAKnownIndexCallsItsOwnHandler) {
    GameObject* owner = GameObject::Create("Controller");
    std::array<int, 8> calls{};
    for (int i = 0; i < 8; ++i) GSF_AdsManager::SetRewardHandler(i, owner, [&calls, i] { ++calls[i]; });

    struct Case {
        const char* status;
        int index;
        int expectIndex;  // -1: nothing runs
    };
    // "succeeded" shows that the status must match whole, not by its beginning. With handlers at 0
    // to 7, index 8 is one past the end and -1 one before the start.
    const Case cases[] = {{"success", 6, 6},  {"fail", 6, -1},     {"succeeded", 1, -1},
                          {"success", 8, -1}, {"success", -1, -1}, {"success", 0, 0}};
    for (const Case& c : cases) {
        // Assigning in place keeps the same array, which the handlers registered once above still
        // refer to.
        calls = {};
        GSF_AdsManager::EarnExtraCoins(c.status, "gained", c.index);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(calls[i], i == c.expectIndex ? 1 : 0) << c.status << " " << c.index << " handler " << i;
    }
}

TEST_F(AdsRewardRouting, HandlerOfADestroyedControllerNeverRuns) {
    GameObject* owner = GameObject::Create("Controller");
    int calls = 0;
    GSF_AdsManager::SetRewardHandler(kRewardRevive, owner, [&calls] { ++calls; });
    owner->Destroy();
    frames(1);
    GSF_AdsManager::EarnExtraCoins("success", "gained", kRewardRevive);
    EXPECT_EQ(calls, 0);
}

TEST_F(AdsRewardRouting, LaterRegistrationReplacesTheEarlierOne) {
    GameObject* a = GameObject::Create("OldScene");
    GameObject* b = GameObject::Create("NewScene");
    int first = 0, second = 0;
    GSF_AdsManager::SetRewardHandler(kRewardSkipLevel, a, [&first] { ++first; });
    GSF_AdsManager::SetRewardHandler(kRewardSkipLevel, b, [&second] { ++second; });
    GSF_AdsManager::EarnExtraCoins("success", "gained", kRewardSkipLevel);
    // Both owners are still alive here, so only the replacement can explain why the first handler
    // stays silent.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace cs
