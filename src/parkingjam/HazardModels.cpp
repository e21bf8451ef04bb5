/*
 * Builds the moving hazards and power-up effects out of primitive meshes, and runs the small
 * per-frame animations that go with them. The template makers return callables that assemble a
 * fresh object tree under a given parent on each call, while the train and its crossing are built
 * directly. The train has to exist before its crossing, because the crossing registers its lamps
 * with the train's component. Two small helpers place the parts, and the behaviour components
 * receive references to the parts they will animate or swap later. Child order, tags and layers
 * set here matter to code that looks objects up by them.
 */
#include "parkingjam/HazardModels.h"

#include <cmath>
#include <string>

#include "engine/Animator.h"
#include "engine/Color.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "frontend/SnapshotCamera.h"
#include "parkingjam/CharacterInfo.h"
#include "parkingjam/MovingObstacles.h"
#include "parkingjam/PowerUps.h"
#include "parkingjam/Waypoints.h"

namespace cs {

namespace {

// Position and angles are local to the parent, with angles in degrees, so a part built under a
// scaled parent is scaled along with it.
GameObject* part(const std::string& name, Transform* parent, glm::vec3 pos = glm::vec3(0.0f),
                 glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->setLocalPosition(pos);
    go->transform()->setLocalEulerAngles(euler);
    return go;
}

// Hands back the renderer, not the object, so a caller can register it or adjust its material
// further, as the train's bodies, the crossing lights and the crusher's beacon do.
MeshRenderer* mesh(const std::string& name, Transform* parent, std::shared_ptr<Mesh> m, Color c,
                   glm::vec3 pos, glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* go = part(name, parent, pos, euler);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = std::move(m);
    mr->material.color = c;
    return mr;
}

// Sizes here are before enlargement; the template maker applies its display scale afterwards.
struct PersonLook {
    Color shirt, trousers, skin, hair;
    float height;  // of the body, feet to the top of the head
};

// The look is chosen by exact name, and a name other than the two tested falls through to the last
// look with its 1.55 body. The accessory branch in makeCharacterTemplate tests the same names, so
// a new kind of pedestrian needs an entry in both places.
PersonLook lookOf(const CharacterTemplate& t) {
    if (t.name == "jogger")
        return {Color::rgb255(255, 90, 60), Color::rgb255(40, 50, 80), Color::rgb255(240, 200, 165),
                Color::rgb255(60, 40, 30), 1.75f};
    if (t.name == "dog walker")
        return {Color::rgb255(70, 160, 90), Color::rgb255(120, 90, 60), Color::rgb255(200, 150, 110),
                Color::rgb255(30, 30, 30), 1.7f};
    return {Color::rgb255(170, 110, 200), Color::rgb255(90, 80, 110), Color::rgb255(245, 210, 180),
            Color::rgb255(235, 235, 240), 1.55f};
}

// A limb hangs from a pivot at its top, so a rotation about X swings it.
GameObject* limb(const std::string& name, Transform* parent, glm::vec3 pivot, float length, float radius,
                 Color c) {
    // The mesh is centred half a length below the pivot, which puts the joint at its top end.
    // Centring it on the pivot would make the limb spin about its middle.
    GameObject* p = part(name, parent, pivot);
    mesh("Mesh", p->transform(), Mesh::capsule(radius, length, 10), c, {0, -length * 0.5f, 0});
    return p;
}

}  // namespace

// ---- pedestrians ----

Template makeCharacterTemplate(const CharacterTemplate& t) {
    // The record is captured by value, so the returned template does not depend on the caller's
    // object staying alive.
    return [t](Transform* parent) -> GameObject* {
        GameObject* root = GameObject::Create(t.name, parent);
        root->AddComponent<CharacterInfo>()->prefabIndex = t.index;

        // Created before the route holder, because the walker must be child 0 and the route child
        // 1.
        GameObject* w = part("Walker", root->transform());
        w->tag = "granny";
        w->layer = LayerMask::Hurdle;
        const PersonLook look = lookOf(t);
        // Drawn larger than life so a person reads next to the cars at the board camera's distance.
        constexpr float kShown = 1.65f;
        auto* box = w->AddComponent<BoxCollider>();
        // The display scale sits on the body child and not on the walker, so the collider has to
        // multiply it in by hand. For the jogger the height is 1.75 * 1.65 = 2.89, and centring
        // the box at half of that puts its base on the ground.
        box->setSize({0.7f * kShown, look.height * kShown, 0.7f * kShown});
        box->setCenter({0.0f, look.height * kShown * 0.5f, 0.0f});
        auto* rb = w->AddComponent<Rigidbody>();
        // Kinematic with gravity off: the walker component sets the movement, and the body still
        // takes part in collision queries.
        rb->setKinematic(true);
        rb->setUseGravity(false);
        // Holds the "Move" flag that WalkCycle reads; without this component the limbs would stay
        // at rest.
        w->AddComponent<Animator>();

        // Body: legs, torso, arms, head. Scaled so the tallest reads at vehicle height.
        Transform* wt = w->transform();
        GameObject* body = part("Body", wt);
        Transform* bt = body->transform();
        // Scaling just this child enlarges the visible figure while the probe and the snapshot
        // camera, which hang from the walker, keep unscaled offsets.
        bt->setLocalScale(glm::vec3(kShown));
        const float legLen = look.height * 0.42f;
        const float torso = look.height * 0.33f;
        auto* cycle = w->AddComponent<WalkCycle>();
        cycle->legL = limb("LegL", bt, {-0.13f, legLen, 0}, legLen - 0.1f, 0.1f, look.trousers);
        cycle->legR = limb("LegR", bt, {0.13f, legLen, 0}, legLen - 0.1f, 0.1f, look.trousers);
        mesh("Torso", bt, Mesh::roundedBox({0.5f, torso, 0.32f}, 0.1f), look.shirt,
             {0, legLen + torso * 0.5f, 0});
        cycle->armL = limb("ArmL", bt, {-0.33f, legLen + torso - 0.05f, 0}, torso, 0.075f, look.shirt);
        cycle->armR = limb("ArmR", bt, {0.33f, legLen + torso - 0.05f, 0}, torso, 0.075f, look.shirt);
        // Legs and torso take 75% of the height and the head adds a fixed size. For the jogger:
        // legs 0.735, torso 0.5775, head centre 1.4825, and the hair tops out at about 1.71, close
        // to the nominal 1.75.
        const float headY = legLen + torso + 0.17f;
        mesh("Head", bt, Mesh::sphere(0.17f, 14), look.skin, {0, headY, 0});
        mesh("Hair", bt, Mesh::sphere(0.175f, 12), look.hair, {0, headY + 0.05f, -0.03f});
        if (t.name == "jogger") {
            // Must be set before the speed scaling further down, which multiplies whatever rate is
            // stored by then.
            cycle->stepsPerSecond = 3.2f;
            mesh("Band", bt, Mesh::cylinder(0.18f, 0.05f, 14), Color::white(), {0, headY + 0.07f, 0});
        } else if (t.name == "dog walker") {
            mesh("Dog", bt, Mesh::roundedBox({0.25f, 0.28f, 0.55f}, 0.1f), Color::rgb255(200, 150, 90),
                 {0.55f, 0.25f, 0.25f});
            mesh("DogHead", bt, Mesh::sphere(0.14f, 10), Color::rgb255(200, 150, 90), {0.55f, 0.42f, 0.55f});
        } else {
            mesh("Bag", bt, Mesh::roundedBox({0.18f, 0.24f, 0.3f}, 0.05f), Color::rgb255(200, 60, 80),
                 {0.42f, legLen + 0.05f, 0.05f});
        }

        // The probe starts just outside the walker's own collider: 0.36 * 1.65 = 0.594 forward
        // against a front face at 0.35 * 1.65 = 0.578. Moving it back inside could make it meet
        // the walker itself.
        GameObject* ray = part("FwdRayPoint", wt, {0.0f, 0.6f, 0.36f * kShown});
        // From 5 up and 4.5 back, a 45 degree pitch passes over the walker's origin at height 0.5,
        // so the figure stays in frame.
        GameObject* snap = part("SnapCam", wt, {0.0f, 5.0f, -4.5f}, {45.0f, 0.0f, 0.0f});
        auto* cam = snap->AddComponent<Camera>();
        cam->fieldOfView = 40.0f;
        snap->AddComponent<SnapshotCamera>();

        PedestrianWalker* walker = nullptr;
        // Any walker name other than "Waypoints1" gets the plain Waypoints behaviour.
        if (t.walker == "Waypoints1")
            walker = w->AddComponent<Waypoints1>();
        else
            walker = w->AddComponent<Waypoints>();
        walker->speed = t.speed;
        walker->fwdRayPoint = ray;
        walker->player = body;
        // A speed of 1.2 leaves the step rate unchanged; at 2.4 the jogger's 3.2 becomes 6.4, so
        // the feet keep pace with the ground covered.
        cycle->stepsPerSecond *= t.speed / 1.2f;

        // Left empty here for the level builder to fill with route points; it has to remain the
        // second child.
        part("Route", root->transform());
        return root;
    };
}

// Blends between standing and walking. The phase advances just while moving, so after a stop the
// limbs settle from where they were, and the next walk resumes from that phase. The cap of 1 on
// the blend factor stops a frame longer than 0.1 s from overshooting the target.
void WalkCycle::Update() {
    auto* anim = GetComponent<Animator>();
    const bool moving = anim && anim->GetBool("Move") && anim->enabled();
    const float dt = Time::deltaTime;
    // The swing fades in and out over a fifth of a second instead of snapping.
    amount_ += ((moving ? 1.0f : 0.0f) - amount_) * std::min(1.0f, dt * 10.0f);
    // Each step is half a sine cycle, hence the factor of pi: at 2.2 steps per second a full
    // left-right cycle takes about 0.91 s.
    if (moving) phase_ += dt * stepsPerSecond * 3.14159265f;
    // Legs peak at 32 degrees and arms at 80% of that, 25.6. Each arm swings with the opposite
    // leg, as in a natural gait.
    const float swing = std::sin(phase_) * 32.0f * amount_;
    auto set = [](const Ref<GameObject>& g, float deg) {
        if (g) g->transform()->setLocalEulerAngles({deg, 0.0f, 0.0f});
    };
    set(legL, swing);
    set(legR, -swing);
    set(armL, -swing * 0.8f);
    set(armR, swing * 0.8f);
}

// ---- the train ----

GameObject* buildTrain(Transform* parent) {
    // Assembles the train from nose to tail and returns it with no crossing lights yet;
    // buildCrossing adds those.
    GameObject* train = part("Train", parent);
    train->tag = "train";
    train->layer = LayerMask::Hurdle;
    auto* th = train->AddComponent<TrainHurdle>();
    Transform* tt = train->transform();
    const Color red = Color::rgb255(215, 50, 50), cream = Color::rgb255(245, 235, 210);
    const Color dark = Color::rgb255(45, 48, 56);
    // The train's origin is its nose; it runs along its local +Z.
    const float locoLen = 4.0f, carLen = 3.6f, gap = 0.3f, h = 1.25f;
    // Running front edge of the next carriage. It goes from 0 to -4.3, -8.2 and finally -12.1 as
    // each length plus gap is taken off.
    float z = 0.0f;
    auto carriage = [&](const std::string& name, float len, Color body, bool loco) {
        const float mid = z - len * 0.5f;
        MeshRenderer* b =
            mesh(name, tt, Mesh::roundedBox({1.6f, h, len}, 0.25f), body, {0, 0.35f + h * 0.5f, mid});
        th->bodies.emplace_back(b);
        mesh(name + "Roof", tt, Mesh::roundedBox({1.5f, 0.15f, len - 0.2f}, 0.07f),
             loco ? Color::rgb255(170, 30, 35) : Color::rgb255(90, 150, 200), {0, 0.35f + h + 0.05f, mid});
        for (float s : {-1.0f, 1.0f}) {
            // The stripe is 0.02 thick and centred at 0.81, so it spans 0.80 to 0.82 and stands
            // just proud of the 1.6 wide body instead of flickering inside its surface.
            mesh(name + "Stripe", tt, Mesh::box({0.02f, 0.22f, len - 0.3f}), loco ? cream : red,
                 {s * 0.81f, 0.35f + h * 0.55f, mid});
            for (float f : {-0.32f, 0.32f})
                mesh(name + "Wheel", tt, Mesh::cylinder(0.28f, 0.15f, 14), dark,
                     {s * 0.72f, 0.28f, mid + f * len}, {0.0f, 0.0f, 90.0f});
        }
        // These parts rely on z still being the locomotive's front edge, so they must come before
        // z is moved back.
        if (loco) {
            mesh("Windscreen", tt, Mesh::box({1.3f, 0.45f, 0.04f}), Color::rgb255(120, 190, 235),
                 {0, 0.35f + h * 0.72f, z + 0.01f});
            mesh("Lamp", tt, Mesh::sphere(0.14f, 10), Color::rgb255(255, 240, 170), {0, 0.6f, z + 0.02f});
            mesh("Chimney", tt, Mesh::cylinder(0.2f, 0.45f, 12), dark, {0, 0.35f + h + 0.25f, z - 0.9f});
        }
        z -= len + gap;
    };
    // The locomotive goes first: it must be at the front of the bodies list for the material setup
    // and the resize below.
    carriage("Locomotive", locoLen, red, true);
    carriage("Carriage1", carLen, cream, false);
    carriage("Carriage2", carLen, cream, false);
    // Takes back the gap added after the last carriage: 12.1 - 0.3 = 11.8.
    th->length = -z - gap;
    // Both looks start from the locomotive's material; the see-through one differs in alpha and
    // the transparent flag.
    th->regularMaterial = th->bodies.front()->material;
    th->transparentMaterial = th->regularMaterial;
    th->transparentMaterial.color = th->transparentMaterial.color.withAlpha(0.3f);
    th->transparentMaterial.transparent = true;
    // The carriages keep their own colours in the opaque look; ChangeMaterial swaps the locomotive's.
    th->bodies.resize(1);

    // The crash picture: from above the locomotive's side, looking at the crossing it is on.
    GameObject* snap = part("SnapCam", tt, {-5.0f, 6.0f, -2.0f}, {45.0f, 90.0f, 0.0f});
    snap->AddComponent<Camera>()->fieldOfView = 45.0f;
    snap->AddComponent<SnapshotCamera>();

    auto* box = train->AddComponent<BoxCollider>();
    // One box spans the whole train from the nose at 0 back to -11.8, so the gaps between
    // carriages are solid too.
    box->setSize({1.6f, h + 0.35f, th->length});
    box->setCenter({0.0f, (h + 0.35f) * 0.5f, -th->length * 0.5f});
    auto* rb = train->AddComponent<Rigidbody>();
    rb->setKinematic(true);
    rb->setUseGravity(false);
    return train;
}

// Appends two lamps per post, four in total, to the train's list; a second call for the same train
// would add another set.
void buildCrossing(TrainHurdle& train, Transform* marker, float halfWidth) {
    // Posts stand between the board and the road, on the near side of the track, facing the camera.
    GameObject* crossing = GameObject::Create("Crossing", marker);
    crossing->transform()->setPosition(marker->position());
    // Identity rotation cancels the marker's turn, so the offsets below run along world axes.
    crossing->transform()->setRotation(glm::quat(1, 0, 0, 0));
    const float rowZ = marker->position().z;
    for (float side : {-1.0f, 1.0f}) {
        // Posts are placed around world x = 0, not around the marker: a half width of 8 puts them
        // at -9.2 and 9.2.
        const glm::vec3 base{side * (halfWidth + 1.2f), 0.0f, rowZ - 1.35f};
        GameObject* post = GameObject::Create("CrossingPost", crossing->transform());
        post->transform()->setPosition(base);
        Transform* pt = post->transform();
        mesh("Pole", pt, Mesh::cylinder(0.09f, 2.2f, 10), Color::rgb255(235, 235, 235), {0, 1.1f, 0});
        mesh("Sign", pt, Mesh::box({1.1f, 0.16f, 0.05f}), Color::white(), {0, 2.1f, 0}, {0, 0, 30});
        mesh("Sign2", pt, Mesh::box({1.1f, 0.16f, 0.05f}), Color::white(), {0, 2.1f, 0}, {0, 0, -30});
        mesh("Board", pt, Mesh::box({0.9f, 0.35f, 0.08f}), Color::rgb255(30, 30, 30), {0, 1.6f, 0});
        for (float lx : {-0.27f, 0.27f}) {
            MeshRenderer* l =
                mesh("Light", pt, Mesh::sphere(0.13f, 10), Color::rgb255(90, 30, 30), {lx, 1.6f, -0.08f});
            train.lights.emplace_back(l);
        }
    }
    // Long rails under the whole run, and sleepers across the part the camera sees.
    GameObject* rails = GameObject::Create("Rails", marker);
    // Centred on the board in x; the marker supplies just the depth of the track.
    rails->transform()->setPosition({0.0f, 0.0f, rowZ});
    rails->transform()->setRotation(glm::quat(1, 0, 0, 0));
    const float len = 2.0f * (halfWidth + 36.0f);
    for (float s : {-0.55f, 0.55f})
        mesh("Rail", rails->transform(), Mesh::box({len, 0.08f, 0.1f}), Color::rgb255(120, 120, 130),
             {0, 0.07f, s});
    // One sleeper per unit, both ends included. A half width of 8 gives n = 40 and 41 sleepers
    // from -20 to 20; a fractional width is truncated, so the row ends up to a unit short on the
    // right.
    const int n = static_cast<int>((halfWidth + 12.0f) * 2.0f / 1.0f);
    for (int i = 0; i <= n; ++i)
        mesh("Sleeper", rails->transform(), Mesh::box({0.25f, 0.05f, 1.5f}), Color::rgb255(110, 80, 50),
             {-(halfWidth + 12.0f) + static_cast<float>(i), 0.025f, 0});
}

// ---- power-up looks ----

Template makeExplosionTemplate() {
    return [](Transform* parent) -> GameObject* {
        GameObject* fx = GameObject::Create("Explosion", parent);
        auto* ps = fx->AddComponent<ParticleSystem>();
        ps->configure(ParticlePreset::Impact);
        ps->burstCount = 28;
        ps->speed = {3.0f, 7.0f};
        ps->startSize = {0.5f, 1.1f};
        ps->spreadAngle = 80.0f;
        ps->gravity = 5.0f;
        // The longest particle life, 0.9, has to stay below the timer's 1.5, or particles would
        // vanish mid-flight.
        ps->lifetime = {0.5f, 0.9f};
        ps->colors = {Color::rgb255(255, 200, 60), Color::rgb255(255, 120, 30), Color::rgb255(240, 60, 40),
                      Color::rgb255(120, 110, 110)};
        ps->playOnAwake = true;
        fx->AddComponent<ExplosionTimer>();
        return fx;
    };
}

Template makeHammerTemplate() {
    return [](Transform* parent) -> GameObject* {
        GameObject* root = GameObject::Create("Hammer", parent);
        auto* hs = root->AddComponent<HammerScript>();
        // Stores a template, not an object, so nothing explodes until the script instantiates it.
        hs->explosion = makeExplosionTemplate();
        // The pivot stands beside the vehicle; the head lands on its roof.
        GameObject* pivot = part("Pivot", root->transform(), {2.6f, 1.6f, 0.0f});
        Transform* pt = pivot->transform();
        // The handle reaches from the pivot to x = -2.6, which cancels the pivot's own 2.6 offset
        // and puts the head above the root. Change one of these and the blow lands off centre.
        mesh("Handle", pt, Mesh::roundedBox({2.6f, 0.28f, 0.28f}, 0.1f), Color::rgb255(170, 110, 60),
             {-1.3f, 0, 0});
        mesh("Head", pt, Mesh::roundedBox({1.1f, 1.1f, 1.9f}, 0.2f), Color::rgb255(120, 125, 140),
             {-2.6f, 0, 0});
        mesh("Band", pt, Mesh::box({1.15f, 1.15f, 0.25f}), Color::rgb255(240, 190, 40), {-2.6f, 0, 0.75f});
        mesh("Band2", pt, Mesh::box({1.15f, 1.15f, 0.25f}), Color::rgb255(240, 190, 40), {-2.6f, 0, -0.75f});
        hs->pivot = pivot;
        return root;
    };
}

Template makeCrusherTemplate() {
    return [](Transform* parent) -> GameObject* {
        GameObject* root = GameObject::Create("Crusher", parent);
        auto* c = root->AddComponent<Crusher>();
        c->explosion = makeExplosionTemplate();
        auto* box = root->AddComponent<BoxCollider>();
        box->setSize({1.9f, 1.6f, 3.2f});
        box->setCenter({0.0f, 0.8f, 0.0f});
        // A trigger reports overlaps without pushing back, so the crusher is not stopped by what
        // it hits.
        box->setIsTrigger(true);
        auto* rb = root->AddComponent<Rigidbody>();
        rb->setUseGravity(false);
        // Unlike the walkers and the train this body is not kinematic, so the constraints are what
        // keep it level and at its height.
        rb->setConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
        Transform* rt = root->transform();
        const Color yellow = Color::rgb255(250, 190, 30), dark = Color::rgb255(50, 52, 58);
        // A road roller: the drum in front, the cab over the rear wheels.
        mesh("Drum", rt, Mesh::cylinder(0.7f, 1.9f, 20), Color::rgb255(150, 155, 165), {0, 0.7f, 1.0f},
             {0, 0, 90});
        mesh("DrumFrame", rt, Mesh::roundedBox({2.0f, 0.35f, 1.2f}, 0.1f), yellow, {0, 1.45f, 1.0f});
        mesh("Chassis", rt, Mesh::roundedBox({1.7f, 0.7f, 2.0f}, 0.2f), yellow, {0, 0.75f, -0.7f});
        mesh("Cab", rt, Mesh::roundedBox({1.3f, 0.9f, 1.1f}, 0.15f), Color::rgb255(130, 200, 240),
             {0, 1.5f, -0.9f});
        mesh("CabRoof", rt, Mesh::roundedBox({1.5f, 0.12f, 1.3f}, 0.05f), yellow, {0, 2.0f, -0.9f});
        for (float s : {-1.0f, 1.0f})
            mesh("Wheel", rt, Mesh::cylinder(0.45f, 0.35f, 16), dark, {s * 0.85f, 0.45f, -1.1f}, {0, 0, 90});
        mesh("Beacon", rt, Mesh::sphere(0.12f, 10), Color::rgb255(255, 140, 0), {0, 2.12f, -0.9f})
            ->material.emissive = Color::rgb255(255, 140, 0, 200);
        return root;
    };
}

// The delay is read once here, so a different lifetime must be set before Start runs.
void ExplosionTimer::Start() {
    Invoke([this] { gameObject()->Destroy(); }, lifetime);
}

void BlockGlow::Update() {
    // k swings between 0 and 1 about every 1.26 s. It comes from the shared clock, so the blocks
    // pulse in step whenever they were created.
    const float k = 0.5f + 0.5f * std::sin(static_cast<float>(Time::realtimeSinceStartup) * 5.0f);
    for (Transform* ch : transform()->children())
        if (auto* mr = ch->gameObject()->GetComponent<MeshRenderer>()) {
            // Glow alpha runs from 0.25 to 0.70 and body alpha from 0.40 to 0.65; the body's own
            // hue is left alone.
            mr->material.emissive = Color(0.4f, 0.8f, 1.0f, 0.25f + 0.45f * k);
            mr->material.color.a = 0.4f + 0.25f * k;
        }
}

}  // namespace cs
