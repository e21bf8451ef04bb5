// Pedestrian walkers: a pedestrian walks its route of waypoint objects back and forth for ever and
// stands still while a swipeable vehicle is right in front of it. The two walker kinds differ only in
// the first waypoint, the body tested for arrival and the width of the look-ahead box.
#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"

namespace cs {

class Animator;

// The walking shared by Waypoints and Waypoints1. Not a walker kind of its own: the level tools
// tell the two kinds apart by their concrete types.
class PedestrianWalker : public Component {
  public:
    std::vector<Ref<GameObject>> waypoints;
    Ref<GameObject> player;
    int current = 0;
    float speed = 1.0f;
    float WPradius = 0.25f;
    Ref<GameObject> fwdRayPoint;  // its position and forward direction aim the probe ray
    float rayDistance = 0.1f;
    bool stopMove = false;
    bool isMovingReverse = false;
    glm::vec3 newScale{0.0f};
    Ref<Animator> anim;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

  protected:
    struct Variant {
        int firstTarget;
        bool arrivalOnPlayer;
        float boxWidthDivisor;  // the look-ahead box is the walker's x scale over this wide
    };
    explicit PedestrianWalker(Variant variant);

  private:
    bool vehicleAhead() const;
    glm::vec3 arrivalProbe() const;
    // Null for an index off the route or a waypoint object that is gone.
    GameObject* target() const;
    void advanceOnArrival();

    Variant variant_;
};

class Waypoints final : public PedestrianWalker {
  public:
    Waypoints();
};

// Needs at least two waypoints: it starts walking towards the second.
class Waypoints1 final : public PedestrianWalker {
  public:
    Waypoints1();
};

}  // namespace cs
