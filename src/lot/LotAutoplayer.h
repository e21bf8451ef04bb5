// Plays the lot like a careful player, through the real tap colliders: it taps the stand of the
// waiting car with the least patience left, then a free slot that takes it (keeping numbered and
// section slots for their own cars), and buys the next stand, slot or level as soon as cash
// allows. A full-screen ad it closes through its button once the countdown lets it. At the end of the run it
// writes the report the economy is tuned from.
#pragma once
#include <string>
#include <vector>

#include "engine/Object.h"

namespace cs {

class StartPoint;
class DestinationHandler;

class LotAutoplayer : public Component {
  public:
    // Game seconds between two taps: the player's speed.
    float tapSeconds = 0.6f;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static std::string reportJson();

  private:
    bool tapObject(GameObject* target, glm::vec3 world);
    Sequence closeAd();
    bool closingAd_ = false;
    bool tryPurchase();
    bool trySendCar();
    double nextTap_ = 0.0;
    bool releasePending_ = false;
    Ref<DestinationHandler> pendingSlot_;
    Ref<StartPoint> pendingStand_;
    double lastWall_ = -1.0;
};

}  // namespace cs
