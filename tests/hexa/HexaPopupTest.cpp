// The parking-jam board's hexa popup, shown when level 50 opens the mode: where the menu offers
// hexa parking its PLAY NOW opens the mode, elsewhere it only says where to find it.
#include <gtest/gtest.h>

#include "engine/Prefs.h"
#include "engine/UI.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/SwipeManager.h"
#include "scenes/GameModes.h"
#include "scenes/ParkingJamScene.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

class HexaPopup : public test::EngineFixture {
  protected:
    SwipeManager* build() {
        SceneManager::Register("Board", [](Scene&) {});
        SceneManager::Register("HPGamePlay", [](Scene&) {});
        registerModes(false);
        SceneManager::LoadSceneNow("Board");
        auto* sm = GameObject::Create("SwipeManager")->AddComponent<SwipeManager>();
        auto* level = GameObject::Create("Level")->AddComponent<ParkingJamLevel>();
        buildParkingJamUI(*sm, *level);
        return sm;
    }
    static Button* playButton(SwipeManager* sm) {
        Transform* b = sm->newModePopup_hexa->transform()->Find("Card")->Find("PlayButton");
        return b ? b->gameObject()->GetComponent<Button>() : nullptr;
    }
};

TEST_F(HexaPopup, PlayNowOpensHexaWhereTheMenuOffersIt) {
    PlayerPrefs::SetInt("ShowHexaMode", 1);
    SwipeManager* sm = build();
    Button* play = playButton(sm);
    ASSERT_TRUE(play);
    sm->newModePopup_hexa->SetActive(true);
    play->Click();
    frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "HPGamePlay");
}

TEST_F(HexaPopup, TwoModeMenuGetsNoPlayButton) {
    PlayerPrefs::SetInt("ShowHexaMode", 0);
    EXPECT_EQ(playButton(build()), nullptr);
}

}  // namespace
}  // namespace cs
