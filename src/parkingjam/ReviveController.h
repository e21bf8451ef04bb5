// The revive panel's own controller: on the crash face it asks for the revive video, undoes the
// crash when the video was watched (the crashed vehicle put back or counted out, what it hit put
// back, play resumed), and ends the board when the player declines or has no network. It also
// offers the panel's toast and banner operations.
#pragma once
#include <string>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace cs {

class ParkingJamLevel;
class SwipeManager;
class Text;

class ReviveController : public Component {
  public:
    static inline Ref<ReviveController> instance;

    Ref<SwipeManager> _swipeManager;
    Ref<GameObject> reviveBtn;
    Ref<Text> toastMsg;
    Ref<GameObject> closeBtn;
    Ref<ParkingJamLevel> _parkingJamLevel;

    void Awake() override;
    void OnEnable() override;

    void ShowReward();
    void FailRewarded();
    void ReviveReward();
    void RewardMethodOnCompletion();
    void FailMethod();
    void ShowToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration);
    void ShowBanner();
    void HideBanner();

  private:
    void noNetwork();
    void setInteractable(const Ref<GameObject>& o, bool on);
    bool failing_ = false;
};

}  // namespace cs
