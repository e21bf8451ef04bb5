// The very first scene's component: a short first-run step with the privacy and terms links. It
// always moves on to the splash 0.5 s after the scene starts.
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
