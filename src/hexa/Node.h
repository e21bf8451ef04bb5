// The hexa road graph in the scene: a Node per graph node (with the box collider that takes its
// taps), the LinkInfo record of one road end, and VehicleProp naming a vehicle. A tap sends the
// node's vehicle along the first road whose far node is empty; the controller then refreshes every
// node and tests for the solved board.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace cs {

class Node;
class HexaParkingManager;
class BoxCollider;

struct LinkInfo {
    Ref<Node> node;     // the neighbour at the other end; none when there is no such road
    int roadLayer = 0;  // drawing order of that road
};

class VehicleProp : public Component {
  public:
    std::string vehicleID;
};

// Child 0 of a vehicle: its flat body, drawn with the order of the road it is driving.
class SortingOrder : public Component {
  public:
    int order = 0;
};

class Node : public Component {
  public:
    std::string nodeID;
    std::vector<LinkInfo> linkedPaths;
    bool isEmpty = true;
    Ref<GameObject> vehicle;
    LinkInfo availableNode;
    float VehicleMoveSpeed = 10.0f;
    float VehicleMoveTime = 2.5f;
    glm::vec3 movePOS{0.0f};
    Ref<HexaParkingManager> _hexaParkingMgr;

    void Start() override;
    void StartFunction();
    void UpdateState();
    // A tap on the node's collider.
    void OnTap();
    void EnableTappingAfterDelay();

    BoxCollider* tapCollider() const;
    // Seconds a move along a road of this length takes.
    float moveDuration(float distance) const { return distance / VehicleMoveSpeed * VehicleMoveTime; }
    bool driving() const { return driving_; }

  private:
    void arrive(Ref<GameObject> car, Ref<Node> target);
    bool driving_ = false;
};

}  // namespace cs
