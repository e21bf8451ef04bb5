// Small hand-made hexa levels for the tests, written as nodes with positions and links in
// priority order, plus where each vehicle starts.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "hexa/data/HexaLevelData.h"

namespace cs::test {

struct NodeSpec {
    const char* id;
    float x, z;
    std::vector<int> links;  // priority order, road layer 0
};

inline hexa::LevelRecord makeHexaLevel(int level, std::initializer_list<NodeSpec> nodes,
                                       std::initializer_list<std::pair<const char*, int>> vehicles,
                                       int optimal = -1) {
    hexa::LevelRecord rec;
    rec.level = level;
    rec.optimal = optimal;
    for (const NodeSpec& n : nodes) {
        hexa::NodeRecord nr;
        nr.nodeID = n.id;
        nr.x = n.x;
        nr.z = n.z;
        for (int l : n.links) nr.links.push_back({l, 0});
        rec.nodes.push_back(nr);
    }
    for (const auto& [id, node] : vehicles) rec.vehicles.push_back({id, node, "#E84A4A"});
    return rec;
}

// A red car on the middle node with two empty neighbours, 4 units left and right of it. The left
// one is red's goal; `leftFirst` decides which road the middle node lists first.
inline hexa::LevelRecord forkLevel(bool leftFirst, int level = 1) {
    const std::vector<int> order = leftFirst ? std::vector<int>{1, 2} : std::vector<int>{2, 1};
    return makeHexaLevel(level, {{"empty", 0, 0, order}, {"red", -4, 0, {0}}, {"empty", 4, 0, {0}}},
                         {{"red", 0}}, 1);
}

// A chain 0 - 1 - 2: red on 0, blue on 1, 2 empty. Red is boxed in until blue moves on.
inline hexa::LevelRecord chainLevel(int level = 1) {
    return makeHexaLevel(level, {{"empty", 0, 0, {1}}, {"red", 3, 0, {0, 2}}, {"blue", 6, 0, {1}}},
                         {{"red", 0}, {"blue", 1}}, 2);
}

}  // namespace cs::test
