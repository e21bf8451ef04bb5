/*
 * Builds what the player sees of the lot from simple meshes: car bodies, painted digits, bay signs
 * and obstacle scenery. Each builder creates new objects under the Transform it is given and
 * places them in that parent's local space, mostly through block, with cylinders and a sphere
 * where a box will not do. typeColor and sectionColor hold the palettes that tie cars to bays, and
 * buildCarBody and paintSection take their main colour from them. Nothing is remembered between
 * calls, so building twice under one parent leaves two sets of objects.
 */
#include "lot/LotVisuals.h"

#include <algorithm>
#include <string>

#include "engine/Render.h"

namespace cs::lotviz {

GameObject* block(Transform* parent, const std::string& name, glm::vec3 p, glm::vec3 size, Color color,
                  bool unlit, float radius) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->setLocalPosition(p);
    auto* mr = g->AddComponent<MeshRenderer>();
    // A radius of 0 or less keeps sharp edges, which suits flat paint and thin trim.
    mr->mesh = radius > 0.0f ? Mesh::roundedBox(size, radius) : Mesh::box(size);
    mr->material.color = color;
    mr->material.unlit = unlit;
    // Only an alpha below 0.999 counts as see-through, so a colour a rounding error short of 1
    // still draws as solid.
    mr->material.transparent = color.a < 0.999f;
    // Unlit boxes are ground paint, lamps and roof marks; a shadow would give these thin pieces
    // away as raised slabs.
    if (unlit) mr->castShadows = false;
    return g;
}

namespace {

// The cylinder stands upright unless euler tips it: the wheels pass 90 degrees about Z to lay the
// axle across the car.
GameObject* cylinderAt(Transform* parent, const std::string& name, glm::vec3 p, float radius, float height,
                       Color color, glm::vec3 euler = {0, 0, 0}) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->setLocalPosition(p);
    g->transform()->setLocalEulerAngles(euler);
    auto* mr = g->AddComponent<MeshRenderer>();
    mr->mesh = Mesh::cylinder(radius, height, 16);
    mr->material.color = color;
    return g;
}

const Color kSimplePaints[] = {
    Color::rgb255(0xE8, 0x4A, 0x5F), Color::rgb255(0x4A, 0x90, 0xE2), Color::rgb255(0x9B, 0x59, 0xB6),
    Color::rgb255(0x2E, 0xCC, 0x71), Color::rgb255(0xF3, 0x9C, 0x12), Color::rgb255(0x1A, 0xBC, 0x9C),
    Color::rgb255(0xEC, 0x70, 0xA8), Color::rgb255(0x7F, 0x8C, 0x8D),
};

}  // namespace

// Petrol, power, disable and taxi cars repeat the exact values in sectionColor, so a change to one
// of them must be made in both functions.
Color typeColor(Cartype type, int variant) {
    switch (type) {
        case Cartype::simple:
            // The remainder keeps any variant inside the table: variant 9 gives 9 % 8 = 1, the
            // second paint. A negative variant becomes a large unsigned number first and so also
            // lands on a valid entry.
            return kSimplePaints[static_cast<size_t>(variant) % std::size(kSimplePaints)];
        case Cartype::PetrolCar:
            return Color::rgb255(0xFF, 0x8A, 0x1F);
        case Cartype::PowerCar:
            return Color::rgb255(0x22, 0xC7, 0xB8);
        case Cartype::DisableCar:
            return Color::rgb255(0x2D, 0x6C, 0xDF);
        case Cartype::TaxiCar:
            return Color::rgb255(0xFF, 0xD0, 0x1C);
        case Cartype::AmbulanceCar:
            return Color::rgb255(0xF7, 0xF7, 0xF7);
        default:
            return Color::rgb255(0xF2, 0xF4, 0xF7);  // numbered cars: white with a number board
    }
}

// The ambulance bay is red although its car is white: the red matches the stripe and cross that
// buildCarBody puts on that car. Numbered bays and None fall through to white.
Color sectionColor(Destinationtype section) {
    switch (section) {
        case Destinationtype::PetrolPump:
            return Color::rgb255(0xFF, 0x8A, 0x1F);
        case Destinationtype::PowerPump:
            return Color::rgb255(0x22, 0xC7, 0xB8);
        case Destinationtype::DisableSection:
            return Color::rgb255(0x2D, 0x6C, 0xDF);
        case Destinationtype::TaxiSection:
            return Color::rgb255(0xFF, 0xD0, 0x1C);
        case Destinationtype::AmbulanceSection:
            return Color::rgb255(0xE5, 0x39, 0x35);
        default:
            return Color::white();
    }
}

// The car is built around its ground centre with the nose towards +Z, the direction GroundBox
// takes as yaw 0. The chassis uses kCarWidth and kCarLength, so the visible body follows the size
// shared with the traffic rules.
void buildCarBody(Transform* car, Cartype type, int variant) {
    const Color paint = typeColor(type, variant);
    const Color glass = Color::rgb255(0x2B, 0x36, 0x45);
    const Color tyre = Color::rgb255(0x22, 0x22, 0x26);
    GameObject* body = GameObject::Create("Body", car);
    Transform* b = body->transform();
    block(b, "Chassis", {0, 0.55f, 0}, {kCarWidth, 0.62f, kCarLength}, paint, false, 0.22f);
    // The ambulance gets a longer cabin set further back: it runs from z = -1.5 to 0.8, the others
    // from -1.0 to 0.7, both inside the chassis half length of 1.7.
    const float cabinLen = type == Cartype::AmbulanceCar ? 2.3f : 1.7f;
    const float cabinZ = type == Cartype::AmbulanceCar ? -0.35f : -0.15f;
    block(b, "Cabin", {0, 1.08f, cabinZ}, {kCarWidth * 0.86f, 0.5f, cabinLen}, paint, false, 0.18f);
    // The pane is 0.04 thick and centred 0.01 outside the cabin front, so it sinks 0.01 into the
    // cabin and stands 0.03 proud of it. Flush faces would flicker.
    block(b, "Windscreen", {0, 1.08f, cabinZ + cabinLen / 2 + 0.01f}, {kCarWidth * 0.74f, 0.36f, 0.04f},
          glass);
    block(b, "RearWindow", {0, 1.08f, cabinZ - cabinLen / 2 - 0.01f}, {kCarWidth * 0.74f, 0.34f, 0.04f},
          glass);
    // The two signs visit the four corners. Centre height equals the wheel radius, 0.32, so the
    // tyres just touch the ground at y = 0.
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2)
            cylinderAt(b, "Wheel", {sx * (kCarWidth / 2 - 0.05f), 0.32f, sz * 1.05f}, 0.32f, 0.26f, tyre,
                       {0, 0, 90});
    block(b, "HeadlightL", {-0.45f, 0.6f, kCarLength / 2}, {0.3f, 0.14f, 0.04f}, Color::rgb255(255, 250, 220),
          true);
    block(b, "HeadlightR", {0.45f, 0.6f, kCarLength / 2}, {0.3f, 0.14f, 0.04f}, Color::rgb255(255, 250, 220),
          true);
    block(b, "TailL", {-0.45f, 0.6f, -kCarLength / 2}, {0.3f, 0.14f, 0.04f}, Color::rgb255(220, 40, 40),
          true);
    block(b, "TailR", {0.45f, 0.6f, -kCarLength / 2}, {0.3f, 0.14f, 0.04f}, Color::rgb255(220, 40, 40), true);
    // The cabin top lies at 1.08 + 0.5 / 2 = 1.33, and roof sits 0.01 above it. Roof pieces are
    // placed from here and must be raised by half their own height, or they sink into the cabin.
    const float roof = 1.34f;
    switch (type) {
        case Cartype::TaxiCar:
            block(b, "TaxiSign", {0, roof + 0.12f, cabinZ}, {0.8f, 0.22f, 0.36f}, Color::rgb255(30, 30, 30),
                  false, 0.05f);
            // The extra 0.02 of width lets the band show 0.01 beyond the paint on each side.
            block(b, "Chequer", {0, 0.62f, 0}, {kCarWidth + 0.02f, 0.12f, 1.6f}, Color::rgb255(30, 30, 30));
            break;
        case Cartype::AmbulanceCar:
            block(b, "Stripe", {0, 0.62f, 0}, {kCarWidth + 0.02f, 0.16f, kCarLength - 0.3f},
                  Color::rgb255(0xE5, 0x39, 0x35));
            block(b, "LightBar", {0, roof + 0.08f, cabinZ + 0.7f}, {1.0f, 0.16f, 0.26f},
                  Color::rgb255(60, 120, 255), true);
            // Both bars of the cross lie at the same height and overlap in the middle, which stays
            // unseen because they share one unlit colour.
            block(b, "CrossH", {0, roof + 0.01f, cabinZ - 0.3f}, {0.7f, 0.02f, 0.22f},
                  Color::rgb255(0xE5, 0x39, 0x35), true);
            block(b, "CrossV", {0, roof + 0.01f, cabinZ - 0.3f}, {0.22f, 0.02f, 0.7f},
                  Color::rgb255(0xE5, 0x39, 0x35), true);
            break;
        case Cartype::PowerCar:
            block(b, "Bolt", {0, roof + 0.01f, cabinZ}, {0.25f, 0.02f, 0.9f}, Color::rgb255(255, 235, 60),
                  true);
            break;
        case Cartype::PetrolCar:
            block(b, "Cap", {kCarWidth / 2 + 0.02f, 0.7f, -0.9f}, {0.06f, 0.22f, 0.22f},
                  Color::rgb255(40, 40, 40));
            break;
        case Cartype::DisableCar:
            block(b, "Badge", {0, roof + 0.01f, cabinZ}, {0.7f, 0.02f, 0.7f}, Color::white(), true);
            break;
        case Cartype::simple:
            break;
        default:
            // Numbered cars carry a roof board; the number itself is a label over it.
            block(b, "NumberBoard", {0, roof + 0.14f, cabinZ}, {0.95f, 0.26f, 0.7f},
                  Color::rgb255(30, 40, 60), false, 0.06f);
            break;
    }
}

namespace {
// Segments a..g as (x, z) centre and horizontal flag in a unit digit 1 wide, 2 tall.
struct Seg {
    // The centre is given in half digits: x is scaled by the digit width and z by half its height
    // when painted.
    float x, z;
    bool horizontal;
};
constexpr Seg kSegs[7] = {{0, 1, true},          {0.5f, 0.5f, false},  {0.5f, -0.5f, false}, {0, -1, true},
                          {-0.5f, -0.5f, false}, {-0.5f, 0.5f, false}, {0, 0, true}};
// The entry at index d belongs to digit d, and its bit s switches on kSegs[s]. The two tables
// depend on each other's order.
constexpr unsigned char kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
}  // namespace

// Digits are laid out left to right and centred as a group on centre.x, each made of separate flat
// boxes.
void paintNumber(Transform* parent, int number, glm::vec3 centre, float height, Color color) {
    // Negative numbers are painted as 0; a minus sign would index outside kDigits.
    const std::string digits = std::to_string(std::max(number, 0));
    // The height is measured between the centre lines of the top and bottom strokes, so the paint
    // reaches half a stroke further at each end. A height of 2 gives h = 1, w = 0.95 and stroke =
    // 0.26, 2.26 over all.
    const float h = height / 2.0f, w = h * 0.95f, stroke = height * 0.13f;
    const float pitch = w * 1.55f;
    // Half the span between the first and last digit centres. With a pitch of 1.4725, two digits
    // sit at -0.736 and +0.736, and a single digit at 0.
    const float start = -pitch * (static_cast<float>(digits.size()) - 1) / 2;
    for (size_t i = 0; i < digits.size(); ++i) {
        const unsigned char mask = kDigits[digits[i] - '0'];
        const float cx = centre.x + start + pitch * static_cast<float>(i);
        for (int s = 0; s < 7; ++s) {
            if (!(mask & (1u << s))) continue;
            const Seg& sg = kSegs[s];
            // Read from the camera side: +x is right on screen, +z is up.
            const glm::vec3 p{cx + sg.x * w, centre.y, centre.z + sg.z * h};
            // Each stroke is lengthened by one stroke width so that neighbours meet in filled
            // corners.
            const glm::vec3 size =
                sg.horizontal ? glm::vec3{w + stroke, 0.02f, stroke} : glm::vec3{stroke, 0.02f, h + stroke};
            block(parent, "Stroke", p, size, color, true);
        }
    }
}

// The sign is flat and centred on c, with its parts 0.02 thick. Numbered bays and None draw
// nothing here.
void paintSection(Transform* parent, Destinationtype section, glm::vec3 c) {
    const Color col = sectionColor(section);
    const Color white = Color::white();
    switch (section) {
        case Destinationtype::AmbulanceSection:
            block(parent, "CrossH", c, {1.4f, 0.02f, 0.45f}, col, true);
            block(parent, "CrossV", c, {0.45f, 0.02f, 1.4f}, col, true);
            break;
        case Destinationtype::PowerPump:
            // The two long strokes are shifted to opposite sides and ends, and the crossbar BoltC
            // joins them into a zigzag.
            block(parent, "BoltA", c + glm::vec3(0.15f, 0, 0.35f), {0.3f, 0.02f, 0.8f}, col, true);
            block(parent, "BoltB", c + glm::vec3(-0.15f, 0, -0.35f), {0.3f, 0.02f, 0.8f}, col, true);
            block(parent, "BoltC", c, {0.6f, 0.02f, 0.22f}, col, true);
            break;
        case Destinationtype::PetrolPump:
            block(parent, "Drop", c, {0.8f, 0.02f, 1.0f}, col, true, 0.0f);
            // The tip begins at z = 0.5, exactly where the body of the drop ends, and reaches 0.9.
            block(parent, "DropTip", c + glm::vec3(0, 0, 0.7f), {0.36f, 0.02f, 0.4f}, col, true);
            break;
        case Destinationtype::DisableSection: {
            // A wheelchair: head, back and seat strokes over a wheel drawn as a ring.
            auto disc = [&](const char* name, glm::vec3 p, float r, Color discColor) {
                GameObject* g = GameObject::Create(name, parent);
                g->transform()->setLocalPosition(p);
                auto* mr = g->AddComponent<MeshRenderer>();
                mr->mesh = Mesh::cylinder(r, 0.02f, 20);
                mr->material.color = discColor;
                mr->material.unlit = true;
                mr->castShadows = false;
            };
            block(parent, "Sign", c, {1.4f, 0.02f, 1.4f}, col, true);
            // The parts are stacked by small height steps: sign, white wheel at 0.006, hole at
            // 0.012, strokes at 0.014. The hole is painted in the sign's colour over the wheel,
            // which leaves a white ring 0.12 wide; at equal heights the layers would fight.
            disc("Wheel", c + glm::vec3(0.05f, 0.006f, -0.22f), 0.38f, white);
            disc("WheelHole", c + glm::vec3(0.05f, 0.012f, -0.22f), 0.26f, col);
            disc("Head", c + glm::vec3(-0.12f, 0.012f, 0.5f), 0.13f, white);
            block(parent, "Back", c + glm::vec3(-0.14f, 0.014f, 0.12f), {0.14f, 0.02f, 0.5f}, white, true);
            block(parent, "Seat", c + glm::vec3(0.08f, 0.014f, -0.1f), {0.5f, 0.02f, 0.13f}, white, true);
            block(parent, "Leg", c + glm::vec3(0.3f, 0.014f, -0.3f), {0.13f, 0.02f, 0.34f}, white, true);
            break;
        }
        case Destinationtype::TaxiSection:
            // Eight tiles at a pitch of 0.4, each 0.38 wide, leave gaps of 0.02. An odd i + j is
            // dark, so neighbours in both directions alternate.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 2; ++j)
                    block(parent, "Chequer",
                          c + glm::vec3(-0.6f + 0.4f * static_cast<float>(i), 0,
                                        -0.2f + 0.4f * static_cast<float>(j)),
                          {0.38f, 0.02f, 0.38f}, ((i + j) % 2) ? Color::rgb255(30, 30, 30) : col, true);
            break;
        default:
            break;
    }
}

// The point c is at ground level, and each part is raised by half its height to stand on it. Pumps
// and chargers have a fixed size; planters and booths follow size.x and size.z, while size.y is
// not used.
void obstacleProp(Transform* parent, const std::string& kind, glm::vec3 c, glm::vec3 size) {
    if (kind == "kerb") return;  // painted by the slot and stand lines
    if (kind == "pump") {
        block(parent, "Pump", c + glm::vec3(0, 0.8f, 0), {0.55f, 1.6f, 0.8f}, Color::rgb255(0xE8, 0x4A, 0x3C),
              false, 0.08f);
        // The display faces -Z, the side the painted numbers are read from, and lies just outside
        // the pump's front at -0.4.
        block(parent, "PumpFace", c + glm::vec3(0, 1.15f, -0.41f), {0.4f, 0.35f, 0.02f},
              Color::rgb255(220, 240, 255), true);
        return;
    }
    if (kind == "charger") {
        block(parent, "Charger", c + glm::vec3(0, 0.75f, 0), {0.5f, 1.5f, 0.7f},
              Color::rgb255(0xEE, 0xF2, 0xF5), false, 0.1f);
        block(parent, "ChargerLight", c + glm::vec3(0, 1.3f, -0.36f), {0.3f, 0.12f, 0.02f},
              Color::rgb255(60, 230, 120), true);
        return;
    }
    if (kind == "planter") {
        block(parent, "Planter", c + glm::vec3(0, 0.3f, 0), {size.x, 0.6f, size.z},
              Color::rgb255(0x9A, 0x8C, 0x7A), false, 0.15f);
        // The grass is inset by 0.15 on each side, leaving a rim, and tops the 0.6 high planter by
        // 0.03.
        block(parent, "Grass", c + glm::vec3(0, 0.61f, 0), {size.x - 0.3f, 0.04f, size.z - 0.3f},
              Color::rgb255(0x6C, 0xBF, 0x5E));
        GameObject* crown = GameObject::Create("Tree", parent);
        crown->transform()->setLocalPosition(c + glm::vec3(0, 2.1f, 0));
        auto* mr = crown->AddComponent<MeshRenderer>();
        mr->mesh = Mesh::sphere(1.1f, 14);
        mr->material.color = Color::rgb255(0x4C, 0xA8, 0x4A);
        // The trunk runs from 0.4 to 1.6 above the ground, so its foot is hidden in the planter
        // and its top in the crown.
        cylinderAt(parent, "Trunk", c + glm::vec3(0, 1.0f, 0), 0.16f, 1.2f, Color::rgb255(0x7A, 0x55, 0x3A));
        return;
    }
    // Booths and anything else: a low kiosk with a roof.
    block(parent, "Booth", c + glm::vec3(0, 0.45f, 0), {size.x, 0.9f, size.z},
          Color::rgb255(0xB8, 0xC2, 0xCC), false, 0.1f);
    // The roof rests on the 0.9 high walls, from 0.90 to 0.96, and is inset by 0.1 on each side.
    block(parent, "BoothTop", c + glm::vec3(0, 0.93f, 0), {size.x - 0.2f, 0.06f, size.z - 0.2f},
          Color::rgb255(0x7C, 0xCF, 0x6E));
}

}  // namespace cs::lotviz
