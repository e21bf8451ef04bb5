/*
 * Builds the board's roads, paving, spots and cars from simple meshes. Each public builder creates
 * a root under the given parent and hangs the parts below it in local coordinates, so moving the
 * root moves the whole model. Flat pieces are stacked by small height steps that keep their top
 * faces apart. Numbers are decals whose textures are made once and shared.
 */
#include "hexa/HexaModels.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <stb/stb_easy_font.h>

#include "engine/Particles.h"
#include "engine/Render.h"
#include "hexa/Node.h"
#include "hexa/data/HexaLevelData.h"

namespace cs::hexa_art {

namespace {

const Color kAsphalt = Color::rgb255(0x4A, 0x52, 0x5E);
const Color kAsphaltEdge = Color::rgb255(0x3A, 0x41, 0x4B);
const Color kMarking = Color::rgb255(0xF4, 0xF6, 0xF8);
const Color kGlass = Color::rgb255(40, 60, 85);
const Color kTyre = Color::rgb255(34, 34, 38);

GameObject* meshPart(Transform* parent, const std::string& name, std::shared_ptr<Mesh> mesh, Color color,
                     glm::vec3 pos, glm::vec3 euler = glm::vec3(0.0f), bool shadows = true) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->setLocalPosition(pos);
    go->transform()->setLocalEulerAngles(euler);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = std::move(mesh);
    mr->material.color = color;
    mr->castShadows = shadows;
    return go;
}

Color mix(Color a, Color b, float t) {
    // Alpha is forced to 1 so that a blend with a translucent colour still gives a solid one.
    return lerp(a, b, t).withAlpha(1.0f);
}

// A number in white on a clear square, drawn once per number with the easy font's quads. Rows go
// in bottom first: the renderer samples this texture's first row at the decal's far (-Z) edge.
std::shared_ptr<Texture> numberTexture(int number) {
    // The cache holds its textures until the program ends, and decals with the same number share
    // one. Tints therefore belong in the material, because a changed pixel would show on all of
    // them.
    static std::map<int, std::shared_ptr<Texture>> cache;
    if (auto it = cache.find(number); it != cache.end()) return it->second;
    constexpr int N = 64;
    auto tex = std::make_shared<Texture>(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) tex->setPixel(x, y, Color(1, 1, 1, 0));
    std::string text = std::to_string(number);
    // The font writes 64 bytes per quad, so this buffer has room for 64 quads.
    std::vector<char> buf(4096);
    const int quads =
        stb_easy_font_print(0, 0, text.data(), nullptr, buf.data(), static_cast<int>(buf.size()));
    const float w = static_cast<float>(stb_easy_font_width(text.data()));
    const float h = 7.0f;  // the font's cap height
    // The number is fitted into 40 of the 64 pixels both ways. Text 14 units wide is limited by
    // width to 40 / 14 = 2.86, while text 5 units wide is limited by height to 40 / 7 = 5.71.
    const float scale = std::min(40.0f / std::max(w, 1.0f), 40.0f / h);
    const float ox = (N - w * scale) * 0.5f, oy = (N - h * scale) * 0.5f;
    const auto* v = reinterpret_cast<const float*>(buf.data());
    for (int q = 0; q < quads; ++q) {
        // A vertex is 16 bytes, three float coordinates and a packed colour, so it spans four
        // floats and a quad sixteen. Only x and y are read.
        const float* a = v + q * 16;
        // The font's segments are upright rectangles, so the bounds of the four corners describe
        // the quad exactly.
        float x0 = a[0], x1 = a[0], y0 = a[1], y1 = a[1];
        for (int k = 1; k < 4; ++k) {
            x0 = std::min(x0, a[k * 4]), x1 = std::max(x1, a[k * 4]);
            y0 = std::min(y0, a[k * 4 + 1]), y1 = std::max(y1, a[k * 4 + 1]);
        }
        for (int y = static_cast<int>(oy + y0 * scale); y < static_cast<int>(oy + y1 * scale + 0.5f); ++y)
            for (int x = static_cast<int>(ox + x0 * scale); x < static_cast<int>(ox + x1 * scale + 0.5f); ++x)
                if (x >= 0 && y >= 0 && x < N && y < N) tex->setPixel(x, N - 1 - y, Color::white());
    }
    tex->markChanged();
    cache[number] = tex;
    return tex;
}

// A flat decal facing up; the top of the number points along +Z of the parent (up on screen).
void decal(Transform* parent, int number, float size, float y, Color tint) {
    // The digits fill at most 40 / 64 of the plane, so a size of 0.9 gives a number about 0.56
    // tall.
    GameObject* d = meshPart(parent, "Number", Mesh::plane({size, size}), tint, {0.0f, y, 0.0f},
                             {0.0f, 0.0f, 0.0f}, false);
    auto* mr = d->GetComponent<MeshRenderer>();
    mr->material.texture = numberTexture(number);
    mr->material.transparent = true;
    // Unlit keeps the number equally bright under any lighting, and transparency lets the surface
    // show through the texture's clear pixels.
    mr->material.unlit = true;
    mr->receiveShadows = false;
}

}  // namespace

Color colorFromHex(const std::string& hex) {
    // These start values, a soft red, remain for any component the parser leaves untouched.
    float r = 0.9f, g = 0.35f, b = 0.35f;
    hexa::parseHexColor(hex, r, g, b);
    return Color(r, g, b, 1.0f);
}

GameObject* buildRoad(Transform* parent, const std::string& name, glm::vec3 a, glm::vec3 b, int layer) {
    GameObject* road = GameObject::Create(name, parent);
    const glm::vec3 d = b - a;
    // Only X and Z count, so a height difference between the ends is ignored and the road lies
    // flat.
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    // The meshes run along local Z, hence atan2 with x first: a road towards +Z has yaw 0 and one
    // towards +X has 90.
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    // Later layers sit a hair higher, so where two roads meet at a spot one is cleanly on top.
    const float y = 0.012f + 0.002f * static_cast<float>(layer);
    road->transform()->setLocalPosition({(a.x + b.x) * 0.5f, y, (a.z + b.z) * 0.5f});
    road->transform()->setLocalEulerAngles({0.0f, yaw, 0.0f});
    Transform* rt = road->transform();
    // The kerb shows 0.08 on each side. Above the road's origin its top is at 0.01, the asphalt's
    // at 0.02 and the dashes' at 0.0255, so no two faces coincide.
    meshPart(rt, "Kerb", Mesh::box({kRoadWidth + 0.16f, 0.02f, len}), kAsphaltEdge, {0, 0, 0}, {}, false);
    meshPart(rt, "Asphalt", Mesh::box({kRoadWidth, 0.03f, len}), kAsphalt, {0, 0.005f, 0}, {}, false);
    // Dashes along the middle, clear of the spots at both ends.
    const float free = len - 2.0f * kSpotRadius;
    // A free length of 2.5 gives 4 dashes, spaced 0.625 apart with the first at -0.9375. When the
    // spots leave no free length the count is 0, and the division by it in the loop is never
    // reached.
    const int dashes = std::max(0, static_cast<int>(free / 0.55f));
    for (int i = 0; i < dashes; ++i) {
        const float z = -free * 0.5f + (static_cast<float>(i) + 0.5f) * (free / static_cast<float>(dashes));
        meshPart(rt, "Dash", Mesh::box({0.08f, 0.035f, 0.26f}), kMarking, {0, 0.008f, z}, {}, false);
    }
    return road;
}

GameObject* buildPad(Transform* parent, float minX, float minZ, float maxX, float maxZ) {
    GameObject* pad = GameObject::Create("Pad", parent);
    // The border's top comes out at y = 0 and the slightly thicker paving's at 0.01, just under
    // the kerb top of the lowest road at 0.022.
    pad->transform()->setLocalPosition({(minX + maxX) * 0.5f, -0.05f, (minZ + maxZ) * 0.5f});
    const glm::vec3 size{maxX - minX, 0.1f, maxZ - minZ};
    meshPart(pad->transform(), "Border", Mesh::roundedBox(size + glm::vec3(0.5f, 0.0f, 0.5f), 1.2f),
             Color::rgb255(0xC9, 0xCF, 0xD6), {0, 0, 0}, {}, false);
    meshPart(pad->transform(), "Paving", Mesh::roundedBox(size + glm::vec3(0.0f, 0.02f, 0.0f), 1.0f),
             Color::rgb255(0xE4, 0xE8, 0xEC), {0, 0.0f, 0}, {}, false);
    return pad;
}

GameObject* buildSpot(Transform* parent, const std::string& name, bool emptyGoal, Color color, int number) {
    GameObject* spot = GameObject::Create(name, parent);
    Transform* st = spot->transform();
    // Rim, ring and pad are 0.05, 0.06 and 0.07 high and each is raised by half its height. They
    // share a base, and every narrower disc rises above the wider one around it.
    meshPart(st, "Rim", Mesh::cylinder(kSpotRadius + 0.08f, 0.05f, 40), kAsphaltEdge, {0, 0.025f, 0}, {},
             false);
    // An empty goal keeps the neutral marking colours; `color` and `number` have no effect on it.
    if (emptyGoal) {
        meshPart(st, "Ring", Mesh::cylinder(kSpotRadius, 0.06f, 40), kMarking, {0, 0.03f, 0}, {}, false);
        meshPart(st, "Pad", Mesh::cylinder(kSpotRadius - 0.1f, 0.07f, 40), kAsphalt, {0, 0.035f, 0}, {},
                 false);
    } else {
        // The pad is inset by 0.16 here instead of 0.1, which leaves a wider band of the spot's
        // colour.
        meshPart(st, "Ring", Mesh::cylinder(kSpotRadius, 0.06f, 40), color, {0, 0.03f, 0}, {}, false);
        meshPart(st, "Pad", Mesh::cylinder(kSpotRadius - 0.16f, 0.07f, 40), mix(kAsphalt, color, 0.45f),
                 {0, 0.035f, 0}, {}, false);
        if (number > 0) {
            decal(st, number, 0.9f, 0.075f, Color::white());
            // A badge on the rim, outside any parked car's outline, so the number still shows
            // while a car stands on the spot.
            GameObject* badge =
                meshPart(st, "Badge", Mesh::cylinder(0.3f, 0.08f, 24), mix(color, Color::black(), 0.15f),
                         {0.74f, 0.04f, -0.74f}, {}, false);
            // The height is relative to the badge's centre: its top is at 0.04, so 0.045 puts the
            // number just above it.
            decal(badge->transform(), number, 0.42f, 0.045f, Color::white());
        }
    }
    return spot;
}

GameObject* buildCar(Transform* parent, const std::string& name, Color color, int number) {
    GameObject* car = GameObject::Create(name, parent);
    car->tag = "HexaVehicle";
    Transform* ct = car->transform();

    // The visible parts hang under Body, while the drive effect is its sibling, so changes to
    // Body's transform do not reach the effect. The front of the car is +Z.
    GameObject* body = GameObject::Create("Body", ct);
    body->AddComponent<SortingOrder>();
    Transform* bt = body->transform();
    const float W = 0.98f, L = 1.66f;
    meshPart(bt, "Shell", Mesh::roundedBox({W, 0.36f, L}, 0.14f), color, {0, 0.36f, 0});
    meshPart(bt, "Cabin", Mesh::roundedBox({W * 0.82f, 0.3f, L * 0.5f}, 0.12f),
             mix(color, Color::white(), 0.25f), {0, 0.64f, -0.08f});
    meshPart(bt, "Windscreen", Mesh::roundedBox({W * 0.74f, 0.22f, 0.08f}, 0.03f), kGlass,
             {0, 0.64f, L * 0.17f});
    meshPart(bt, "RearWindow", Mesh::roundedBox({W * 0.74f, 0.2f, 0.08f}, 0.03f), kGlass,
             {0, 0.64f, -L * 0.33f});
    for (int i = 0; i < 4; ++i) {
        // Wheel 0 sits at x = -0.45, z = 0.498. With half its 0.16 width added it reaches 0.53,
        // sticking out 0.04 past the shell's side at 0.49.
        const float x = (i % 2 ? 1.0f : -1.0f) * (W * 0.5f - 0.04f), z = (i < 2 ? 1.0f : -1.0f) * L * 0.3f;
        // The turn of 90 degrees about Z lays the cylinder's axis across the car.
        meshPart(bt, "Wheel", Mesh::cylinder(0.2f, 0.16f, 16), kTyre, {x, 0.22f, z}, {0.0f, 0.0f, 90.0f});
    }
    for (float x : {-0.3f, 0.3f}) {
        GameObject* lamp = meshPart(bt, "HeadLight", Mesh::box({0.18f, 0.08f, 0.04f}),
                                    Color::rgb255(255, 250, 220), {x, 0.4f, L * 0.5f + 0.01f});
        lamp->GetComponent<MeshRenderer>()->material.emissive = Color(1, 1, 0.8f, 0.6f);
        meshPart(bt, "TailLight", Mesh::box({0.16f, 0.07f, 0.04f}), Color::rgb255(230, 30, 40),
                 {x, 0.4f, -L * 0.5f - 0.01f});
    }
    // The cabin's top is at 0.64 + 0.15 = 0.79, so the number lies 0.01 above the roof.
    if (number > 0) decal(bt, number, 0.55f, 0.8f, Color::white());

    GameObject* fx = GameObject::Create("DriveEffect", ct);
    fx->transform()->setLocalPosition({0.0f, 0.2f, -L * 0.5f - 0.1f});
    auto* ps = fx->AddComponent<ParticleSystem>();
    // The preset has to come first, so that the values set below win over its own.
    ps->configure(ParticlePreset::Impact);
    ps->burstCount = 2;
    ps->emissionRate = 22.0f;
    ps->lifetime = {0.35f, 0.55f};
    ps->speed = {0.3f, 0.8f};
    ps->startSize = {0.22f, 0.34f};
    ps->endSizeFactor = 1.8f;
    // Puffs leave upwards and towards -Z, behind the car, from a point 0.1 past its tail.
    ps->emitDirection = {0.0f, 0.6f, -1.0f};
    ps->spreadAngle = 25.0f;
    ps->colors = {Color(0.93f, 0.94f, 0.96f, 0.8f), Color(0.8f, 0.82f, 0.86f, 0.7f)};
    return car;
}

}  // namespace cs::hexa_art
