/*
 * Runs the first-run step and then loads the splash scene. Start hides the play button and, half a
 * second later, picks the path from the stored "IsFirsttime" flag.
 */
#include "services/ConsentScript.h"

#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Quality.h"
#include "engine/Scene.h"

namespace cs {

void ConsentScript::Start() {
    if (playButton) playButton->SetActive(false);
    Invoke(
        [this] {
            // A nonzero flag means Yes() ran on an earlier start. No() also moves on but stores
            // nothing, so with the flag still 0 the next start asks again.
            if (PlayerPrefs::GetInt("IsFirsttime", 0) != 0)
                No();
            else if (playButton)
                playButton->SetActive(true);
            else
                Yes();
        },
        0.5);
}

void ConsentScript::openPrivacyPolicy() { Platform::openURL(PrivacyPolicyLink); }
void ConsentScript::openTermPolicy() { Platform::openURL(TermConditionsLink); }

void ConsentScript::Yes() {
    PlayerPrefs::SetInt("IsFirsttime", 1);
    PlayerPrefs::Save();
    if (dialog) dialog->SetActive(false);
    SceneManager::LoadScene(SplashScreen);
}

void ConsentScript::No() {
    if (dialog) dialog->SetActive(false);
    SceneManager::LoadScene(SplashScreen);
}

int ConsentScript::defaultQualityLevel(int mb) {
    if (mb <= 4095) return 0;
    if (mb > 6143) return 2;
    return 1;
}

void ConsentScript::SetQualitySettingByDefault() {
    QualitySettings::SetQualityLevel(defaultQualityLevel(Platform::deviceMemoryMB()));
}

}  // namespace cs
