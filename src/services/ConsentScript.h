// The very first scene's component: a short first-run step with the privacy and terms links. On
// the first start it waits for PLAY, so the notice can be read and its links reached; later
// starts move on to the splash 0.5 s after the scene starts.
#pragma once
#include <string>

#include "engine/Object.h"

namespace cs {

class ConsentScript : public Component {
public:
    std::string PrivacyPolicyLink;
    std::string TermConditionsLink;
    std::string SplashScreen = "SplashScreen";
    Ref<GameObject> dialog;
    // Shown on the first start, 0.5 s in; pressing it agrees (Yes). Without one the first start
    // agrees by itself as later starts pass.
    Ref<GameObject> playButton;

    void Start() override;

    void openPrivacyPolicy();
    void openTermPolicy();
    void Yes();
    void No();
    // Quality from device memory: 0 up to 4095 MB, 2 above 6143 MB, else 1. Nothing is stored.
    void SetQualitySettingByDefault();
    static int defaultQualityLevel(int memoryMB);
};

}  // namespace cs
