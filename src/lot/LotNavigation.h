// Path-finding for the lot: the walkable ground of a level is built into a Recast/Detour navmesh
// when the level is set up, and every car drives as a DetourCrowd agent, so cars plan around
// obstacles and steer around each other. NavAgent offers a car exactly what it needs: an enabled
// switch (the component's own), may-move, a destination, the reached-end query and its velocity.
#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "lot/LotContent.h"
#include "lot/LotTraffic.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;

namespace cs {

struct NavBuildSettings {
    float cellSize = 0.15f;
    float cellHeight = 0.1f;
    float agentRadius = 0.85f;
    float agentHeight = 1.5f;
    float agentClimb = 0.3f;
};

// A part of the ground only agents of its zone may drive on (a bay: only the car sent there).
struct NavZone {
    LotRect rect;
    int zone = 1;  // 1..kMaxZones
};
inline constexpr int kMaxZones = 15;

// The navmesh and its query object; no engine, so tools, tests and benches use it alone.
class LotNavMesh {
  public:
    LotNavMesh();
    ~LotNavMesh();
    LotNavMesh(const LotNavMesh&) = delete;
    LotNavMesh& operator=(const LotNavMesh&) = delete;

    // Ground rectangles at y = 0; obstacles are cut out and the rest eroded by the agent radius.
    bool build(const std::vector<LotRect>& walkable, const std::vector<LotObstacle>& obstacles,
               const std::vector<NavZone>& zones = {}, const NavBuildSettings& settings = {});
    bool ready() const { return query_ != nullptr; }
    double buildMs() const { return buildMs_; }
    int polygonCount() const { return polys_; }
    dtNavMesh* mesh() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }
    const NavBuildSettings& settings() const { return settings_; }

    // The nearest point on the mesh within a few units; false when there is none.
    bool nearest(const glm::vec3& p, glm::vec3* onMesh, unsigned int* polyRef = nullptr) const;
    // The straight path from a to b (corners), empty when there is no path.
    std::vector<glm::vec3> findPath(const glm::vec3& a, const glm::vec3& b) const;

  private:
    void release();
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    NavBuildSettings settings_;
    double buildMs_ = 0.0;
    int polys_ = 0;
};

class NavAgent;

// One per lot scene: the current level's navmesh and the crowd of car agents, stepped in scaled
// time (so the ad pause holds every car), each agent's pose written to its car afterwards. It is
// also the lot's traffic rule: every car body is an oriented box, and a move that would take a body
// into another (or into a lane another car has claimed) is held, whether the crowd or a script makes it.
class LotNavigation : public Component {
  public:
    static inline Ref<LotNavigation> instance;
    static constexpr int kMaxAgents = 64;

    LotNavigation();
    ~LotNavigation() override;
    void Awake() override;
    void Update() override;

    bool build(const std::vector<LotRect>& walkable, const std::vector<LotObstacle>& obstacles,
               const std::vector<NavZone>& zones = {});
    const LotNavMesh& navMesh() const { return *navMesh_; }
    dtCrowd* crowd() const { return crowd_; }
    int activeAgents() const;
    // Steps the crowd by dt now (benches; Update does it every frame).
    void step(float dt);
    void LateUpdate() override;

    // Room kept between two bodies (each box grows by half of it).
    static constexpr float kGap = 0.1f;
    // True when self's body may take this pose: against every other body on the lot and every lane
    // claim not its own, the pose reaches in no further than the current one does.
    // *blocker, when given, is set to the body in the way (null for a claim or no one).
    bool poseFree(const NavAgent* self, const glm::vec3& pos, float yaw, NavAgent** blocker = nullptr) const;
    // Puts the car at the pose when poseFree (a crowd agent's position follows); false: held.
    bool moveBody(NavAgent* self, const glm::vec3& pos, float yaw);
    // A lane claim: no other car may drive into the region while it is held. Taken only when no
    // other body and no other claim is in the region.
    bool claimLane(const NavAgent* owner, const GroundBox& region);
    void releaseLane(const NavAgent* owner);
    bool holdsLane(const NavAgent* owner) const;
    // Every body on the lot (cars out of play wait below it and do not count).
    const std::vector<NavAgent*>& bodies() const;
    // Overlaps of the car bodies over the whole process (all lot scenes).
    static OverlapProbe& probe();

  private:
    friend class NavAgent;
    void holdAgent(NavAgent* a);
    std::unique_ptr<LotNavMesh> navMesh_;
    dtCrowd* crowd_ = nullptr;
    std::vector<NavAgent*> agents_;  // slot index -> agent, null when free
    struct Claim {
        const NavAgent* owner;
        GroundBox region;
    };
    std::vector<Claim> claims_;
    // bodies() for the current frame; a car coming onto the lot renews it.
    mutable std::vector<NavAgent*> bodies_;
    mutable std::vector<GroundBox> boxes_;  // bodies_' boxes with half the gap, kept as they move
    mutable long bodiesFrame_ = -1;
};

// A car's path agent. Disabled: not in the crowd, neither planning nor moving the car. Enabled:
// added to the crowd where the car stands and heading for its destination while it may move.
class NavAgent : public Component {
  public:
    float speed = 7.0f;
    float acceleration = 18.0f;
    // The crowd sees a car as a circle; this one reaches most of the way to its nose, so cars keep
    // their distance in the lanes and can still pass each other. The traffic rule above does the rest.
    float radius = 1.3f;
    float turnDegreesPerSecond = 420.0f;
    float arriveDistance = 0.35f;
    // 0: the whole mesh; 1..kMaxZones: the lanes plus that zone only, so a car never noses into
    // another car's bay (a bay is one car wide: two cars meeting there could never pass).
    int zone = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static std::vector<Ref<NavAgent>>& all();

    bool isStopped() const { return !mayMove_; }
    void setMayMove(bool mayMove);
    // A scene point; kept while disabled and taken up when the agent is enabled.
    void SetDestination(const glm::vec3& p);
    // The same, by way of a point first: a car lines up in the lane in front of its bay and then
    // drives straight in, instead of cutting the corner past the cars parked beside it.
    void SetDestination(const glm::vec3& p, const glm::vec3& via);
    void setZone(int z);
    // A fresh path to the current target from where the car stands.
    void replan();
    glm::vec3 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    // The target is valid and the agent stands within arriveDistance of it (ground plane).
    bool reachedEnd() const;
    // Remaining ground distance to the target; infinite without one.
    float remainingDistance() const;
    glm::vec3 velocity() const;
    bool inCrowd() const { return index_ >= 0; }
    // The car is on the lot (out of play it waits below the ground).
    bool onLot() const;
    float yaw() const;

  private:
    friend class LotNavigation;
    void join();
    void leave();
    void requestTarget();
    void applyPose(float dt);
    int index_ = -1;
    mutable int bodyIndex_ = -1;  // in LotNavigation's bodies of the frame
    bool mayMove_ = false;
    bool hasDestination_ = false;
    bool hasVia_ = false;
    bool docking_ = false;  // on the last, straight leg into a bay
    // Giving way: how long the car has stood while it wants to drive, and the back-off left.
    float heldFor_ = 0.0f;
    float yieldLeft_ = 0.0f;
    void setDocking(bool on);
    glm::vec3 via_{0.0f};
    glm::vec3 destination_{0.0f};
    glm::vec3 target_{0.0f};
    bool targetValid_ = false;
};

}  // namespace cs
