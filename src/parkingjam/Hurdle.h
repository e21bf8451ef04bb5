// Board hurdles: the facing of a barrier (which way its bump animation swings when a vehicle hits
// it) and the template number every hurdle carries for board capture.
#pragma once
#include <cstdint>

#include "engine/Object.h"

namespace cs {

class Hurdle : public Component {
  public:
    bool forwardAlongPositiveX = false;
    bool forwardAlongNegativeX = false;
    bool forwardAlongPositiveZ = false;
    bool forwardAlongNegativeZ = false;

    void OnEnable() override;
};

class HurdleInfo : public Component {
  public:
    std::int32_t prefabIndex = 0;
};

}  // namespace cs
