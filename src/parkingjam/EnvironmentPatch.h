// Environment patches: the themed surroundings of a board built from a patch description (lot,
// road ring with lane marks, kerbs, trees, buildings, ten colour variants), the board walls, the
// exit road's waypoints, the exit-zone and boundary triggers and the exit gates. Also the level
// camera's framing.
#pragma once
#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "parkingjam/data/Templates.h"

namespace cs {

// Child layout of a placed patch: 0..9 the variants (each with the boss decoration as child 0 and
// the car-out decoration as child 1), then the shared pieces by name.
inline constexpr const char* kExitGateName = "EXIT GATE";
inline constexpr const char* kAllSidesGatesName = "ALL SIDES GATES";

Template makePatchTemplate(const PatchTemplate& patch);

// Trigger bands beyond each board edge, in world units from the edge.
struct ExitBands {
    static constexpr float zoneStart = 0.25f, zoneEnd = 1.25f;          // "parkingTag"
    static constexpr float boundaryStart = 1.75f, boundaryEnd = 2.5f;   // "boundaries"
};

// Keeps the board and its road ring in view on any portrait screen: widens the field of view when
// the screen is narrower than the patch was framed for. StartLerping eases the camera back to its
// framed pose (after a power-up moved it).
class CameraSetting : public Component {
public:
    float halfWidthToShow = 9.0f;  // world units either side of the board centre
    glm::vec3 framedPosition{0.0f};
    glm::quat framedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float framedFieldOfView = 16.0f;

    // The crusher's zoom: field of view eased from StartVal to EndVal over about a second. The
    // values are for a screen the patch was framed for; a narrower one scales them alike.
    float timer = 0.5f;
    float StartVal = 16.0f;
    float EndVal = 22.0f;
    bool lerpingEnabled = false;

    void Frame(const glm::vec3& position, const glm::quat& rotation, float fieldOfView);
    void StartLerping();
    void StartLerping(float start, float end, bool flag);
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

private:
    void fitWidth();
    float fitScale() const;
    int lastW_ = 0, lastH_ = 0;
};

}  // namespace cs
