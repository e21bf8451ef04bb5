// Occupancy sensor of a vehicle's exit point: tells a vehicle reaching its exit zone whether
// another vehicle still sits on the spot it is about to turn onto.
#pragma once
#include "engine/Object.h"

namespace cs {

class StayScript : public Component {
  public:
    bool stayFlag = false;

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
};

}  // namespace cs
