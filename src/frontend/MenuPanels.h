// The menu's pop-up panels (settings, challenges, store, exit, level select, reset) and its
// loading screen. Each builder creates its panel hidden and hands its widgets to the controller.
#pragma once
#include <string>

#include "engine/UI.h"

namespace cs {

class GSF_MainMenu;

struct Modal {
    GameObject* root = nullptr;  // full-screen dim that also swallows touches
    Transform* card = nullptr;   // the white panel
};

// A dimmed full-screen layer with a centred card, a title and a round close button.
Modal buildModal(Transform* canvas, const std::string& name, glm::vec2 cardSize, const std::string& title);

GameObject* buildSettingsPanel(Transform* canvas, GSF_MainMenu* menu);
GameObject* buildChallangePanel(Transform* canvas, GSF_MainMenu* menu);
GameObject* buildStorePanel(Transform* canvas, GSF_MainMenu* menu);
GameObject* buildExitDialog(Transform* canvas, GSF_MainMenu* menu);
GameObject* buildLevelSelectPanel(Transform* canvas, GSF_MainMenu* menu, int entries);
GameObject* buildLoadingScreen(Transform* canvas, GSF_MainMenu* menu);

// A coin and a banknote drawn from shapes, for counters and prices.
void buildCoinIcon(Transform* parent, glm::vec2 at, float size);
void buildCashIcon(Transform* parent, glm::vec2 at, float size);

}  // namespace cs
