// A one-off reward dialog: watch a video, get `coinsToGive` added to the player's cash. When it
// has paid it can tell another object by operation name (MessageTarget), for example a button
// that should go away once used.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/UI.h"

namespace cs {

// Operations an object answers to by name; an unknown name is ignored.
class MessageTarget : public Component {
  public:
    std::map<std::string, std::function<void()>> operations;
    bool perform(const std::string& name) {
        auto it = operations.find(name);
        if (it == operations.end() || !it->second) return false;
        auto fn = it->second;
        fn();
        return true;
    }
};

class CoinsRewardOfferwall : public Component {
  public:
    Ref<GameObject> OfferWallDialog;
    Ref<Button> watchAdButton;
    Ref<GameObject> rewardedPanel;
    Ref<Text> rewardText;
    bool isTwoXreward = false;
    int coinsToGive = 1000;
    Ref<GameObject> objectToSendMessage;
    std::string messageMethodName;
    Ref<Text> cashText;
    // Scene settings kept for the scene's sake; nothing reads them.
    int SequenceID = 0;
    bool showOneTime = true;

    void Awake() override;
    void HandleDialogue(bool isTrue);
    void RewardedVideoCompleted();
    // Bound to the watch button: asks the ads facade for the video.
    void WatchVideo();

  private:
    void setButtonLive(bool on);
};

}  // namespace cs
