#include "parkingjam/VehicleModels.h"

#include <array>
#include <string>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Color.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Tween.h"
#include "parkingjam/HazardModels.h"
#include "parkingjam/Hurdle.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ShakingArm.h"
#include "parkingjam/StayScript.h"

namespace cs {

namespace {

constexpr int kPacks = 6;
constexpr float kWheelRadius = 0.32f;
constexpr float kBodyBottom = 0.28f;

// ---- small builders ----

GameObject* part(const std::string& name, Transform* parent, glm::vec3 pos = glm::vec3(0.0f),
                 glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->setLocalPosition(pos);
    go->transform()->setLocalEulerAngles(euler);
    return go;
}

MeshRenderer* addMesh(GameObject* go, std::shared_ptr<Mesh> mesh, Color color,
                      Color emissive = Color::clear()) {
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = std::move(mesh);
    mr->material.color = color;
    mr->material.emissive = emissive;
    return mr;
}

GameObject* meshPart(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, Color color,
                     glm::vec3 pos, glm::vec3 euler = glm::vec3(0.0f), Color emissive = Color::clear()) {
    GameObject* go = part(name, parent, pos, euler);
    addMesh(go, std::move(mesh), color, emissive);
    return go;
}

// A quick tilt and back: how the procedural animation controllers answer their triggers.
void nudge(Transform* t, glm::vec3 tiltEuler, float seconds) {
    if (!t) return;
    const glm::vec3 rest = t->localEulerAngles();
    Tweens::LocalRotate(t, rest + tiltEuler, seconds * 0.5f)
        ->SetEase(Ease::OutQuad)
        ->OnComplete(
            [t, rest, seconds] { Tweens::LocalRotate(t, rest, seconds * 0.5f)->SetEase(Ease::InOutQuad); });
}

// ---- colour schemes ----

enum class Look {
    Car,
    Taxi,
    Limousine,
    Van,
    DeliveryVan,
    SchoolBus,
    CityBus,
    Ambulance,
    PoliceCar,
    PoliceVan
};

Look lookOf(const VehicleTemplate& t) {
    if (t.kind == "ambulance") return Look::Ambulance;
    if (t.kind == "police car") return Look::PoliceCar;
    if (t.kind == "police van") return Look::PoliceVan;
    if (t.kind == "bus") return t.name == "school bus" ? Look::SchoolBus : Look::CityBus;
    if (t.kind == "van") return t.cells >= 3 ? Look::DeliveryVan : Look::Van;
    if (t.name == "taxi") return Look::Taxi;
    return t.cells >= 3 ? Look::Limousine : Look::Car;
}

struct Scheme {
    Color body, roof, stripe;
};

// Six packs, each a family of friendly colours; a template picks its own entry by index so a
// board of one pack still reads as many different cars.
const std::array<std::array<Scheme, 4>, kPacks>& packs() {
    static const std::array<std::array<Scheme, 4>, kPacks> p = {{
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

const Color kGlass = Color::rgb255(40, 60, 85);
const Color kTyre = Color::rgb255(34, 34, 38);
const Color kRim = Color::rgb255(200, 200, 205);
const Color kHeadLight = Color::rgb255(255, 250, 220);
const Color kTailLight = Color::rgb255(230, 30, 40);

struct Shape {
    float cabinLength, cabinHeight, cabinOffset;  // fractions of the body length, metres, fraction
    float bodyHeight;
};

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
    return {0.5f, 0.42f, -0.06f, 0.5f};
}

Scheme schemeFor(Look look, int pack, int templateIndex) {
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
    const auto& family = packs()[static_cast<std::size_t>(pack % kPacks)];
    return family[static_cast<std::size_t>(templateIndex % 4)];
}

// One body variant: shell (the variant object's own renderer), cabin, glass, wheels and lights.
GameObject* buildBody(const std::string& name, Transform* parent, Look look, const Scheme& s, int cells,
                      bool siren) {
    const float L = vehicleLength(cells);
    const float W = kVehicleWidth;
    const Shape sh = shapeOf(look);
    const float bodyY = kBodyBottom + sh.bodyHeight * 0.5f;
    GameObject* body = part(name, parent, glm::vec3(0.0f, bodyY, 0.0f));
    addMesh(body, Mesh::roundedBox({W, sh.bodyHeight, L}, 0.16f), s.body);
    Transform* bt = body->transform();

    const float top = sh.bodyHeight * 0.5f;
    const float cabinL = L * sh.cabinLength;
    const float cabinZ = L * sh.cabinOffset;
    meshPart("Cabin", bt, Mesh::roundedBox({W * 0.88f, sh.cabinHeight, cabinL}, 0.14f), s.roof,
             {0.0f, top + sh.cabinHeight * 0.5f - 0.02f, cabinZ});
    // A band of glass just proud of the cabin all round, under the roof.
    meshPart("Windows", bt, Mesh::roundedBox({W * 0.9f, sh.cabinHeight * 0.55f, cabinL + 0.04f}, 0.08f),
             kGlass, {0.0f, top + sh.cabinHeight * 0.45f, cabinZ});
    meshPart("Stripe", bt, Mesh::box({W + 0.02f, 0.08f, L * 0.8f}), s.stripe, {0.0f, 0.02f, 0.0f});

    // Wheels: two axles on cars and vans, a third on buses and the long vans.
    std::vector<float> axles = {L * 0.5f - 0.62f, -(L * 0.5f - 0.62f)};
    if (cells >= 3 && (look == Look::SchoolBus || look == Look::CityBus))
        axles.push_back(-(L * 0.5f - 1.35f));
    const float wheelY = kWheelRadius - bodyY;
    int n = 0;
    for (float z : axles)
        for (float side : {-1.0f, 1.0f}) {
            GameObject* w =
                meshPart("Wheel" + std::to_string(n++), bt, Mesh::cylinder(kWheelRadius, 0.26f, 16), kTyre,
                         {side * (W * 0.5f - 0.1f), wheelY, z}, {0.0f, 0.0f, 90.0f});
            meshPart("Rim", w->transform(), Mesh::cylinder(kWheelRadius * 0.55f, 0.28f, 12), kRim,
                     glm::vec3(0.0f));
        }

    for (float side : {-1.0f, 1.0f}) {
        meshPart(side < 0 ? "HeadLightL" : "HeadLightR", bt, Mesh::roundedBox({0.32f, 0.14f, 0.06f}, 0.03f),
                 kHeadLight, {side * (W * 0.5f - 0.28f), 0.05f, L * 0.5f}, glm::vec3(0.0f),
                 kHeadLight.withAlpha(0.8f));
        meshPart(side < 0 ? "TailLightL" : "TailLightR", bt, Mesh::roundedBox({0.3f, 0.12f, 0.06f}, 0.03f),
                 kTailLight, {side * (W * 0.5f - 0.26f), 0.05f, -L * 0.5f}, glm::vec3(0.0f),
                 kTailLight.withAlpha(0.6f));
    }

    const float roofY = top + sh.cabinHeight;
    if (look == Look::Taxi)
        meshPart("TaxiSign", bt, Mesh::roundedBox({0.5f, 0.16f, 0.25f}, 0.05f), Color::rgb255(255, 250, 230),
                 {0.0f, roofY + 0.06f, cabinZ}, glm::vec3(0.0f), Color::rgb255(255, 240, 160, 120));
    if (look == Look::SchoolBus || look == Look::CityBus)
        meshPart("DestinationBoard", bt, Mesh::box({W * 0.6f, 0.16f, 0.05f}), Color::rgb255(20, 20, 20),
                 {0.0f, top + sh.cabinHeight * 0.8f, cabinZ + cabinL * 0.5f + 0.01f}, glm::vec3(0.0f),
                 Color::rgb255(255, 170, 0, 140));
    if (look == Look::Ambulance)
        for (float side : {-1.0f, 1.0f})
            meshPart("Cross", bt, Mesh::box({0.03f, 0.36f, 0.12f}), Color::rgb255(225, 40, 40),
                     {side * (W * 0.44f + 0.02f), top + sh.cabinHeight * 0.5f, cabinZ - cabinL * 0.2f});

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
    body->SetActive(false);
    return body;
}

// Trail pack i: what the tyres leave behind on the exit road.
GameObject* buildTrail(int pack, Transform* parent, float L) {
    GameObject* trail = part("Trail" + std::to_string(pack), parent, {0.0f, 0.15f, -L * 0.5f});
    auto* ps = trail->AddComponent<ParticleSystem>();
    ps->configure(ParticlePreset::Impact);
    ps->burstCount = 0;
    ps->emissionRate = 24.0f;
    ps->lifetime = {0.5f, 0.8f};
    ps->speed = {0.2f, 0.6f};
    ps->startSize = {0.25f, 0.4f};
    ps->endSizeFactor = 1.8f;
    ps->drag = 2.0f;
    ps->playOnAwake = true;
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

void buildEmojis(const char* groupName, Transform* parent, float y, const std::array<const char*, 4>& icons,
                 std::vector<Ref<GameObject>>& out) {
    GameObject* group = part(groupName, parent, {0.0f, y, 0.0f});
    for (int i = 0; i < 4; ++i) {
        GameObject* e = part(std::string(groupName) + std::to_string(i), group->transform());
        e->AddComponent<ParticleSystem>()->configure(ParticlePreset::Emoji,
                                                     {icons[static_cast<std::size_t>(i)]});
        out.emplace_back(e);
    }
}

void buildExitPoints(MovementScript& ms, Transform* root) {
    GameObject* holder = part(vehicle_parts::Points, root);
    const char* names[2] = {"FrontPoint", "BackPoint"};
    for (int i = 0; i < 2; ++i) {
        GameObject* p = part(names[i], holder->transform());
        GameObject* sensor = part("Sensor", p->transform());
        sensor->layer = LayerMask::IgnoreRaycast;  // neither touches nor the water probe see it
        auto* box = sensor->AddComponent<BoxCollider>();
        box->setIsTrigger(true);
        box->setSize({1.5f, 1.0f, 1.5f});
        box->setCenter({0.0f, 0.5f, 0.0f});
        sensor->AddComponent<StayScript>();
        ms.points[static_cast<std::size_t>(i)] = p;
    }
    ms.pointsObj = holder;
}

void buildArm(MovementScript& ms, Transform* root, float bodyTop) {
    GameObject* arm = part(vehicle_parts::Arm, root, {-kVehicleWidth * 0.5f - 0.05f, bodyTop + 0.25f, 0.1f});
    meshPart("Sleeve", arm->transform(), Mesh::capsule(0.09f, 0.55f, 10), Color::rgb255(70, 110, 200),
             {-0.12f, 0.2f, 0.0f}, {0.0f, 0.0f, 30.0f});
    meshPart("Fist", arm->transform(), Mesh::sphere(0.13f, 12), Color::rgb255(240, 190, 150),
             {-0.26f, 0.46f, 0.0f});
    arm->AddComponent<ShakingArm>();
    arm->SetActive(false);
    ms.arm = arm;
}

void wireVehicleAnimator(Animator* anim, Transform* body) {
    anim->onTrigger = [body](const std::string& name) {
        if (name == "left")
            nudge(body, {0.0f, 0.0f, 6.0f}, 0.3f);
        else if (name == "right")
            nudge(body, {0.0f, 0.0f, -6.0f}, 0.3f);
        else if (name == "front")
            nudge(body, {6.0f, 0.0f, 0.0f}, 0.3f);
        else if (name == "back")
            nudge(body, {-6.0f, 0.0f, 0.0f}, 0.3f);
    };
}

}  // namespace

GameObject* buildVehicleLook(Transform* parent, const VehicleTemplate& t, int pack) {
    const Look look = lookOf(t);
    GameObject* body = buildBody(t.name + " pack " + std::to_string(pack), parent, look,
                                 schemeFor(look, pack, t.index), t.cells, false);
    body->SetActive(true);
    return body;
}

GameObject* buildTrailLook(Transform* parent, int pack, int cells) {
    GameObject* trail = buildTrail(pack, parent, vehicleLength(cells));
    trail->SetActive(true);
    return trail;
}

Template makeVehicleTemplate(const VehicleTemplate& t) {
    return [t](Transform* parent) -> GameObject* {
        const Look look = lookOf(t);
        const float L = vehicleLength(t.cells);
        const Shape sh = shapeOf(look);
        const float height = sh.bodyHeight + sh.cabinHeight + 0.1f;

        GameObject* root = GameObject::Create(t.name, parent);
        root->SetActive(false);
        root->tag = "Draggable";
        root->layer = LayerMask::Vehicles;
        Transform* rt = root->transform();

        auto* box = root->AddComponent<BoxCollider>();
        // Lifted clear of the ground so driving never drags on it.
        box->setSize({kVehicleWidth, height, L});
        box->setCenter({0.0f, kBodyBottom + height * 0.5f, 0.0f});
        auto* rb = root->AddComponent<Rigidbody>();
        rb->setKinematic(true);
        auto* anim = root->AddComponent<Animator>();
        auto* ms = root->AddComponent<MovementScript>();
        ms->prefabIndex = t.index;
        ms->isCarOutVehicle = t.isCarOutVehicle;
        ms->speed = t.speed;
        ms->FirstPackMaterialIndex = t.FirstPackMaterialIndex;
        ms->frontExplosionEffectDist = L * 0.5f;
        ms->backExplosionEffectDist = L * 0.5f;

        GameObject* bodies = part(vehicle_parts::Body, rt);
        ms->bodyParent = bodies;
        if (t.isCarOutVehicle) {
            // Children 0-2 are the three emergency looks a challenge level picks from; 3-5 repeat them.
            const Look emergency[3] = {Look::Ambulance, Look::PoliceCar, Look::PoliceVan};
            for (int i = 0; i < kPacks; ++i) {
                const Look l = emergency[i % 3];
                buildBody("Body" + std::to_string(i), bodies->transform(), l, schemeFor(l, 0, t.index),
                          t.cells, true);
            }
        } else {
            for (int i = 0; i < kPacks; ++i)
                buildBody("Body" + std::to_string(i), bodies->transform(), look, schemeFor(look, i, t.index),
                          t.cells, false);
        }
        wireVehicleAnimator(anim, bodies->transform());

        GameObject* trails = part(vehicle_parts::Trails, rt);
        for (int i = 0; i < kPacks; ++i) buildTrail(i, trails->transform(), L);
        trails->SetActive(false);
        ms->tyresTrail = trails;

        buildExitPoints(*ms, rt);
        buildArm(*ms, rt, kBodyBottom + sh.bodyHeight);

        // The impact effect sits under an anchor so that its fixed local drop lands at bumper height.
        GameObject* anchor = part("EffectAnchor", rt, {0.0f, 1.25f, 0.0f});
        GameObject* fx = part(vehicle_parts::Impact, anchor->transform(), {0.0f, -0.95f, L * 0.5f});
        fx->AddComponent<ParticleSystem>()->configure(ParticlePreset::Impact);
        ms->explosionEffect = fx;

        const float overhead = kBodyBottom + height + 0.4f;
        buildEmojis("AngryEmoji", rt, overhead, {"angry", "sweat", "shock", "angry"}, ms->angryEmojies);
        buildEmojis("HappyEmoji", rt, overhead, {"happy", "heart", "star", "happy"}, ms->happyEmojies);

        GameObject* marker =
            meshPart(vehicle_parts::Highlighter, rt, Mesh::plane({kVehicleWidth + 0.6f, L + 0.6f}),
                     Color::rgb255(255, 230, 60, 150), {0.0f, overhead - 0.3f, 0.0f});
        if (auto* mr = marker->GetComponent<MeshRenderer>()) {
            mr->material.transparent = true;
            mr->material.unlit = true;
            mr->castShadows = false;
        }
        marker->SetActive(false);
        ms->highlighterSprite = marker;

        // Looks straight down just past the nose, still inside the vehicle's own cells.
        GameObject* probe =
            part(vehicle_parts::Probe, rt, {0.0f, 1.0f, L * 0.5f + 0.1f}, {90.0f, 0.0f, 0.0f});
        ms->raycastPoint = probe;
        return root;
    };
}

// ---- hurdles ----

namespace {

GameObject* hurdleRoot(const HurdleTemplate& t, Transform* parent) {
    GameObject* root = GameObject::Create(t.name, parent);
    root->tag = t.tag;
    root->AddComponent<HurdleInfo>()->prefabIndex = t.index;
    return root;
}

void blockCell(GameObject* root, float height) {
    root->layer = LayerMask::Hurdle;
    auto* box = root->AddComponent<BoxCollider>();
    box->setSize({1.5f, height, 1.5f});
    box->setCenter({0.0f, height * 0.5f, 0.0f});
}

void buildCone(Transform* rt) {
    meshPart("Base", rt, Mesh::box({1.0f, 0.08f, 1.0f}), Color::rgb255(240, 110, 30), {0.0f, 0.04f, 0.0f});
    GameObject* cone =
        meshPart("Cone", rt, Mesh::cone(0.42f, 1.1f, 20), Color::rgb255(255, 120, 30), {0, 0.63f, 0});
    meshPart("Band", cone->transform(), Mesh::cylinder(0.27f, 0.16f, 20), Color::rgb255(250, 250, 250),
             {0, 0.05f, 0});
}

void buildBarrier(Transform* rt, Transform*& swing) {
    for (float side : {-1.0f, 1.0f})
        meshPart("Post", rt, Mesh::cylinder(0.1f, 0.9f, 12), Color::rgb255(90, 90, 100),
                 {side * 0.7f, 0.45f, 0.0f});
    GameObject* bar = part("Bar", rt, {0.0f, 0.75f, 0.0f});
    for (int i = 0; i < 5; ++i)
        meshPart("Stripe" + std::to_string(i), bar->transform(), Mesh::box({0.32f, 0.22f, 0.12f}),
                 i % 2 ? Color::rgb255(250, 250, 250) : Color::rgb255(230, 40, 40),
                 {-0.64f + 0.32f * i, 0.0f, 0.0f});
    swing = bar->transform();
}

void buildPlanter(Transform* rt) {
    meshPart("Box", rt, Mesh::roundedBox({1.4f, 0.6f, 1.4f}, 0.08f), Color::rgb255(150, 100, 60),
             {0, 0.3f, 0});
    meshPart("Soil", rt, Mesh::box({1.25f, 0.05f, 1.25f}), Color::rgb255(80, 55, 35), {0, 0.6f, 0});
    const glm::vec3 bushes[3] = {{-0.3f, 0.85f, -0.25f}, {0.3f, 0.9f, 0.1f}, {-0.15f, 0.8f, 0.35f}};
    for (int i = 0; i < 3; ++i)
        meshPart("Bush" + std::to_string(i), rt, Mesh::sphere(0.35f, 14), Color::rgb255(70, 160, 80),
                 bushes[i]);
    meshPart("Flower", rt, Mesh::sphere(0.12f, 10), Color::rgb255(255, 120, 180), {0.35f, 1.2f, 0.2f});
}

void buildBollard(Transform* rt) {
    meshPart("Post", rt, Mesh::cylinder(0.22f, 1.0f, 16), Color::rgb255(60, 64, 72), {0, 0.5f, 0});
    meshPart("Reflector", rt, Mesh::cylinder(0.23f, 0.12f, 16), Color::rgb255(255, 210, 40), {0, 0.8f, 0},
             glm::vec3(0.0f), Color::rgb255(255, 210, 40, 80));
    meshPart("Cap", rt, Mesh::sphere(0.22f, 12), Color::rgb255(60, 64, 72), {0, 1.0f, 0});
}

void buildWater(GameObject* root, bool fountain) {
    root->layer = LayerMask::Water;
    Transform* rt = root->transform();
    auto* box = root->AddComponent<BoxCollider>();
    box->setIsTrigger(true);
    box->setSize({2.0f, 0.5f, 2.0f});
    box->setCenter({0.0f, 0.25f, 0.0f});
    meshPart("Edge", rt, Mesh::roundedBox({2.0f, 0.1f, 2.0f}, 0.05f), Color::rgb255(200, 190, 170),
             {0, 0.02f, 0});
    GameObject* surface =
        meshPart("Surface", rt, Mesh::plane({1.8f, 1.8f}), Color::rgb255(70, 170, 235, 220), {0, 0.08f, 0});
    surface->GetComponent<MeshRenderer>()->material.transparent = true;
    if (fountain) {
        meshPart("Basin", rt, Mesh::cylinder(0.35f, 0.3f, 18), Color::rgb255(210, 205, 195), {0, 0.2f, 0});
        GameObject* spray = part("Spray", rt, {0, 0.4f, 0});
        auto* ps = spray->AddComponent<ParticleSystem>();
        ps->configure(ParticlePreset::Impact);
        ps->burstCount = 0;
        ps->emissionRate = 12.0f;
        ps->spreadAngle = 15.0f;
        ps->speed = {2.0f, 2.6f};
        ps->gravity = 6.0f;
        ps->drag = 0.5f;
        ps->colors = {Color::rgb255(200, 235, 255, 200)};
        ps->playOnAwake = true;
    }
}

void buildTrack(Transform* rt) {
    // The rails and the crossing are laid when the train starts: they span the row of the board
    // the marker stands beside, which the template cannot know.
    buildTrain(rt);
}

}  // namespace

Template makeHurdleTemplate(const HurdleTemplate& t) {
    return [t](Transform* parent) -> GameObject* {
        GameObject* root = hurdleRoot(t, parent);
        Transform* rt = root->transform();
        if (t.tag == "stream") {
            buildWater(root, t.name.find("fountain") != std::string::npos);
            return root;
        }
        if (t.tag != "Hurdle") {
            // The track marker: the train runs from it along the row, with a collider of its own.
            buildTrack(rt);
            return root;
        }
        auto* anim = root->AddComponent<Animator>();
        Transform* swing = nullptr;
        if (t.name == "barrier") {
            root->AddComponent<Hurdle>();
            buildBarrier(rt, swing);
            blockCell(root, 1.0f);
        } else {
            if (t.name == "planter")
                buildPlanter(rt);
            else if (t.name == "bollard")
                buildBollard(rt);
            else
                buildCone(rt);
            blockCell(root, 1.1f);
            swing = root->transform()->childCount() > 0 ? root->child(root->transform()->childCount() - 1)
                                                        : nullptr;
        }
        anim->onTrigger = [swing](const std::string& name) {
            if (name == "up")
                nudge(swing, {-12.0f, 0.0f, 0.0f}, 0.35f);
            else if (name == "down")
                nudge(swing, {12.0f, 0.0f, 0.0f}, 0.35f);
            else if (name == "left")
                nudge(swing, {0.0f, 0.0f, 12.0f}, 0.35f);
            else if (name == "right")
                nudge(swing, {0.0f, 0.0f, -12.0f}, 0.35f);
        };
        return root;
    };
}

}  // namespace cs
