// The splash: puts the process into its running settings, loads the player's progress once per
// process, fills a bar for WaitTime seconds and then loads the main menu in the background.
#pragma once
#include "core/GameManager.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace cs {

class GSF_SplashScreen : public Component {
public:
    Scenes NextScene = Scenes::MainMenu;
    float WaitTime = 2.5f;
    Ref<Image> fillBar;

    void Start() override;

private:
    Sequence splash();
};

}  // namespace cs
