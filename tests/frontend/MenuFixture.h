// A fresh process with the menu and the mode stand-ins registered, a seeded progress record and
// helpers to open the menu, find its widgets and tap them.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/GSF_SaveLoad.h"
#include "core/GameManager.h"
#include "core/SaveData.h"
#include "core/Settings.h"
#include "engine/Audio.h"
#include "engine/Quality.h"
#include "engine/UI.h"
#include "services/AdSafeArea.h"
#include "frontend/GSF_MainMenu.h"
#include "scenes/FrontendScenes.h"
#include "scenes/GameModes.h"
#include "scenes/SceneBuilders.h"
#include "services/GSF_AdsManager.h"
#include "services/LMAnalytics.h"
#include "support/EngineFixture.h"

namespace cs::test {

class MenuFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Settings::clear();
        SceneManager::Register("MainMenu", buildMainMenuScene);
        registerModes(false);
        registerFrontendScenes();
        QualitySettings::SetQualityLevel(2);
        AudioListener::volume = 1.0f;
        AudioListener::pause = false;
        AdSafeArea::Sim = SimDevice::None;
        LMAnalytics::clearRecorded();
        GSF_AdsManager::HideBanner();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Settings::clear();
        AdSafeArea::Sim = SimDevice::None;
    }

    // As after the splash: the session is initialised and the record holds what `edit` sets.
    void seed(const std::function<void(SaveData&)>& edit) {
        InitializeSession();
        edit(*SaveData::Instance);
        GSF_SaveLoad::SaveProgress();
    }

    // Opens the menu and runs past its set-up and its layout choice.
    GSF_MainMenu* openMenu() {
        SceneManager::LoadSceneNow("MainMenu");
        runSeconds(1.5);
        return GSF_MainMenu::instance.get();
    }

    GSF_MainMenu* menu() const { return GSF_MainMenu::instance.get(); }

    static GameObject* find(const std::string& name) { return GameObject::Find(name); }

    static glm::vec2 centreOf(const Component* c) {
        Rect r = c->GetComponent<RectTransform>()->screenRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    void tapOn(const Component* c) { tap(centreOf(c)); }

    static bool lockShown(Button* modeButton) {
        return modeButton->gameObject()->child(0)->gameObject()->activeSelf();
    }
    static int designEvents(const std::string& id) {
        int n = 0;
        for (const auto& e : LMAnalytics::recorded())
            if (e.kind == "design" && e.id == id) ++n;
        return n;
    }
};

}  // namespace cs::test
