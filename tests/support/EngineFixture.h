// Test fixture for frame-by-frame tests: a fresh engine, an empty data folder, and helpers to
// advance frames, run seconds and inject touches.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace cs::test {

inline std::string makeTempDir(const std::string& tag) {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = tag + "-" + (info ? std::string(info->test_suite_name()) + "." + info->name() : "x");
    for (char& c : name)
        if (c == '/') c = '_';
    fs::path dir = fs::temp_directory_path() / "curbside-tests" / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// A data folder whose player agreed to the terms on an earlier start: the consent notice passes
// by itself, as on every start after the first. A folder that has preferences is left alone.
inline void agreedEarlier(const std::string& dataDir) {
    namespace fs = std::filesystem;
    fs::create_directories(dataDir);
    const fs::path prefs = fs::path(dataDir) / "prefs.json";
    if (!fs::exists(prefs)) std::ofstream(prefs) << R"({"ints": {"IsFirsttime": 1}, "floats": {}, "strings": {}})";
}

class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        Engine::reset();
        SceneManager::clearRegistry();
        dataDir = makeTempDir("data");
        Platform::setDataPath(dataDir);
        Platform::resetForTests();
        PlayerPrefs::Reload();
        GameManager::resetForTests();
        SaveData::Instance.reset();
        Screen::width = 540;
        Screen::height = 960;
        Screen::clearSafeArea();
    }

    void TearDown() override {
        Engine::reset();
        SceneManager::clearRegistry();
        PlayerPrefs::Reload();
        std::filesystem::remove_all(dataDir);
    }

    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) Engine::frame(dt);
    }
    // Frames until `seconds` of unscaled time have passed.
    void runSeconds(double seconds, float dt = kDt) {
        int n = static_cast<int>(seconds / dt + 0.5);
        frames(n, dt);
    }
    // Runs frames until pred holds (at most maxFrames); returns frames taken or -1.
    template <class Pred>
    int framesUntil(Pred pred, int maxFrames = 100000, float dt = kDt) {
        for (int i = 1; i <= maxFrames; ++i) {
            Engine::frame(dt);
            if (pred()) return i;
        }
        return -1;
    }
    void tap(glm::vec2 px) {
        Input::pointerDown(0, px);
        Engine::frame(kDt);
        Input::pointerUp(0, px);
        Engine::frame(kDt);
    }

    std::string dataDir;
};

}  // namespace cs::test
