/*
 * Builds the vehicles and hurdles of the board in code. Each template keeps its own copy of its
 * record and, when called with a parent, creates a root object, adds collider and components,
 * hangs mesh and particle children below it and returns the root. For a vehicle the movement
 * component is added early, because the part helpers store the objects they create in its fields.
 * Animator triggers are answered by a callback that tilts one child transform and brings it back,
 * so the colliders on the root keep their pose for vehicles.
 */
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
#include "frontend/VehicleLooks.h"
#include "parkingjam/HazardModels.h"
#include "parkingjam/Hurdle.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ShakingArm.h"
#include "parkingjam/StayScript.h"

namespace cs {

using looks::addMesh;
using looks::meshPart;
using looks::part;

namespace {

// A quick tilt and back: how the procedural animation controllers answer their triggers.
void nudge(Transform* t, glm::vec3 tiltEuler, float seconds) {
    // A hurdle without any child parts has nothing to swing and passes null; its triggers then do
    // nothing.
    if (!t) return;
    const glm::vec3 rest = t->localEulerAngles();
    // Each direction takes half of the given time, so 0.3 s becomes 0.15 s out and 0.15 s back.
    // The return tween is created only when the first has completed, so the two never drive the
    // rotation together.
    Tweens::LocalRotate(t, rest + tiltEuler, seconds * 0.5f)
        ->SetEase(Ease::OutQuad)
        ->OnComplete(
            [t, rest, seconds] { Tweens::LocalRotate(t, rest, seconds * 0.5f)->SetEase(Ease::InOutQuad); });
}

// Appends four particle objects to out in the order of the icons, so the index in the list matches
// the digit in the name, such as AngryEmoji0 to AngryEmoji3. Each system gets a single icon, which
// lets a caller choose the emoji by choosing the object.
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

// Slot 0 of the points is the front and slot 1 the back. No positions are passed here, so the two
// differ only in name and slot until something places them.
void buildExitPoints(MovementScript& ms, Transform* root) {
    GameObject* holder = part(vehicle_parts::Points, root);
    const char* names[2] = {"FrontPoint", "BackPoint"};
    for (int i = 0; i < 2; ++i) {
        GameObject* p = part(names[i], holder->transform());
        GameObject* sensor = part("Sensor", p->transform());
        sensor->layer = LayerMask::IgnoreRaycast;  // neither touches nor the water probe see it
        auto* box = sensor->AddComponent<BoxCollider>();
        // As a trigger the sensor reports overlaps without pushing against what enters it.
        box->setIsTrigger(true);
        box->setSize({1.5f, 1.0f, 1.5f});
        // Half the box height, so the sensor reaches from its own origin up to 1.0.
        box->setCenter({0.0f, 0.5f, 0.0f});
        sensor->AddComponent<StayScript>();
        ms.points[static_cast<std::size_t>(i)] = p;
    }
    ms.pointsObj = holder;
}

// bodyTop is the height of the body without the cabin. The arm hangs 0.05 outside the body on the
// -X side and 0.25 above that height.
void buildArm(MovementScript& ms, Transform* root, float bodyTop) {
    GameObject* arm = part(vehicle_parts::Arm, root, {-kVehicleWidth * 0.5f - 0.05f, bodyTop + 0.25f, 0.1f});
    meshPart("Sleeve", arm->transform(), Mesh::capsule(0.09f, 0.55f, 10), Color::rgb255(70, 110, 200),
             {-0.12f, 0.2f, 0.0f}, {0.0f, 0.0f, 30.0f});
    meshPart("Fist", arm->transform(), Mesh::sphere(0.13f, 12), Color::rgb255(240, 190, 150),
             {-0.26f, 0.46f, 0.0f});
    arm->AddComponent<ShakingArm>();
    // Built hidden; whoever wants the gesture has to activate the arm through the movement
    // component's field.
    arm->SetActive(false);
    ms.arm = arm;
}

// Only the Body holder tilts, so the collider and Rigidbody on the root do not move with the
// animation. Left and right roll by 6 degrees about Z, front and back pitch by 6 degrees about X,
// and any other trigger name is ignored. The callback keeps a plain pointer, so the holder must
// live as long as the Animator can fire.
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

// The record is captured by value, so the template can be called repeatedly after the caller's
// record is gone.
Template makeVehicleTemplate(const VehicleTemplate& t) {
    return [t](Transform* parent) -> GameObject* {
        const Look look = lookOf(t);
        const float L = vehicleLength(t.cells);
        const Shape sh = shapeOf(look);
        const float height = sh.bodyHeight + sh.cabinHeight + 0.1f;

        GameObject* root = GameObject::Create(t.name, parent);
        // Switched off before any component or child is attached and not switched on again here,
        // so the caller must activate the vehicle once it is placed and set up.
        root->SetActive(false);
        root->tag = "Draggable";
        root->layer = LayerMask::Vehicles;
        Transform* rt = root->transform();

        auto* box = root->AddComponent<BoxCollider>();
        // Lifted clear of the ground so driving never drags on it.
        box->setSize({kVehicleWidth, height, L});
        // Raising the centre by half the height puts the box's underside exactly at kBodyBottom: a
        // height of 1.2 spans kBodyBottom to kBodyBottom + 1.2.
        box->setCenter({0.0f, kBodyBottom + height * 0.5f, 0.0f});
        auto* rb = root->AddComponent<Rigidbody>();
        // Kinematic, so forces and collisions do not move the body; its motion has to come from
        // code.
        rb->setKinematic(true);
        auto* anim = root->AddComponent<Animator>();
        auto* ms = root->AddComponent<MovementScript>();
        ms->prefabIndex = t.index;
        ms->isCarOutVehicle = t.isCarOutVehicle;
        ms->speed = t.speed;
        ms->FirstPackMaterialIndex = t.FirstPackMaterialIndex;
        // The root lies midway along the body, so half the length is the distance to either
        // bumper.
        ms->frontExplosionEffectDist = L * 0.5f;
        ms->backExplosionEffectDist = L * 0.5f;

        GameObject* bodies = part(vehicle_parts::Body, rt);
        ms->bodyParent = bodies;
        // Both branches create one body per pack under the same holder, so a child's position
        // there is its pack number and the order of creation matters.
        if (t.isCarOutVehicle) {
            // Children 0-2 are the three emergency looks a challenge level picks from; 3-5 repeat them.
            const Look emergency[3] = {Look::Ambulance, Look::PoliceCar, Look::PoliceVan};
            for (int i = 0; i < kVehiclePacks; ++i) {
                // Index 4, for example, gives 4 % 3 = 1, the police car. The scheme is asked for
                // with pack 0 each time, so bodies 1 and 4 are built from equal arguments.
                const Look l = emergency[i % 3];
                buildBody("Body" + std::to_string(i), bodies->transform(), l, schemeFor(l, 0, t.index),
                          t.cells, true);
            }
        } else {
            // Here the shape stays the same and only the pack number given to schemeFor changes.
            for (int i = 0; i < kVehiclePacks; ++i)
                buildBody("Body" + std::to_string(i), bodies->transform(), look, schemeFor(look, i, t.index),
                          t.cells, false);
        }
        // Tilting the holder rather than a single body makes the reaction work whichever pack is
        // on show.
        wireVehicleAnimator(anim, bodies->transform());

        GameObject* trails = part(vehicle_parts::Trails, rt);
        // One trail per pack, in the same order as the bodies; the holder is hidden until driving
        // needs it.
        for (int i = 0; i < kVehiclePacks; ++i) buildTrail(i, trails->transform(), L);
        trails->SetActive(false);
        ms->tyresTrail = trails;

        buildExitPoints(*ms, rt);
        buildArm(*ms, rt, kBodyBottom + sh.bodyHeight);

        // The impact effect sits under an anchor so that its fixed local drop lands at bumper height.
        GameObject* anchor = part("EffectAnchor", rt, {0.0f, 1.25f, 0.0f});
        // The net height is 1.25 - 0.95 = 0.3 above the root, at the nose of the vehicle.
        GameObject* fx = part(vehicle_parts::Impact, anchor->transform(), {0.0f, -0.95f, L * 0.5f});
        fx->AddComponent<ParticleSystem>()->configure(ParticlePreset::Impact);
        ms->explosionEffect = fx;

        // This is 0.4 above the top of the collider. The marker below sits 0.3 lower, which still
        // leaves it 0.1 clear of the collider.
        const float overhead = kBodyBottom + height + 0.4f;
        buildEmojis("AngryEmoji", rt, overhead, {"angry", "sweat", "shock", "angry"}, ms->angryEmojies);
        buildEmojis("HappyEmoji", rt, overhead, {"happy", "heart", "star", "happy"}, ms->happyEmojies);

        GameObject* marker =
            meshPart(vehicle_parts::Highlighter, rt, Mesh::plane({kVehicleWidth + 0.6f, L + 0.6f}),
                     Color::rgb255(255, 230, 60, 150), {0.0f, overhead - 0.3f, 0.0f});
        if (auto* mr = marker->GetComponent<MeshRenderer>()) {
            mr->material.transparent = true;
            mr->material.unlit = true;
            // The marker floats right above the roof, where its shadow would darken the vehicle it
            // points out.
            mr->castShadows = false;
        }
        marker->SetActive(false);
        ms->highlighterSprite = marker;

        // Looks straight down just past the nose, still inside the vehicle's own cells.
        GameObject* probe =
            part(vehicle_parts::Probe, rt, {0.0f, 1.0f, L * 0.5f + 0.1f}, {90.0f, 0.0f, 0.0f});
        // The probe starts 1.0 above the root, higher than a water box, which reaches 0.5 above
        // its own root, so a downward ray enters the water from outside.
        ms->raycastPoint = probe;
        return root;
    };
}

// ---- hurdles ----

namespace {

// Unlike a vehicle, a hurdle root is not deactivated here. The template index is kept on the
// object so that it can be matched to its record.
GameObject* hurdleRoot(const HurdleTemplate& t, Transform* parent) {
    GameObject* root = GameObject::Create(t.name, parent);
    root->tag = t.tag;
    root->AddComponent<HurdleInfo>()->prefabIndex = t.index;
    return root;
}

// Makes the root a solid obstacle. At 1.5 wide in a cell of 2 it leaves 0.25 free on each side, so
// a vehicle in the next lane does not touch it.
void blockCell(GameObject* root, float height) {
    root->layer = LayerMask::Hurdle;
    auto* box = root->AddComponent<BoxCollider>();
    box->setSize({1.5f, height, 1.5f});
    box->setCenter({0.0f, height * 0.5f, 0.0f});
}

void buildCone(Transform* rt) {
    meshPart("Base", rt, Mesh::box({1.0f, 0.08f, 1.0f}), Color::rgb255(240, 110, 30), {0.0f, 0.04f, 0.0f});
    // The height 0.63 is the base's top at 0.08 plus half of the cone's 1.1. The cone must stay
    // the last direct child, since that is the part the triggers tilt; the band hangs under it and
    // tilts along.
    GameObject* cone =
        meshPart("Cone", rt, Mesh::cone(0.42f, 1.1f, 20), Color::rgb255(255, 120, 30), {0, 0.63f, 0});
    meshPart("Band", cone->transform(), Mesh::cylinder(0.27f, 0.16f, 20), Color::rgb255(250, 250, 250),
             {0, 0.05f, 0});
}

// Hands back the bar as the moving part, while the posts stay still.
void buildBarrier(Transform* rt, Transform*& swing) {
    for (float side : {-1.0f, 1.0f})
        meshPart("Post", rt, Mesh::cylinder(0.1f, 0.9f, 12), Color::rgb255(90, 90, 100),
                 {side * 0.7f, 0.45f, 0.0f});
    GameObject* bar = part("Bar", rt, {0.0f, 0.75f, 0.0f});
    // Centres run from -0.64 to 0.64 in steps equal to the stripe width, so the five stripes join
    // without gaps from -0.8 to 0.8, with red at both ends.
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
    // Added last on purpose of order: the last child is what a trigger tilts, so here the flower
    // nods and the box stays put.
    meshPart("Flower", rt, Mesh::sphere(0.12f, 10), Color::rgb255(255, 120, 180), {0.35f, 1.2f, 0.2f});
}

void buildBollard(Transform* rt) {
    meshPart("Post", rt, Mesh::cylinder(0.22f, 1.0f, 16), Color::rgb255(60, 64, 72), {0, 0.5f, 0});
    // A radius 0.01 larger than the post's keeps the two surfaces from coinciding and flickering.
    meshPart("Reflector", rt, Mesh::cylinder(0.23f, 0.12f, 16), Color::rgb255(255, 210, 40), {0, 0.8f, 0},
             glm::vec3(0.0f), Color::rgb255(255, 210, 40, 80));
    // As the last child, the cap is the part that tilts.
    meshPart("Cap", rt, Mesh::sphere(0.22f, 12), Color::rgb255(60, 64, 72), {0, 1.0f, 0});
}

// The box is a trigger so that vehicles can drive into it, and at 2.0 by 2.0 it fills the whole
// cell, unlike the narrower solid hurdles.
void buildWater(GameObject* root, bool fountain) {
    root->layer = LayerMask::Water;
    Transform* rt = root->transform();
    auto* box = root->AddComponent<BoxCollider>();
    box->setIsTrigger(true);
    box->setSize({2.0f, 0.5f, 2.0f});
    box->setCenter({0.0f, 0.25f, 0.0f});
    meshPart("Edge", rt, Mesh::roundedBox({2.0f, 0.1f, 2.0f}, 0.05f), Color::rgb255(200, 190, 170),
             {0, 0.02f, 0});
    // The edge slab tops out at 0.02 + 0.05 = 0.07, so the surface at 0.08 lies just above it and
    // stays visible.
    GameObject* surface =
        meshPart("Surface", rt, Mesh::plane({1.8f, 1.8f}), Color::rgb255(70, 170, 235, 220), {0, 0.08f, 0});
    surface->GetComponent<MeshRenderer>()->material.transparent = true;
    if (fountain) {
        meshPart("Basin", rt, Mesh::cylinder(0.35f, 0.3f, 18), Color::rgb255(210, 205, 195), {0, 0.2f, 0});
        GameObject* spray = part("Spray", rt, {0, 0.4f, 0});
        auto* ps = spray->AddComponent<ParticleSystem>();
        ps->configure(ParticlePreset::Impact);
        // Turns the one-off burst of the preset into a steady spray of 12 particles a second.
        // These settings must follow configure, which would otherwise put the preset's values over
        // them.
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

// The tag is tested before the name: "stream" gives water, any other tag than "Hurdle" gives a
// track marker, and only then does the name choose a model. Water and track markers return early
// and get no Animator here.
Template makeHurdleTemplate(const HurdleTemplate& t) {
    return [t](Transform* parent) -> GameObject* {
        GameObject* root = hurdleRoot(t, parent);
        Transform* rt = root->transform();
        if (t.tag == "stream") {
            // The word may stand anywhere in the name; other stream tiles are still water.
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
            // A name that matches none of these falls back to the cone.
            if (t.name == "planter")
                buildPlanter(rt);
            else if (t.name == "bollard")
                buildBollard(rt);
            else
                buildCone(rt);
            blockCell(root, 1.1f);
            // Takes the part added last, so reordering the meshes in a builder changes what moves.
            swing = root->transform()->childCount() > 0 ? root->child(root->transform()->childCount() - 1)
                                                        : nullptr;
        }
        // The pointer is copied into the callback, so this must come after swing has been chosen.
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
