// Procedural art of the hexa board: asphalt roads with centre markings, round parking spots in the
// colour of the vehicle that belongs there, and small cars seen from above. Colours repeat on big
// levels, so a number on the roof and on the spot tells same-coloured cars apart.
#pragma once
#include <string>

#include "engine/Color.h"
#include "engine/Object.h"

namespace cs::hexa_art {

inline constexpr float kSpotRadius = 1.0f;
inline constexpr float kRoadWidth = 1.05f;

// A road from a to b (ground-plane points) under parent.
GameObject* buildRoad(Transform* parent, const std::string& name, glm::vec3 a, glm::vec3 b, int layer);
// The spot of a node; `number` > 0 paints that number on it. An "empty" goal spot is plain.
GameObject* buildSpot(Transform* parent, const std::string& name, bool emptyGoal, Color color, int number);
// The paved lot under a level's graph, a rounded slab from (minX, minZ) to (maxX, maxZ).
GameObject* buildPad(Transform* parent, float minX, float minZ, float maxX, float maxZ);
// A car: child 0 the body (with SortingOrder), child 1 the drive effect, facing +Z.
GameObject* buildCar(Transform* parent, const std::string& name, Color color, int number);

Color colorFromHex(const std::string& hex);

}  // namespace cs::hexa_art
