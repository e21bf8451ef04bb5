/*
 * Builds vehicle bodies and exhaust trails out of simple meshes and particles, with no model
 * files. A template is first reduced to a Look, which then selects the proportions and the colour
 * scheme, and buildBody stacks shell, cabin, glass, wheels and lights from those. Bodies and
 * trails leave their inner builders switched off, so a caller can make several variants and turn
 * on the one it wants. buildVehicleLook and buildTrailLook are the shortcuts that make a single
 * variant and turn it on at once.
 */
#include "frontend/VehicleLooks.h"

#include <array>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Render.h"

namespace cs {

namespace looks {

// ---- small builders ----

GameObject* part(const std::string& name, Transform* parent, glm::vec3 pos, glm::vec3 euler) {
    // Position and angles are local to the parent, so a part moves and turns with whatever it is
    // attached to.
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->setLocalPosition(pos);
    go->transform()->setLocalEulerAngles(euler);
    return go;
}

// Works on an existing object, which lets the body shell use the variant's own object while the
// other parts become children of it.
MeshRenderer* addMesh(GameObject* go, std::shared_ptr<Mesh> mesh, Color color, Color emissive) {
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = std::move(mesh);
    mr->material.color = color;
    mr->material.emissive = emissive;
    return mr;
}

GameObject* meshPart(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, Color color,
                     glm::vec3 pos, glm::vec3 euler, Color emissive) {
    GameObject* go = part(name, parent, pos, euler);
    addMesh(go, std::move(mesh), color, emissive);
    return go;
}

}  // namespace looks

using looks::addMesh;
using looks::meshPart;
using looks::part;

namespace {

// Six packs, each a family of friendly colours; a template picks its own entry by index so a
// board of one pack still reads as many different cars.
const std::array<std::array<Scheme, 4>, kVehiclePacks>& packs() {
    // Built once, on the first call, and shared by reference afterwards. The outer index is the
    // pack and the inner one the template's slot; an entry lists body, roof and stripe colours in
    // that order.
    static const std::array<std::array<Scheme, 4>, kVehiclePacks> p = {{
        // 0 "Street": bright primaries.
        {{{Color::rgb255(235, 72, 72), Color::rgb255(250, 250, 250), Color::rgb255(40, 40, 48)},
          {Color::rgb255(56, 132, 240), Color::rgb255(240, 244, 250), Color::rgb255(30, 40, 70)},
          {Color::rgb255(72, 190, 110), Color::rgb255(245, 250, 240), Color::rgb255(30, 70, 40)},
          {Color::rgb255(255, 170, 40), Color::rgb255(255, 250, 235), Color::rgb255(90, 50, 20)}}},
        // 1 "Pastel".
        {{{Color::rgb255(250, 170, 190), Color::rgb255(255, 240, 245), Color::rgb255(200, 90, 130)},
          {Color::rgb255(160, 210, 250), Color::rgb255(240, 250, 255), Color::rgb255(70, 120, 190)},
          {Color::rgb255(180, 235, 190), Color::rgb255(245, 255, 245), Color::rgb255(70, 150, 100)},
          {Color::rgb255(250, 230, 150), Color::rgb255(255, 252, 235), Color::rgb255(190, 150, 60)}}},
        // 2 "Neon".
        {{{Color::rgb255(255, 60, 200), Color::rgb255(40, 20, 60), Color::rgb255(60, 255, 240)},
          {Color::rgb255(120, 255, 60), Color::rgb255(20, 40, 20), Color::rgb255(255, 80, 220)},
          {Color::rgb255(60, 230, 255), Color::rgb255(15, 30, 50), Color::rgb255(255, 240, 60)},
          {Color::rgb255(255, 120, 30), Color::rgb255(50, 20, 10), Color::rgb255(120, 80, 255)}}},
        // 3 "Candy": two-tone with white roofs.
        {{{Color::rgb255(220, 40, 90), Color::rgb255(255, 255, 255), Color::rgb255(255, 200, 220)},
          {Color::rgb255(130, 80, 220), Color::rgb255(255, 255, 255), Color::rgb255(220, 200, 255)},
          {Color::rgb255(0, 180, 170), Color::rgb255(255, 255, 255), Color::rgb255(190, 255, 245)},
          {Color::rgb255(255, 130, 90), Color::rgb255(255, 255, 255), Color::rgb255(255, 220, 200)}}},
        // 4 "Forest": earthy greens and browns.
        {{{Color::rgb255(70, 120, 70), Color::rgb255(200, 190, 150), Color::rgb255(120, 80, 40)},
          {Color::rgb255(140, 100, 60), Color::rgb255(230, 220, 190), Color::rgb255(60, 90, 50)},
          {Color::rgb255(100, 150, 90), Color::rgb255(240, 235, 210), Color::rgb255(80, 60, 40)},
          {Color::rgb255(180, 140, 70), Color::rgb255(245, 240, 220), Color::rgb255(70, 100, 60)}}},
        // 5 "Ocean": blues and sand.
        {{{Color::rgb255(20, 90, 160), Color::rgb255(235, 220, 180), Color::rgb255(255, 255, 255)},
          {Color::rgb255(0, 150, 190), Color::rgb255(250, 240, 210), Color::rgb255(255, 255, 255)},
          {Color::rgb255(60, 200, 210), Color::rgb255(255, 245, 225), Color::rgb255(20, 60, 110)},
          {Color::rgb255(40, 60, 130), Color::rgb255(240, 230, 200), Color::rgb255(100, 220, 230)}}},
    }};
    return p;
}

// These colours stay the same in every pack, so glass, tyres and lights read alike whatever scheme
// the body wears.
const Color kGlass = Color::rgb255(40, 60, 85);
const Color kTyre = Color::rgb255(34, 34, 38);
const Color kRim = Color::rgb255(200, 200, 205);
const Color kHeadLight = Color::rgb255(255, 250, 220);
const Color kTailLight = Color::rgb255(230, 30, 40);

}  // namespace

Look lookOf(const VehicleTemplate& t) {
    // Kind is tested before name, and the order matters: a template called "taxi" whose kind is
    // "van" becomes a van. Length decides within a kind, so a van of 2 cells is a Van and one of 3
    // a DeliveryVan. A taxi stays a Taxi at any length, and an unknown kind ends as Car or, from 3
    // cells, Limousine.
    if (t.kind == "ambulance") return Look::Ambulance;
    if (t.kind == "police car") return Look::PoliceCar;
    if (t.kind == "police van") return Look::PoliceVan;
    if (t.kind == "bus") return t.name == "school bus" ? Look::SchoolBus : Look::CityBus;
    if (t.kind == "van") return t.cells >= 3 ? Look::DeliveryVan : Look::Van;
    if (t.name == "taxi") return Look::Taxi;
    return t.cells >= 3 ? Look::Limousine : Look::Car;
}

Shape shapeOf(Look look) {
    switch (look) {
        case Look::Car:
        case Look::Taxi:
        case Look::PoliceCar:
            return {0.5f, 0.42f, -0.06f, 0.5f};
        case Look::Limousine:
            return {0.62f, 0.4f, -0.04f, 0.48f};
        case Look::Van:
            return {0.72f, 0.6f, -0.08f, 0.55f};
        case Look::DeliveryVan:
        case Look::Ambulance:
        case Look::PoliceVan:
            return {0.78f, 0.75f, -0.08f, 0.6f};
        case Look::SchoolBus:
        case Look::CityBus:
            return {0.9f, 0.85f, -0.02f, 0.65f};
    }
    // Reached only by a value outside the cases above, which then gets the car's proportions.
    // Leaving out a default lets the compiler warn when a new look has no case.
    return {0.5f, 0.42f, -0.06f, 0.5f};
}

Scheme schemeFor(Look look, int pack, int templateIndex) {
    // Service vehicles and taxis keep one fixed livery, ignoring pack and index, so they stay
    // recognisable whichever pack is worn.
    switch (look) {
        case Look::Taxi:
            return {Color::rgb255(255, 205, 40), Color::rgb255(255, 240, 180), Color::rgb255(30, 30, 30)};
        case Look::SchoolBus:
            return {Color::rgb255(255, 190, 20), Color::rgb255(255, 215, 90), Color::rgb255(30, 30, 30)};
        case Look::Ambulance:
            return {Color::rgb255(250, 250, 250), Color::rgb255(245, 245, 245), Color::rgb255(225, 40, 40)};
        case Look::PoliceCar:
        case Look::PoliceVan:
            return {Color::rgb255(30, 55, 120), Color::rgb255(250, 250, 250), Color::rgb255(250, 250, 250)};
        default:
            break;
    }
    // Both indices wrap around. With six packs, pack 7 uses pack 1 and template 5 uses slot 1, the
    // pastel blue. Neither may be negative: % keeps the sign, and the cast would turn -1 into a
    // huge index.
    const auto& family = packs()[static_cast<std::size_t>(pack % kVehiclePacks)];
    return family[static_cast<std::size_t>(templateIndex % 4)];
}

// One body variant: shell (the variant object's own renderer), cabin, glass, wheels and lights.
GameObject* buildBody(const std::string& name, Transform* parent, Look look, const Scheme& s, int cells,
                      bool siren) {
    const float L = vehicleLength(cells);
    const float W = kVehicleWidth;
    const Shape sh = shapeOf(look);
    // The shell is centred on its own origin, so raising it by half its height puts its underside
    // at kBodyBottom. All the parts below are placed relative to this centre, not to the ground.
    const float bodyY = kBodyBottom + sh.bodyHeight * 0.5f;
    GameObject* body = part(name, parent, glm::vec3(0.0f, bodyY, 0.0f));
    addMesh(body, Mesh::roundedBox({W, sh.bodyHeight, L}, 0.16f), s.body);
    Transform* bt = body->transform();

    // Half the body height is the shell's upper face in local terms, the base line for everything
    // on the roof side.
    const float top = sh.bodyHeight * 0.5f;
    const float cabinL = L * sh.cabinLength;
    // A share of the vehicle's length. Forward is +z, where the headlights go, so a negative
    // offset moves the cabin towards the tail.
    const float cabinZ = L * sh.cabinOffset;
    // The cabin is sunk 0.02 into the shell so that no gap shows between them. Its width of 0.88 W
    // is a little less than the glass band's 0.9 W, which is what lets the glass stand out at the
    // sides.
    meshPart("Cabin", bt, Mesh::roundedBox({W * 0.88f, sh.cabinHeight, cabinL}, 0.14f), s.roof,
             {0.0f, top + sh.cabinHeight * 0.5f - 0.02f, cabinZ});
    // A band of glass just proud of the cabin all round, under the roof.
    meshPart("Windows", bt, Mesh::roundedBox({W * 0.9f, sh.cabinHeight * 0.55f, cabinL + 0.04f}, 0.08f),
             kGlass, {0.0f, top + sh.cabinHeight * 0.45f, cabinZ});
    // One box runs right through the body and is 0.02 wider, so 0.01 shows on either side as a
    // stripe.
    meshPart("Stripe", bt, Mesh::box({W + 0.02f, 0.08f, L * 0.8f}), s.stripe, {0.0f, 0.02f, 0.0f});

    // Wheels: two axles on cars and vans, a third on buses and the long vans.
    std::vector<float> axles = {L * 0.5f - 0.62f, -(L * 0.5f - 0.62f)};
    // Only a bus of three or more cells gets a third axle. It sits 1.35 from the tail against 0.62
    // for the rear one, which puts it 0.73 further forward.
    if (cells >= 3 && (look == Look::SchoolBus || look == Look::CityBus))
        axles.push_back(-(L * 0.5f - 1.35f));
    // Subtracting bodyY turns a height above the ground into one relative to the shell's centre.
    // The wheel's centre ends up one radius above the parent's origin, so the tyre touches y = 0.
    const float wheelY = kWheelRadius - bodyY;
    int n = 0;
    for (float z : axles)
        for (float side : {-1.0f, 1.0f}) {
            // The 90 degree turn lays the cylinder's axis across the car. Numbers run left then
            // right, axle by axle: Wheel0 and Wheel1 are the front pair, Wheel2 and Wheel3 the
            // rear, and a bus's extra axle adds 4 and 5. The outer face stands 0.03 beyond the
            // body: 0.13 of half width less the 0.1 inset.
            GameObject* w =
                meshPart("Wheel" + std::to_string(n++), bt, Mesh::cylinder(kWheelRadius, 0.26f, 16), kTyre,
                         {side * (W * 0.5f - 0.1f), wheelY, z}, {0.0f, 0.0f, 90.0f});
            // As a child of the wheel the rim inherits its turn. It is 0.02 wider than the tyre,
            // so a thin disc shows on both faces.
            meshPart("Rim", w->transform(), Mesh::cylinder(kWheelRadius * 0.55f, 0.28f, 12), kRim,
                     glm::vec3(0.0f));
        }

    // Lamps are centred on the end faces of the shell, so half of their 0.06 depth stands out and
    // the rest is buried.
    for (float side : {-1.0f, 1.0f}) {
        meshPart(side < 0 ? "HeadLightL" : "HeadLightR", bt, Mesh::roundedBox({0.32f, 0.14f, 0.06f}, 0.03f),
                 kHeadLight, {side * (W * 0.5f - 0.28f), 0.05f, L * 0.5f}, glm::vec3(0.0f),
                 kHeadLight.withAlpha(0.8f));
        meshPart(side < 0 ? "TailLightL" : "TailLightR", bt, Mesh::roundedBox({0.3f, 0.12f, 0.06f}, 0.03f),
                 kTailLight, {side * (W * 0.5f - 0.26f), 0.05f, -L * 0.5f}, glm::vec3(0.0f),
                 kTailLight.withAlpha(0.6f));
    }

    // This is 0.02 above the real top of the cabin, which was sunk by that much. Roof parts allow
    // for it: the taxi sign's centre is 0.06 up and its half height 0.08, so its base lands at
    // roofY - 0.02, flush with the cabin. The siren bar works out the same with 0.05 and 0.07.
    const float roofY = top + sh.cabinHeight;
    if (look == Look::Taxi)
        meshPart("TaxiSign", bt, Mesh::roundedBox({0.5f, 0.16f, 0.25f}, 0.05f), Color::rgb255(255, 250, 230),
                 {0.0f, roofY + 0.06f, cabinZ}, glm::vec3(0.0f), Color::rgb255(255, 240, 160, 120));
    // Placed at the cabin's front face plus 0.01; with half its depth of 0.025 added it reaches
    // 0.035, past the glass, which stands out 0.02.
    if (look == Look::SchoolBus || look == Look::CityBus)
        meshPart("DestinationBoard", bt, Mesh::box({W * 0.6f, 0.16f, 0.05f}), Color::rgb255(20, 20, 20),
                 {0.0f, top + sh.cabinHeight * 0.8f, cabinZ + cabinL * 0.5f + 0.01f}, glm::vec3(0.0f),
                 Color::rgb255(255, 170, 0, 140));
    // Half the cabin's width is 0.44 W, so the extra 0.02 keeps these plates outside its wall
    // instead of inside it.
    if (look == Look::Ambulance)
        for (float side : {-1.0f, 1.0f})
            meshPart("Cross", bt, Mesh::box({0.03f, 0.36f, 0.12f}), Color::rgb255(225, 40, 40),
                     {side * (W * 0.44f + 0.02f), top + sh.cabinHeight * 0.5f, cabinZ - cabinL * 0.2f});

    // The lamps are 0.34 wide and centred at 0.19 to either side, which leaves a gap of 0.04
    // between red and blue. The sound is the horn clip, looped and raised in pitch, on a source
    // that sits on the body itself.
    if (siren) {
        GameObject* bar = part("Sirens", bt, {0.0f, roofY + 0.05f, cabinZ + cabinL * 0.25f});
        meshPart("Red", bar->transform(), Mesh::roundedBox({0.34f, 0.14f, 0.2f}, 0.04f),
                 Color::rgb255(240, 40, 40), {-0.19f, 0.0f, 0.0f}, glm::vec3(0.0f),
                 Color::rgb255(255, 60, 60, 200));
        meshPart("Blue", bar->transform(), Mesh::roundedBox({0.34f, 0.14f, 0.2f}, 0.04f),
                 Color::rgb255(40, 90, 250), {0.19f, 0.0f, 0.0f}, glm::vec3(0.0f),
                 Color::rgb255(60, 120, 255, 200));
        auto* src = body->AddComponent<AudioSource>();
        src->clip = AudioClips::get("horn");
        src->loop = true;
        src->volume = 0.35f;
        src->pitch = 1.3f;
        src->playOnAwake = true;
    }
    // Handed back switched off; a caller that wants to see the body must activate it.
    body->SetActive(false);
    return body;
}

// Trail pack i: what the tyres leave behind on the exit road.

GameObject* buildTrail(int pack, Transform* parent, float L) {
    // The emitter sits at the tail, half a length behind the parent's origin and slightly above
    // the road.
    GameObject* trail = part("Trail" + std::to_string(pack), parent, {0.0f, 0.15f, -L * 0.5f});
    auto* ps = trail->AddComponent<ParticleSystem>();
    // The preset goes first so that the settings below replace its values. With the burst at 0,
    // particles come from the steady rate alone.
    ps->configure(ParticlePreset::Impact);
    ps->burstCount = 0;
    // Seen from the board camera a car drives 18 units a second: a dense, lasting, wide wake, or
    // the trail the player paid for is a speck or two.
    ps->emissionRate = 70.0f;
    // At 18 units a second and 70 particles a second, one is dropped about every 0.26 units. A
    // life of 0.8 to 1.2 seconds makes the wake roughly 14 to 22 units long, with some 70
    // particles alive at a time.
    ps->lifetime = {0.8f, 1.2f};
    ps->speed = {0.2f, 0.6f};
    ps->startSize = {0.7f, 1.0f};
    ps->endSizeFactor = 1.6f;
    ps->emitRadius = 0.45f;
    ps->drag = 2.0f;
    ps->playOnAwake = true;
    // Unlike the body colours, the pack number does not wrap here: anything other than 0 to 4 gets
    // the bubbles. Cases that set no icons keep whatever the preset chose.
    switch (pack) {
        case 0:
            ps->colors = {Color(0.85f, 0.85f, 0.88f, 0.7f)};
            break;  // plain smoke
        case 1:
            ps->colors = {Color::rgb255(255, 90, 90), Color::rgb255(255, 200, 60),
                          Color::rgb255(90, 220, 120), Color::rgb255(80, 160, 255),
                          Color::rgb255(190, 110, 255)};
            ps->icons = {"square"};
            break;
        case 2:
            ps->colors = {Color::rgb255(255, 120, 170)};
            ps->icons = {"heart"};
            break;
        case 3:
            ps->colors = {Color::rgb255(255, 220, 80)};
            ps->icons = {"star"};
            break;
        case 4:
            ps->colors = {Color::rgb255(255, 140, 30, 220), Color::rgb255(255, 70, 30, 200)};
            break;  // flames
        default:
            ps->colors = {Color::rgb255(150, 230, 255, 180)};  // bubbles
            break;
    }
    trail->SetActive(false);
    return trail;
}

// The template's index picks the colour slot, so templates of the same look can still differ
// within one pack. No siren is requested, so an emergency vehicle made here has neither light bar
// nor sound.
GameObject* buildVehicleLook(Transform* parent, const VehicleTemplate& t, int pack) {
    const Look look = lookOf(t);
    GameObject* body = buildBody(t.name + " pack " + std::to_string(pack), parent, look,
                                 schemeFor(look, pack, t.index), t.cells, false);
    body->SetActive(true);
    return body;
}

// The cell count matters only for placement: it gives the vehicle's length, and so how far back
// the trail starts.
GameObject* buildTrailLook(Transform* parent, int pack, int cells) {
    GameObject* trail = buildTrail(pack, parent, vehicleLength(cells));
    trail->SetActive(true);
    return trail;
}

}  // namespace cs
