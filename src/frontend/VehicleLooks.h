// The looks of the game's vehicles, shared by the board and the store's previews: bodies in six
// colour packs and the tyre trails, built from rounded boxes, cylinders and particles.
#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/Color.h"
#include "engine/Scene.h"
#include "parkingjam/data/Templates.h"

namespace cs {

class Mesh;
class MeshRenderer;

// Vehicle footprint on the board (cells of 2 units, a quarter unit of margin all round).
inline constexpr float kVehicleWidth = 1.5f;
inline float vehicleLength(int cells) {
    return 2.0f * static_cast<float>(cells) - 0.5f;
}
inline constexpr int kVehiclePacks = 6;
// The body sits this high above the ground, on wheels of this radius.
inline constexpr float kBodyBottom = 0.28f;
inline constexpr float kWheelRadius = 0.32f;

enum class Look { Car, Taxi, Limousine, Van, DeliveryVan, SchoolBus, CityBus, Ambulance, PoliceCar, PoliceVan };

struct Scheme {
    Color body, roof, stripe;
};

struct Shape {
    float cabinLength, cabinHeight, cabinOffset;  // fractions of the body length, metres, fraction
    float bodyHeight;
};

Look lookOf(const VehicleTemplate& t);
Shape shapeOf(Look look);
Scheme schemeFor(Look look, int pack, int templateIndex);

// One body variant (inactive): shell, cabin, glass, wheels and lights; sirens and their sound if asked.
GameObject* buildBody(const std::string& name, Transform* parent, Look look, const Scheme& s, int cells,
                      bool siren);
// Trail pack `pack` (inactive): what the tyres leave behind, emitted at the tail of a body of length L.
GameObject* buildTrail(int pack, Transform* parent, float L);

// One pack's look without the board machinery, for store previews: body variant `pack` of the
// template (shown, wheels on y = 0), and trail pack `pack` emitting behind a vehicle of `cells`.
GameObject* buildVehicleLook(Transform* parent, const VehicleTemplate& t, int pack);
GameObject* buildTrailLook(Transform* parent, int pack, int cells);

// Small builders every procedural model uses: a child with a local pose, and one with a mesh.
namespace looks {
GameObject* part(const std::string& name, Transform* parent, glm::vec3 pos = glm::vec3(0.0f),
                 glm::vec3 euler = glm::vec3(0.0f));
MeshRenderer* addMesh(GameObject* go, std::shared_ptr<Mesh> mesh, Color color, Color emissive = Color::clear());
GameObject* meshPart(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, Color color,
                     glm::vec3 pos, glm::vec3 euler = glm::vec3(0.0f), Color emissive = Color::clear());
}  // namespace looks

}  // namespace cs
