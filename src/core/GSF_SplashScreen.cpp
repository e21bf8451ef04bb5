/*
 * One coroutine carries the start-up in order, so the player's record is in place before the next
 * scene is requested.
 */
#include "core/GSF_SplashScreen.h"

#include "engine/Audio.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace cs {

void GSF_SplashScreen::Start() { StartCoroutine(splash()); }

Sequence GSF_SplashScreen::splash() {
    co_await Wait(0.1);

    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    Platform::neverSleep = true;
    Platform::targetFrameRate = 60;

    if (!GameManager::Instance().Initialized) InitializeSession();

    if (Image* bar = fillBar.get()) {
        bar->fillAmount = 0.0f;
        Ref<Image> ref = fillBar;
        // Each step tests the captured reference first, so a step without an image writes nothing.
        Tweens::Float(bar, 0.0f, 1.0f, WaitTime, [ref](float v) {
            if (ref) ref->fillAmount = v;
        })->SetEase(Ease::Linear)->SetUpdate(true);
    }
    // The two halves add up to the bar's duration, by default 1.25 + 1.25 = 2.5 seconds.
    co_await Wait(WaitTime * 0.5);
    co_await Wait(WaitTime * 0.5);
    SceneManager::LoadSceneAsync(sceneName(NextScene));
}

}  // namespace cs
