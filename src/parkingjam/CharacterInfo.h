// The root of a pedestrian: names the pedestrian's template for board capture and, on its first
// frame, records the route its walker (on child 0) was given, so a capture can store it.
#pragma once
#include <cstdint>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "parkingjam/data/LevelData.h"

namespace cs {

class Waypoints;
class Waypoints1;

class CharacterInfo : public Component {
  public:
    std::int32_t prefabIndex = 0;
    WaypointInfo _waypointInfo;
    Ref<Waypoints> wp;
    Ref<Waypoints1> wp1;

    void Start() override;
};

}  // namespace cs
