// A button that pays with a rewarded video. While its video is asked for or playing it shows a
// spinner in place of its caption and takes no touches; the ad facade's answer for its reward index
// gives it back: at once when no video was ready or the clip was closed early, after the reward when
// it paid. A request that never gets an answer gives it back after a few seconds, so a panel that
// waits for a video never becomes a dead end.
#pragma once
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"

namespace cs {

class Button;
class Image;

class RewardedButton : public Component {
  public:
    int rewardIndex = 0;
    // Seconds of real time to wait for the clip to come up before giving the button back.
    double answerTimeout = 4.0;
    Ref<Button> button;
    Ref<GameObject> caption;  // hidden while waiting
    Ref<GameObject> spinner;
    std::vector<Ref<Image>> dots;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    bool waiting() const { return waiting_; }
    void BeginWaiting();
    void EndWaiting();
    // The facade's status for this button's index: "succeeded", "success" or "fail".
    void OnOutcome(const std::string& status);
    // Passes a status to every waiting button of the index.
    static void Outcome(int rewardIndex, const std::string& status);

    // Puts a spinner on an existing chunky button (its "Face" child) and returns the component.
    static RewardedButton* Attach(Button* b, int rewardIndex);

  private:
    bool waiting_ = false;
    bool shown_ = false;  // the clip came up ("succeeded")
    double since_ = 0.0;
    double spin_ = 0.0;
};

}  // namespace cs
