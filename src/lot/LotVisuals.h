// Procedural looks of the lot: cars by type, painted numbers and section signs, pumps, chargers,
// planters and price-tag posts. Only meshes and colours; behaviour is wired by the scene builder.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/Color.h"
#include "engine/Object.h"
#include "lot/LotTypes.h"

namespace cs::lotviz {

// A box at local position p with the given colour, optionally unlit (paint) or transparent.
GameObject* block(Transform* parent, const std::string& name, glm::vec3 p, glm::vec3 size, Color color,
                  bool unlit = false, float radius = 0.0f);
// The car's body, cabin, wheels and lights, coloured for its type; variant picks a simple car's paint.
void buildCarBody(Transform* car, Cartype type, int variant);
// The body colour players learn to match with slots.
Color typeColor(Cartype type, int variant = 0);
Color sectionColor(Destinationtype section);
// A number painted on the ground as seven-segment strokes, read from the camera side (-Z).
void paintNumber(Transform* parent, int number, glm::vec3 centre, float height, Color color);
// The sign of a section painted in a bay (a cross, a bolt, a chequer, ...).
void paintSection(Transform* parent, Destinationtype section, glm::vec3 centre);
// Scenery for an obstacle of the level record.
void obstacleProp(Transform* parent, const std::string& kind, glm::vec3 centre, glm::vec3 size);

}  // namespace cs::lotviz
