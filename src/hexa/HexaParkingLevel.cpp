/*
 * Fills a level root from its record, once. The containers come first and exist even for a
 * rejected record; then follow nodes, paving, roads, cars, starting headings and the tutorial.
 * Links, cars and tutorial steps name a node by its place in the record, so the local node list
 * keeps exactly that order. Headings wait until all cars are placed, because they depend on which
 * nodes are free.
 */
#include "hexa/HexaParkingLevel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/Physics.h"
#include "hexa/HPTutorial.h"
#include "hexa/HexaModels.h"
#include "hexa/Node.h"

namespace cs {

namespace {
constexpr float kVehicleHeight = 0.05f;

// "red-2" is the second red car; a colour used once needs no number.
int numberOf(const hexa::LevelRecord& rec, const hexa::VehicleRecord& v) {
    // The count includes v itself, so below 2 means its colour is unique and no number is painted.
    int sameColour = 0;
    for (const auto& o : rec.vehicles) sameColour += o.color == v.color;
    if (sameColour < 2) return 0;
    // The last dash counts: "dark-red-2" gives 2. An ID with no dash, with no digits after it, or
    // with zero there falls back to 1.
    const auto dash = v.vehicleID.rfind('-');
    if (dash == std::string::npos) return 1;
    const int n = std::atoi(v.vehicleID.c_str() + dash + 1);
    return n > 0 ? n : 1;
}
}  // namespace

void HexaParkingLevel::Build() {
    if (built_) return;
    // Set before the record is checked, so a rejected record also counts as built and is not tried
    // again.
    built_ = true;
    Transform* root = transform();
    if (!PathContainer) PathContainer = GameObject::Create("PathContainer", root);
    if (!NodesContainer) NodesContainer = GameObject::Create("NodesContainer", root);
    if (!VehiclesContainer) VehiclesContainer = GameObject::Create("VehiclesContainer", root);
    // The code below indexes nodes by link, vehicle and step numbers with no range check of its
    // own; it relies on this list being empty.
    const std::vector<std::string> problems = hexa::structuralProblems(record);
    if (!problems.empty()) return;  // the scene reports bad records; nothing of them is built

    const int n = static_cast<int>(record.nodes.size());
    std::map<std::string, const hexa::VehicleRecord*> byId;
    for (const auto& v : record.vehicles) byId[v.vehicleID] = &v;

    std::vector<Node*> nodes;
    for (int i = 0; i < n; ++i) {
        const hexa::NodeRecord& nr = record.nodes[static_cast<size_t>(i)];
        GameObject* go = GameObject::Create("Node " + std::to_string(i), NodesContainer->transform());
        go->tag = "HexaNode";
        go->transform()->setLocalPosition({nr.x, 0.0f, nr.z});
        auto* box = go->AddComponent<BoxCollider>();
        // Two spot radii wide and deep; with the centre at 0.4 the box stands on the ground and
        // reaches from y = 0 to 0.8.
        box->setSize({2.0f * hexa_art::kSpotRadius, 0.8f, 2.0f * hexa_art::kSpotRadius});
        box->setCenter({0.0f, 0.4f, 0.0f});
        auto* node = go->AddComponent<Node>();
        node->nodeID = nr.nodeID;
        const bool emptyGoal = nr.nodeID == hexa::kEmptyID;
        // A node ID that matches no vehicle yields a null owner here, which gives a plain white
        // spot without a number.
        const hexa::VehicleRecord* owner = emptyGoal ? nullptr : byId[nr.nodeID];
        hexa_art::buildSpot(go->transform(), "Spot", emptyGoal,
                            owner ? hexa_art::colorFromHex(owner->color) : Color::white(),
                            owner ? numberOf(record, *owner) : 0);
        nodes.push_back(node);
    }
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& nr : record.nodes)
        minX = std::min(minX, nr.x), maxX = std::max(maxX, nr.x), minZ = std::min(minZ, nr.z),
        maxZ = std::max(maxZ, nr.z);
    // Spots reach 1.0 past their node centres, so 1.7 leaves a 0.7 rim of paving. Nodes from x = 0
    // to 4 give a pad from -1.7 to 5.7.
    hexa_art::buildPad(PathContainer->transform(), minX - 1.7f, minZ - 1.7f, maxX + 1.7f, maxZ + 1.7f);
    std::set<std::pair<int, int>> drawn;
    for (int i = 0; i < n; ++i) {
        for (const hexa::LinkRecord& l : record.nodes[static_cast<size_t>(i)].links) {
            // Added before the duplicate test below, since each direction is a link of its own: a
            // way back exists only if the other node lists it too.
            nodes[static_cast<size_t>(i)]->linkedPaths.push_back(
                {nodes[static_cast<size_t>(l.node)], l.roadLayer});
            // Links 2 to 5 and 5 to 2 both become the pair (2, 5), so the road is drawn once, with
            // the layer of the link met first.
            if (!drawn.insert({std::min(i, l.node), std::max(i, l.node)}).second) continue;
            hexa_art::buildRoad(PathContainer->transform(),
                                "Road " + std::to_string(i) + "-" + std::to_string(l.node),
                                nodes[static_cast<size_t>(i)]->transform()->position(),
                                nodes[static_cast<size_t>(l.node)]->transform()->position(), l.roadLayer);
        }
    }
    for (const hexa::VehicleRecord& v : record.vehicles) {
        Node* at = nodes[static_cast<size_t>(v.node)];
        GameObject* car = hexa_art::buildCar(VehiclesContainer->transform(), "Vehicle " + v.vehicleID,
                                             hexa_art::colorFromHex(v.color), numberOf(record, v));
        car->AddComponent<VehicleProp>()->vehicleID = v.vehicleID;
        const glm::vec3 p = at->transform()->position();
        car->transform()->setLocalPosition({p.x, kVehicleHeight, p.z});
        at->vehicle = car;
        at->isEmpty = false;
    }
    // Cars start already facing the road they would take, so nothing spins as the level opens.
    for (Node* node : nodes) {
        // The first free neighbour in link order decides; a car with none keeps the +Z heading it
        // was built with. The angle is measured from +Z towards +X, so a neighbour at d = (2, 0,
        // 0) gives 90 degrees.
        if (!node->vehicle) continue;
        for (const LinkInfo& l : node->linkedPaths)
            if (l.node && l.node->isEmpty) {
                const glm::vec3 d = l.node->transform()->position() - node->transform()->position();
                node->vehicle->transform()->setEulerAngles({0.0f, glm::degrees(std::atan2(d.x, d.z)), 0.0f});
                break;
            }
    }

    if (!record.tutorial.empty()) {
        GameObject* tutGo = GameObject::Create("HPTutorial", root);
        auto* tut = tutGo->AddComponent<HPTutorial>();
        std::set<int> stepNodes;
        for (int step : record.tutorial) {
            Node* node = nodes[static_cast<size_t>(step)];
            GameObject* pointer = handPointerPrefab ? Instantiate(handPointerPrefab, node->transform())
                                                    : GameObject::Create("HandPointer", node->transform());
            pointer->transform()->setLocalPosition({0.0f, 0.0f, 0.0f});
            pointer->SetActive(false);
            tut->handPointers.emplace_back(pointer);
            // Pointer and collider are added in pairs, so index i in both lists is step i. The
            // remaining colliders go behind them: steps 3, 1 on five nodes give the collider order
            // 3, 1, 0, 2, 4.
            tut->boxColliders.emplace_back(node->tapCollider());
            stepNodes.insert(step);
        }
        // Every other node stays closed for the whole lesson.
        for (int i = 0; i < n; ++i)
            if (!stepNodes.count(i))
                tut->boxColliders.emplace_back(nodes[static_cast<size_t>(i)]->tapCollider());
    }
}

}  // namespace cs
