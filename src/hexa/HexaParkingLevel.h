// One hexa level root: its three containers (roads, nodes, vehicles) and the record it is built
// from. The scene holds every level as an inactive root; a root fills its containers the first
// time it is asked to, so only the level being played ever has objects.
#pragma once
#include "engine/Object.h"
#include "engine/Scene.h"
#include "hexa/data/HexaLevelData.h"

namespace cs {

class HexaParkingLevel : public Component {
  public:
    Ref<GameObject> PathContainer;
    Ref<GameObject> NodesContainer;
    Ref<GameObject> VehiclesContainer;
    hexa::LevelRecord record;
    // Built over each tutorial step's node (the scene hands in its pointer art).
    Template handPointerPrefab;

    // Builds roads, spots with their Node and collider, vehicles and, when the record has steps,
    // the tutorial. Later calls do nothing.
    void Build();
    bool built() const { return built_; }

  private:
    bool built_ = false;
};

}  // namespace cs
