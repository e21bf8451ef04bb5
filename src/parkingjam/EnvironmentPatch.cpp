/*
 * Builds a board's surroundings from a patch template and fits the camera to them.
 * makePatchTemplate returns a builder that creates the variants first, then the crusher blocks,
 * walls, exit path, trigger bands and gates; all of them are placed from one PatchFrame of board
 * and road measures. A variant starts switched off with only its decorations and moving props, and
 * its VariantScenery makes the ground, roads, trees and buildings when it is first shown. That
 * scenery is merged by colour in a MeshBatcher and kept in a small process-wide cache, so the same
 * patch and variant reuse their meshes. CameraSetting holds the framed pose, widens the field of
 * view on narrow screens and runs short zooms on top of it.
 */
#include "parkingjam/EnvironmentPatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/Animator.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "parkingjam/HazardModels.h"
#include "parkingjam/MovingObstacles.h"

#include <glm/gtc/matrix_transform.hpp>

namespace cs {

namespace {

// Reads "#RRGGBB": "#FF8000" parses to 0xFF8000, and the shifts split it into 255, 128 and 0. A
// string of another length or without the leading '#' gives the fallback.
Color hexColor(const std::string& s, Color fallback) {
    if (s.size() != 7 || s[0] != '#') return fallback;
    const long v = std::strtol(s.c_str() + 1, nullptr, 16);
    return Color::rgb255(static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255));
}

// A factor above 1 lightens, as for the bay lines; the clamp then stops bright channels at 1.
// Alpha passes through unscaled.
Color shade(Color c, float f) { return {std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f), std::clamp(c.b * f, 0.0f, 1.0f), c.a}; }
Color mix(Color a, Color b, float t) { return lerp(a, b, t); }

// The position is local to the parent, and yaw turns about the vertical axis. A zero yaw leaves
// the new object's rotation untouched.
GameObject* node(const std::string& name, Transform* parent, glm::vec3 pos = glm::vec3(0.0f), float yaw = 0.0f) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->setLocalPosition(pos);
    if (yaw != 0.0f) g->transform()->setLocalEulerAngles({0.0f, yaw, 0.0f});
    return g;
}

// Returns the renderer rather than the object, so a caller can go on to change the material or
// hang children under its transform.
MeshRenderer* solid(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, glm::vec3 pos, Color c,
                    bool shadows = true) {
    GameObject* g = node(name, parent, pos);
    auto* mr = g->AddComponent<MeshRenderer>();
    mr->mesh = std::move(mesh);
    mr->material.color = c;
    mr->castShadows = shadows;
    return mr;
}

// The centre becomes the object's own position and the collider stays centred on it. The tag is
// what tells one kind of trigger from another, since the shapes are all boxes.
void trigger(const std::string& name, Transform* parent, const std::string& tag, glm::vec3 centre, glm::vec3 size) {
    GameObject* g = node(name, parent, centre);
    g->tag = tag;
    auto* box = g->AddComponent<BoxCollider>();
    box->setSize(size);
    box->setIsTrigger(true);
}

}  // namespace

// Cells are 2 units wide and the board is centred on the origin, so a half extent equals the cell
// count: 5 columns give C = 5 and a board from x = -5 to 5. It sits outside the unnamed namespace
// because VariantScenery, which is visible there too, has a field of this type.
struct PatchFrame {
    float C, R;          // board half extents (x, z)
    float roadX, roadZ;  // centre lines of the road ring
    float topZ;          // where the left road leaves the picture (waypoint 3)
};

namespace {
using Frame = PatchFrame;

// Static scenery merged into one mesh per colour: hundreds of props cost a handful of renderers.
class MeshBatcher {
public:
    // Bakes the transform into the vertices, because the merged mesh is drawn with a single
    // transform. The first new vertex's number has to be taken before any are appended: with 24
    // vertices already in the batch, the added mesh's index 0 becomes 24. A mesh without normals
    // gets upward ones, and missing texture coordinates become zero, so the arrays stay equally
    // long.
    void add(const Mesh& m, const glm::mat4& xf, Color c, bool shadows) {
        Batch& b = batchFor(c, shadows);
        const uint32_t base = static_cast<uint32_t>(b.mesh->positions.size());
        // The inverse transpose keeps normals perpendicular to their faces even under uneven
        // scaling; for a pure rotation and shift it is just the rotation.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
        for (size_t i = 0; i < m.positions.size(); ++i) {
            b.mesh->positions.push_back(glm::vec3(xf * glm::vec4(m.positions[i], 1.0f)));
            b.mesh->normals.push_back(i < m.normals.size() ? glm::normalize(nm * m.normals[i]) : glm::vec3(0, 1, 0));
            b.mesh->uvs.push_back(i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f));
        }
        for (uint32_t idx : m.indices) b.mesh->indices.push_back(base + idx);
    }
    // Copying a batch copies the pointer and not the mesh, so the cache and the renderers of
    // several boards can hold the same one.
    struct Batch {
        Color color;
        bool shadows;
        std::shared_ptr<Mesh> mesh;
    };
    // The finished meshes, handed over: the batcher starts empty again. They are kept for later
    // boards, so they give back what their growth left unused.
    std::vector<Batch> finish() {
        for (auto& b : batches_) {
            b.mesh->positions.shrink_to_fit();
            b.mesh->normals.shrink_to_fit();
            b.mesh->uvs.shrink_to_fit();
            b.mesh->indices.shrink_to_fit();
            b.mesh->markChanged();
        }
        // Leaves an empty list behind, so a later add starts new meshes and cannot grow those
        // already handed out.
        return std::exchange(batches_, {});
    }
    // Static because it also runs on batches from the cache, with no batcher around. The renderers
    // share the batch's mesh, so editing a mesh through one of them would change the cached
    // scenery as well.
    static void emit(const std::vector<Batch>& batches, Transform* parent) {
        int n = 0;
        for (const auto& b : batches) {
            GameObject* g = GameObject::Create("Scenery " + std::to_string(n++), parent);
            auto* mr = g->AddComponent<MeshRenderer>();
            mr->mesh = b.mesh;
            mr->material.color = b.color;
            mr->castShadows = b.shadows;
            mr->isStatic = true;
        }
    }

private:
    // Shadow casting is a setting of the renderer, so props of one colour still need two batches
    // when only some cast shadows. The returned reference lasts until the next new batch, which
    // may move the vector; add fetches it afresh on every call.
    Batch& batchFor(Color c, bool shadows) {
        for (auto& b : batches_)
            if (b.color == c && b.shadows == shadows) return b;
        batches_.push_back({c, shadows, std::make_shared<Mesh>()});
        return batches_.back();
    }
    std::vector<Batch> batches_;
};

// The rotation is applied first, about the mesh's own origin, and the shift after it.
glm::mat4 placed(glm::vec3 pos, glm::vec3 euler = glm::vec3(0.0f)) {
    return glm::translate(glm::mat4(1.0f), pos) * glm::mat4_cast(eulerToQuat(euler));
}

// Winter trees are snow-capped pines; night trees carry a few warm lights, so neither reads as a
// grey blob against its ground.
enum class TreeLook { Plain, Snowy, Lit };

// The number of random draws depends on the look: a snowy tree skips the draw for its shape, and a
// lit one draws twice more per bulb. The stream is shared with the trees and buildings that
// follow, so an extra draw here changes everything after it. Sizes scale with s: the trunk stands
// from 0 to 1.2 s and the pine cone from 1.0 s to 3.4 s, overlapping it so no gap shows.
void addTree(MeshBatcher& mb, Rng& rng, glm::vec2 at, Color leaf, Color trunk, TreeLook look = TreeLook::Plain) {
    const float s = rng.range(0.8f, 1.25f);
    const glm::vec3 base{at.x, 0.0f, at.y};
    mb.add(*Mesh::cylinder(0.18f * s, 1.2f * s, 8), placed(base + glm::vec3(0, 0.6f * s, 0)), trunk, true);
    const bool round = look != TreeLook::Snowy && rng.value() < 0.5f;
    if (round) {
        mb.add(*Mesh::sphere(0.95f * s, 12), placed(base + glm::vec3(0, 1.75f * s, 0)), leaf, true);
    } else {
        mb.add(*Mesh::cone(1.0f * s, 2.4f * s, 10), placed(base + glm::vec3(0, 2.2f * s, 0)), shade(leaf, 0.9f), true);
        if (look == TreeLook::Snowy)
            mb.add(*Mesh::cone(0.55f * s, 1.0f * s, 10), placed(base + glm::vec3(0, 3.05f * s, 0)),
                   Color::rgb255(250, 252, 255), false);
    }
    if (look == TreeLook::Lit) {
        const Color bulb = Color::rgb255(255, 214, 120);
        for (int i = 0; i < 4; ++i) {
            const float a = rng.range(0.0f, 6.2832f), h = rng.range(1.3f, 2.3f) * s;
            // Puts the bulb on the surface of the crown. The cone narrows from radius s at height
            // 1.0 s to nothing at 3.4 s, so a bulb at 2.2 s, halfway up, sits at 0.5 s from the
            // trunk; a round crown uses nearly its full radius at any height.
            const float r = round ? 0.9f * s : (1.0f - (h - 1.0f * s) / (2.4f * s)) * s;
            mb.add(*Mesh::sphere(0.12f, 6), placed(base + glm::vec3(std::cos(a) * r, h, std::sin(a) * r)), bulb, false);
        }
    }
}

// The height drawn here also sets the window rows: 7.0 / 1.6 gives 4 rows, at heights 1.0, 2.5,
// 4.0 and 5.5, while 2.5 gives one. The panes are centred 0.02 outside the wall face so that they
// stand out from it instead of sharing its plane.
void addBuilding(MeshBatcher& mb, Rng& rng, glm::vec2 at, Color wall, Color roof, Color window) {
    const float w = rng.range(3.0f, 4.5f), d = rng.range(3.0f, 4.5f), h = rng.range(2.5f, 7.0f);
    const glm::vec3 base{at.x, 0.0f, at.y};
    mb.add(*Mesh::roundedBox({w, h, d}, 0.25f), placed(base + glm::vec3(0, h * 0.5f, 0)), wall, true);
    mb.add(*Mesh::roundedBox({w + 0.3f, 0.35f, d + 0.3f}, 0.12f), placed(base + glm::vec3(0, h + 0.1f, 0)), roof, true);
    // Windows on the side facing the camera (-Z).
    const int rows = std::max(1, static_cast<int>(h / 1.6f));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 2; ++c)
            mb.add(*Mesh::box({w * 0.28f, 0.6f, 0.08f}),
                   placed(base + glm::vec3((c == 0 ? -1 : 1) * w * 0.22f, 1.0f + r * 1.5f, -d * 0.5f - 0.02f)), window, false);
}

// Takes the height of the upper face, since that is what decides which flat layer covers which;
// the box is centred, so it goes down by half its thickness.
void addSlab(MeshBatcher& mb, glm::vec2 centre, glm::vec2 size, float top, float thick, Color c) {
    mb.add(*Mesh::box({size.x, thick, size.y}), placed({centre.x, top - thick * 0.5f, centre.y}), c, false);
}

}  // namespace

// The scenery of one variant, built when the variant is first shown: the nine variants a level
// does not use are removed without ever building theirs.
class VariantScenery : public Component {
public:
    // These fields are filled in after the component is added, and Awake reads them, so the
    // variant must be inactive while they are being set.
    PatchTemplate patch;
    PatchVariant variant;
    PatchFrame frame{};
    int index = 0;
    void Awake() override;
};

namespace {

// Everything the scenery is built from, as bytes: equal keys build equal meshes.
std::string sceneryKey(const PatchTemplate& p, const PatchVariant& v, const Frame& f, int index) {
    // Whatever Awake reads from the patch, variant or frame has to go in here. An input left out
    // would let two different sceneries share a key, and the second would be shown with the meshes
    // of the first.
    std::string k;
    // Copies the bytes of the value itself, so it suits plain numbers and vectors only. A string
    // passed here would add its internal pointer rather than its characters; those go through
    // text.
    auto raw = [&k](const auto& x) { k.append(reinterpret_cast<const char*>(&x), sizeof x); };
    auto text = [&](const std::string& t) {
        // The length goes first so that neighbouring texts cannot run together: "ab" then "c"
        // differs from "a" then "bc".
        raw(t.size());
        k += t;
    };
    raw(p.index);
    raw(p.cols);
    raw(p.rows);
    raw(p.walls.size());
    for (const auto& w : p.walls) {
        raw(w.position);
        raw(w.size);
    }
    text(v.theme);
    text(v.ground);
    text(v.road);
    text(v.accent);
    raw(f.C);
    raw(f.R);
    raw(f.roadX);
    raw(f.roadZ);
    raw(f.topZ);
    raw(index);
    return k;
}

// A level's scenery is the same every time its patch and variant come round again (a retried
// level, a later level on the same patch and variant), and building it is a good part of a board's
// build. The six most recently used are kept (under a megabyte each): a retry and a nearby level
// on the same scenery find theirs, and the heap grows a third less per board over a long session
// than with the ten a level list cycles through. The meshes are shared read-only, as the mesh
// builders' own are.
struct SceneryCache {
    static constexpr size_t kKept = 6;
    std::vector<std::pair<std::string, std::vector<MeshBatcher::Batch>>> entries;  // newest last

    // A hit moves the entry to the back, so the front is the one unused for longest: with A B C D,
    // finding B leaves A C D B. The pointer leads into the vector and holds only until the next
    // find or keep.
    const std::vector<MeshBatcher::Batch>* find(const std::string& key) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == key) {
                std::rotate(entries.begin() + static_cast<std::ptrdiff_t>(i),
                            entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end());
                return &entries.back().second;
            }
        return nullptr;
    }
    // Drops the least recently used entry when full. A board still showing it keeps its meshes,
    // because the renderers share ownership. It does not look for an equal key, so call it only
    // after find has missed.
    const std::vector<MeshBatcher::Batch>& keep(std::string key, std::vector<MeshBatcher::Batch> batches) {
        if (entries.size() >= kKept) entries.erase(entries.begin());
        entries.emplace_back(std::move(key), std::move(batches));
        return entries.back().second;
    }
};

// One cache for the whole process, created on first use, so it outlives the scene and a reloaded
// board can find its scenery.
SceneryCache& sceneryCache() {
    static SceneryCache c;
    return c;
}

}  // namespace

// On a cache hit the stored meshes are only given new renderers; otherwise the whole scenery is
// built into a batcher, stored and then shown the same way.
void VariantScenery::Awake() {
    // The ground, lot, roads, kerbs, trees and buildings are only looks, with a random stream of
    // their own; headless, their build had been a tenth of an autoplay.
    if (!Looks::drawn) return;
    const PatchTemplate& p = patch;
    const PatchVariant& v = variant;
    const Frame& f = frame;
    std::string key = sceneryKey(p, v, f, index);
    if (const auto* built = sceneryCache().find(key)) {
        MeshBatcher::emit(*built, transform());
        return;
    }
    const Color ground = hexColor(v.ground, Color::rgb255(140, 200, 110));
    const Color road = hexColor(v.road, Color::rgb255(90, 95, 102));
    const Color accent = hexColor(v.accent, Color::rgb255(255, 200, 80));
    // Themes are matched by exact text; a name not listed here counts as daylight and takes the
    // plain colours.
    const bool dark = v.theme == "night" || v.theme == "city lights";
    const Color lot = mix(road, Color::rgb255(120, 126, 134), 0.35f);
    const Color line = dark ? Color::rgb255(235, 225, 170) : Color::rgb255(245, 245, 240);
    // The seed depends only on patch and variant, so scenery that was dropped from the cache comes
    // back identical. Patch 2 with variant 3 gives 1954 + 393 + 7 = 2354.
    Rng rng(static_cast<uint64_t>(p.index) * 977u + static_cast<uint64_t>(index) * 131u + 7u);
    MeshBatcher mb;

    // Ground, the lot with its bay lines, the road ring with lane marks, kerbs.
    const float extent = std::max(f.roadX, f.roadZ) * 4.0f + 60.0f;
    // The flat layers are kept at separate heights so they do not flicker through each other:
    // ground top at -0.06, lot -0.02, road -0.015, bay lines -0.005 and lane dashes 0.03. A new
    // layer needs a height of its own.
    addSlab(mb, {0, 0}, {extent, extent * 1.4f}, -0.06f, 0.1f, ground);
    addSlab(mb, {0, 0}, {2 * f.C + 1.6f, 2 * f.R + 1.6f}, -0.02f, 0.08f, lot);
    // Lines fall only between cells, hence the start at 1: five columns put them at x = -3, -1, 1
    // and 3.
    for (int c = 1; c < p.cols; ++c) addSlab(mb, {-f.C + 2.0f * c, 0}, {0.08f, 2 * f.R}, -0.005f, 0.02f, shade(lot, 1.18f));
    for (int r = 1; r < p.rows; ++r) addSlab(mb, {0, -f.R + 2.0f * r}, {2 * f.C, 0.08f}, -0.005f, 0.02f, shade(lot, 1.18f));
    const float roadW = 3.4f;
    // One road width longer than the distance between the side roads' centre lines, so that the
    // corners of the ring are filled to their outer edge.
    addSlab(mb, {0, f.roadZ}, {2 * f.roadX + roadW, roadW}, -0.015f, 0.08f, road);
    addSlab(mb, {0, -f.roadZ}, {2 * f.roadX + roadW, roadW}, -0.015f, 0.08f, road);
    addSlab(mb, {f.roadX, 0}, {roadW, 2 * f.roadZ}, -0.015f, 0.08f, road);
    const float leftTop = f.topZ + 30.0f;
    // Spans from the lower road's centre line to leftTop, well past the last waypoint. With roadZ
    // = 8 and topZ = 21, leftTop is 51, so the slab is 59 long, centred on z = 21.5, and reaches
    // from -8 to 51.
    addSlab(mb, {-f.roadX, (leftTop - f.roadZ) * 0.5f}, {roadW, leftTop + f.roadZ}, -0.015f, 0.08f, road);
    // Fits a whole number of dashes and spreads them evenly: a 17 unit stretch gets 10, spaced 1.7
    // apart, with the first centred at 0.85. A stretch shorter than 1.6 gets none, and the
    // division by n is then not reached.
    auto dashes = [&](glm::vec2 a, glm::vec2 b) {
        const glm::vec2 d = b - a;
        const int n = static_cast<int>(glm::length(d) / 1.6f);
        const bool alongX = std::fabs(d.x) > std::fabs(d.y);
        for (int i = 0; i < n; ++i)
            addSlab(mb, a + d * ((i + 0.5f) / static_cast<float>(n)), alongX ? glm::vec2{0.8f, 0.14f} : glm::vec2{0.14f, 0.8f},
                    0.03f, 0.02f, line);
    };
    // The 1.5 trimmed from the ends keeps marks out of the crossings; the left road runs on at its
    // top, so it is trimmed only at the bottom.
    dashes({-f.roadX + 1.5f, f.roadZ}, {f.roadX - 1.5f, f.roadZ});
    dashes({-f.roadX + 1.5f, -f.roadZ}, {f.roadX - 1.5f, -f.roadZ});
    dashes({f.roadX, -f.roadZ + 1.5f}, {f.roadX, f.roadZ - 1.5f});
    dashes({-f.roadX, -f.roadZ + 1.5f}, {-f.roadX, leftTop});
    // Kerbs along the walls, striped in the theme's accent.
    for (const auto& w : p.walls) {
        // The longer side of the wall gives the direction of the stripes. At least two pieces are
        // made, so both colours appear even on a short wall. A 4 unit wall has four, centred at
        // -1.5, -0.5, 0.5 and 1.5, with white first.
        const bool alongX = w.size.x > w.size.z;
        const float len = alongX ? w.size.x : w.size.z;
        const int n = std::max(2, static_cast<int>(len / 1.0f));
        for (int i = 0; i < n; ++i) {
            const float o = -len * 0.5f + (i + 0.5f) * len / static_cast<float>(n);
            const glm::vec3 at = w.position + (alongX ? glm::vec3(o, 0.1f, 0) : glm::vec3(0, 0.1f, o));
            const glm::vec3 size = alongX ? glm::vec3(len / n, 0.22f, 0.35f) : glm::vec3(0.35f, 0.22f, len / n);
            mb.add(*Mesh::box(size), placed(at), (i % 2) ? accent : Color::rgb255(250, 250, 250), false);
        }
    }
    // Trees in a ring outside the road, buildings beyond them; nothing on the left road.
    const Color leaf = v.theme == "autumn"   ? Color::rgb255(224, 120, 40)
                       : v.theme == "winter" ? Color::rgb255(46, 104, 78)
                       : v.theme == "desert" ? Color::rgb255(120, 160, 70)
                       : v.theme == "night"  ? Color::rgb255(58, 124, 92)
                                             : shade(ground, 0.72f);
    const TreeLook look = v.theme == "winter" ? TreeLook::Snowy : dark ? TreeLook::Lit : TreeLook::Plain;
    const Color trunk = Color::rgb255(120, 84, 52);
    const float outX = f.roadX + 3.2f, outZ = f.roadZ + 3.2f;
    // The added 0.01 keeps rounding in the repeated steps from dropping a tree that should land on
    // the end of the row.
    for (float z = -outZ; z <= outZ + 0.01f; z += 2.6f) {
        addTree(mb, rng, {outX + rng.range(0.0f, 1.0f), z}, leaf, trunk, look);
        addTree(mb, rng, {-outX - 1.2f - rng.range(0.0f, 1.0f), z}, leaf, trunk, look);
    }
    // Starts to the right of -roadX because the left road continues upward through this row; its
    // edge is 1.7 from its centre line.
    for (float x = -f.roadX + 2.5f; x <= outX; x += 2.6f) {
        addTree(mb, rng, {x, -outZ - rng.range(0.0f, 0.8f)}, leaf, trunk, look);
        addTree(mb, rng, {x, outZ + rng.range(0.0f, 0.8f)}, leaf, trunk, look);
    }
    const Color wallA = dark ? Color::rgb255(70, 80, 100) : Color::rgb255(246, 232, 210);
    const Color wallB = dark ? Color::rgb255(90, 70, 110) : mix(accent, Color::white(), 0.55f);
    const Color roof = shade(accent, 0.8f);
    const Color window = dark ? Color::rgb255(255, 220, 120) : Color::rgb255(150, 200, 235);
    // Runs on through both loops and buildings are added in pairs, so two that face each other
    // across the board get different wall colours.
    int k = 0;
    // The start leaves room for the widest house: 4.5 wide at 4.0 from the left road's centre line
    // puts its wall at 1.75, just past the road edge at 1.7.
    for (float x = -f.roadX + 4.0f; x <= f.roadX + 8.0f; x += 5.0f) {
        addBuilding(mb, rng, {x, -outZ - 5.0f}, (k++ % 2) ? wallA : wallB, roof, window);
        addBuilding(mb, rng, {x, outZ + 5.0f}, (k++ % 2) ? wallA : wallB, roof, window);
    }
    for (float z = -outZ; z <= outZ; z += 5.0f) {
        addBuilding(mb, rng, {outX + 5.0f, z}, (k++ % 2) ? wallA : wallB, roof, window);
        addBuilding(mb, rng, {-outX - 6.5f, z}, (k++ % 2) ? wallA : wallB, roof, window);
    }
    const auto& kept = sceneryCache().keep(std::move(key), mb.finish());
    MeshBatcher::emit(kept, transform());
}

namespace {

void addMovers(Transform* t, const PatchTemplate& p, const PatchVariant& v, const Frame& f);

void buildVariant(Transform* root, const PatchTemplate& p, const PatchVariant& v, const Frame& f, int index) {
    GameObject* var = node("Variant " + std::to_string(index), root);
    // Switched off before VariantScenery is added below, which holds back its Awake until the
    // variant is shown and its fields are set.
    var->SetActive(false);
    Transform* t = var->transform();

    // Children 0 and 1: the boss and car-out decorations, off until the builder picks one.
    GameObject* boss = node("BossDecoration", t);
    {
        const Color gold = Color::rgb255(255, 196, 40), red = Color::rgb255(230, 60, 60);
        for (float sx : {-1.0f, 1.0f}) {
            solid("Pillar", boss->transform(), Mesh::cylinder(0.35f, 4.0f, 12), {sx * (f.roadX + 2.2f), 2.0f, f.roadZ + 1.8f}, red);
            solid("Flame", boss->transform(), Mesh::cone(0.5f, 1.1f, 10), {sx * (f.roadX + 2.2f), 4.5f, f.roadZ + 1.8f}, gold);
        }
        for (float sx : {-1.0f, 1.0f})
            solid("Flag", boss->transform(), Mesh::roundedBox({1.4f, 0.9f, 0.12f}, 0.1f),
                  {sx * (f.roadX + 2.2f) - sx * 0.8f, 3.4f, f.roadZ + 1.8f}, gold);
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                solid("Spike", boss->transform(), Mesh::cone(0.45f, 1.2f, 8), {sx * (f.C + 0.6f), 0.6f, sz * (f.R + 0.6f)}, gold);
    }
    boss->SetActive(false);
    GameObject* carOut = node("CarOutDecoration", t);
    {
        const Color blue = Color::rgb255(60, 120, 255), red = Color::rgb255(255, 60, 60);
        int k = 0;
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                glm::vec3 at{sx * (f.C + 1.0f), 0.0f, sz * (f.R + 1.0f)};
                solid("Post", carOut->transform(), Mesh::cylinder(0.12f, 1.6f, 8), at + glm::vec3(0, 0.8f, 0), Color::rgb255(60, 60, 66));
                // addMovers finds the lamps by the name "Siren" to give them their beacons, so the
                // two names must change together.
                auto* lamp = solid("Siren", carOut->transform(), Mesh::sphere(0.35f, 12), at + glm::vec3(0, 1.8f, 0),
                                   (k++ % 2) ? blue : red);
                lamp->material.emissive = lamp->material.color.withAlpha(0.8f);
            }
    }
    carOut->SetActive(false);
    // Has to come after both decorations: it reaches them as children 0 and 1 and then adds a
    // child of its own.
    addMovers(t, p, v, f);
    auto* scenery = var->AddComponent<VariantScenery>();
    scenery->patch = p;
    scenery->variant = v;
    scenery->frame = f;
    scenery->index = index;
}

// Manholes on the right road, a scrolling arrow strip on the left road, and pinwheels on the
// corners outside the road; the boss flames and car-out sirens get their effect and spin.
void addMovers(Transform* t, const PatchTemplate& p, const PatchVariant& v, const Frame& f) {
    (void)p;
    if (t->childCount() > 0)
        for (float sx : {-1.0f, 1.0f}) {
            // Placed at the tip of the flame, whose cone is centred at 4.5 and 1.1 tall. As a
            // child of the boss decoration it is switched on and off with it.
            GameObject* sparks =
                node("Sparks", t->GetChild(0), {sx * (f.roadX + 2.2f), 5.0f, f.roadZ + 1.8f});
            auto* ps = sparks->AddComponent<ParticleSystem>();
            ps->configure(ParticlePreset::Confetti);
            ps->burstCount = 16;
            sparks->AddComponent<ParticleEffect>()->ps = ps;
        }
    if (t->childCount() > 1)
        for (Transform* ch : std::vector<Transform*>(t->GetChild(1)->children()))
            if (ch->gameObject()->name == "Siren") {
                // The bar is a child of the lamp, so it turns about the lamp's centre, and being
                // longer than the lamp is wide it shows on both sides.
                GameObject* beacon = node("Beacon", ch, {0, 0.0f, 0});
                auto* mr = beacon->AddComponent<MeshRenderer>();
                mr->mesh = Mesh::box({0.9f, 0.12f, 0.2f});
                mr->material.color = Color::white();
                mr->material.emissive = Color(1, 1, 1, 0.6f);
                auto* spin = beacon->AddComponent<RotationController>();
                spin->speedX = 0.0f;
                spin->speedY = 360.0f;
                spin->speedZ = 0.0f;
            }

    GameObject* movers = node("Movers", t);
    Transform* mt = movers->transform();
    for (float sz : {-0.5f, 0.5f}) {
        GameObject* hole = node("ManHole", mt, {f.roadX, 0.0f, sz * f.roadZ});
        auto* box = hole->AddComponent<BoxCollider>();
        box->setIsTrigger(true);
        // With its centre raised by half its height, the box stands on the road, from 0 to 1,
        // where a vehicle passes through it.
        box->setSize({1.6f, 1.0f, 1.6f});
        box->setCenter({0, 0.5f, 0});
        hole->AddComponent<Animator>();
        auto* mh = hole->AddComponent<ManHoleHandler>();
        solid("Rim", hole->transform(), Mesh::cylinder(0.62f, 0.05f, 20), {0, 0.07f, 0},
              Color::rgb255(55, 58, 64), false);
        auto* lid = solid("Lid", hole->transform(), Mesh::cylinder(0.5f, 0.06f, 20), {0, 0.1f, 0},
                          Color::rgb255(95, 100, 108), false);
        for (int k = -1; k <= 1; ++k)
            solid("Groove", lid->transform(), Mesh::box({0.8f, 0.02f, 0.06f}),
                  {0, 0.04f, 0.2f * static_cast<float>(k)}, Color::rgb255(70, 74, 80), false);
        // The grooves are children of the lid, so whatever moves the lid carries them along.
        mh->lid = lid->gameObject();
    }
    // Chevrons on the left road, pointing the way out and sliding along it.
    {
        auto tex = std::make_shared<Texture>(32, 8);
        // The same colour and fallback as the road slab, so the strip's background blends into the
        // road and only the chevrons show.
        const Color road = hexColor(v.road, Color::rgb255(90, 95, 102));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) {
                // Shifts each pixel row by its distance from row 4, which bends a vertical bar
                // into a chevron. Row 4 is yellow at x = 0 to 3 and 16 to 19, row 0 at 8 to 11 and
                // 24 to 27. The pattern repeats every 16 pixels and the texture is 32 wide, so it
                // scrolls without a seam.
                const int d = (x + std::abs(y - 4) * 2) % 16;
                tex->setPixel(x, y, d < 4 ? Color::rgb255(250, 210, 70) : road);
            }
        tex->repeat = true;  // it scrolls
        tex->markChanged();
        // Lies above the lane dashes, which top out at 0.03, and the quarter turn lays its 6 unit
        // length along the road.
        GameObject* strip = node("ExitArrows", mt, {-f.roadX, 0.075f, f.roadZ + 2.0f});
        strip->transform()->setLocalEulerAngles({0.0f, 90.0f, 0.0f});
        auto* mr = strip->AddComponent<MeshRenderer>();
        mr->mesh = Mesh::plane({6.0f, 1.0f});
        mr->material.color = Color::white();
        mr->material.texture = tex;
        mr->castShadows = false;
        strip->AddComponent<OffsetMovement>()->scrollSpeed = -0.5f;
    }
    for (float sx : {-1.0f, 1.0f}) {
        GameObject* pole = node("Pinwheel", mt, {sx * (f.roadX + 2.4f), 0.0f, -f.roadZ - 2.4f});
        solid("Pole", pole->transform(), Mesh::cylinder(0.07f, 2.4f, 8), {0, 1.2f, 0},
              Color::rgb255(240, 240, 240));
        // Set slightly towards the camera side, beyond the pole's radius of 0.07, so the blades
        // turn in front of the pole.
        GameObject* hub = node("Hub", pole->transform(), {0, 2.4f, -0.12f});
        const Color accent = hexColor(v.accent, Color::rgb255(255, 200, 80));
        // The arm node carries the rotation and the sail is offset inside it, so each quarter turn
        // moves the sail around the hub as well as turning it.
        for (int k = 0; k < 4; ++k) {
            GameObject* arm = node("Blade", hub->transform());
            arm->transform()->setLocalEulerAngles({0.0f, 0.0f, 90.0f * static_cast<float>(k)});
            solid("Sail", arm->transform(), Mesh::box({0.16f, 0.75f, 0.03f}), {0.1f, 0.38f, 0},
                  (k % 2) ? accent : Color::white(), false);
        }
        auto* spin = hub->AddComponent<RotationController>();
        spin->speedX = 0.0f;
        spin->speedY = 0.0f;
        // The sign makes the two pinwheels spin in opposite directions, mirrored across the board.
        spin->speedZ = 120.0f * sx;
    }
}

// The tag is the same on every gate, whatever its name. Only the trigger is made here; the booth
// and arm are added separately. The sizes passed in are 2 high, so a centre at 1 puts the box on
// the ground.
void buildGate(Transform* parent, const std::string& name, glm::vec3 at, float yaw, glm::vec3 triggerSize) {
    GameObject* gate = node(name, parent, at, yaw);
    gate->tag = "parking_arm";
    auto* box = gate->AddComponent<BoxCollider>();
    box->setSize(triggerSize);
    box->setCenter({0, 1.0f, 0});
    box->setIsTrigger(true);
}

}  // namespace

// The builder captures its own copy of the template, so it can be called again, and after the
// caller's template is gone.
Template makePatchTemplate(const PatchTemplate& p) {
    return [p](Transform* parent) {
        GameObject* root = GameObject::Create("ENV " + p.name, parent);
        Transform* t = root->transform();
        Frame f{};
        f.C = static_cast<float>(p.cols);
        f.R = static_cast<float>(p.rows);
        // Road measures come from the exit path only when it has exactly four waypoints; otherwise
        // they follow from the board. A 5 by 6 board then has roadX = 8, roadZ = 9 and topZ = 22.
        // The absolute value is taken because the frame stores distances and the first waypoint
        // may lie on a negative side.
        f.roadX = p.exitRoad.size() == 4 ? std::fabs(p.exitRoad[0].position.x) : f.C + 3.0f;
        f.roadZ = p.exitRoad.size() == 4 ? std::fabs(p.exitRoad[0].position.z) : f.R + 3.0f;
        f.topZ = p.exitRoad.size() == 4 ? p.exitRoad[3].position.z : f.R + 16.0f;

        // Variants are created before anything else under the root, so child i is variant i. A
        // template that lists fewer is filled up with default ones, which keeps the count fixed.
        for (int i = 0; i < kPatchVariantCount; ++i) {
            PatchVariant v = i < static_cast<int>(p.variants.size()) ? p.variants[static_cast<size_t>(i)] : PatchVariant{};
            buildVariant(t, p, v, f, i);
        }

        // Crusher blocks (the power-up shows them while it waits for a target).
        GameObject* cubes = node("CUBES", t);
        GameObject* blocks = node("Blocks", cubes->transform());
        blocks->AddComponent<BlockGlow>();
        for (const auto& b : p.crusherBlocks) {
            auto* mr = solid("Block", blocks->transform(), Mesh::roundedBox({1.6f, 1.6f, 1.6f}, 0.2f), b + glm::vec3(0, 0.8f, 0),
                             Color(0.55f, 0.85f, 1.0f, 0.45f));
            mr->material.transparent = true;
            mr->castShadows = false;
            // A block beside the -X edge sends the crusher along its row (+X), one below the
            // board up its column (+Z).
            const bool besideX = std::fabs(b.x) > f.C && std::fabs(b.z) <= f.R;
            // On a board with C = 5 and R = 6, a block at (-7, 3) gets 90 and faces +X, and one at
            // (1, -8) gets 0 and faces +Z; blocks on the opposite sides face back the other way. A
            // block outside both edges is treated as a column block.
            mr->transform()->setLocalEulerAngles(
                {0.0f, besideX ? (b.x < 0 ? 90.0f : 270.0f) : (b.z < 0 ? 0.0f : 180.0f), 0.0f});
            auto* box = mr->gameObject()->AddComponent<BoxCollider>();
            box->setSize({1.6f, 1.6f, 1.6f});
        }
        blocks->SetActive(false);
        // What the crusher leaves through: walls beyond the road ring on every side.
        for (float s : {1.0f, -1.0f}) {
            // Each wall runs 6 units past the road's centre lines while the crossing walls stand
            // at 3, so they overlap at the corners and leave no gap.
            trigger("OUTSIDE WALL X", cubes->transform(), "outsideWall", {s * (f.roadX + 3.0f), 1.0f, 0},
                    {1.0f, 4.0f, 2 * f.roadZ + 12.0f});
            trigger("OUTSIDE WALL Z", cubes->transform(), "outsideWall", {0, 1.0f, s * (f.roadZ + 3.0f)},
                    {2 * f.roadX + 12.0f, 4.0f, 1.0f});
        }

        GameObject* walls = node("PARKING WALLS", t);
        // Bare position markers without a mesh or collider; the visible kerbs along the walls
        // belong to the variant's scenery.
        for (const auto& w : p.walls) node("WALL " + w.side, walls->transform(), w.position);
        GameObject* path = node("LEVEL PATH", t);
        for (size_t i = 0; i < p.exitRoad.size(); ++i) {
            GameObject* wp = node("WAYPOINT " + std::to_string(i), path->transform(), p.exitRoad[i].position);
            wp->transform()->setLocalEulerAngles(p.exitRoad[i].rotation);
        }

        // Exit zone, then boundary, as bands beyond each board edge.
        GameObject* triggers = node("EXIT TRIGGERS", t);
        Transform* tr = triggers->transform();
        const ExitBands b;
        // Turns start and end distances from the board edge into the centre and width a box needs:
        // a band from 1 to 3 has its centre at 2 and a width of 2.
        const float zoneMid = (b.zoneStart + b.zoneEnd) * 0.5f, zoneW = b.zoneEnd - b.zoneStart;
        const float bndMid = (b.boundaryStart + b.boundaryEnd) * 0.5f, bndW = b.boundaryEnd - b.boundaryStart;
        const float h = 4.0f;
        for (float s : {1.0f, -1.0f}) {
            // Bands run one unit past the board at either end, so a vehicle leaving from an
            // outermost lane is still covered over its full width.
            trigger("EXIT ZONE Z", tr, "parkingTag", {0, 1.0f, s * (f.R + zoneMid)}, {2 * f.C + 2.0f, h, zoneW});
            trigger("EXIT ZONE X", tr, "parkingTag", {s * (f.C + zoneMid), 1.0f, 0}, {zoneW, h, 2 * f.R + 2.0f});
            trigger("BOUNDARY Z", tr, "boundaries", {0, 1.0f, s * (f.R + bndMid)}, {2 * f.C + 2.0f, h, bndW});
            trigger("BOUNDARY X", tr, "boundaries", {s * (f.C + bndMid), 1.0f, 0}, {bndW, h, 2 * f.R + 2.0f});
        }

        // The exit gate on the left road, above everything a vehicle does while joining the road, so
        // that each vehicle passes it exactly once, on its last leg.
        const float gateZ = std::min(f.R + 6.4f, (f.roadZ + f.topZ) * 0.5f);
        // Normally 6.4 beyond the board, but no further than midway between the upper road and the
        // last waypoint. With R = 6, roadZ = 9 and topZ = 22 that is min(12.4, 15.5) = 12.4; were
        // topZ only 12, the midpoint 10.5 would keep the gate on the path.
        GameObject* gateRoot = node(kExitGateName, t, {-f.roadX, 0, gateZ});
        buildGate(gateRoot->transform(), "parking_arm", {0, 0, 0}, 0.0f, {3.0f, 2.0f, 0.4f});
        {
            Transform* g = gateRoot->transform();
            solid("Booth", g, Mesh::roundedBox({1.2f, 1.8f, 1.2f}, 0.2f), {-2.6f, 0.9f, 0}, Color::rgb255(245, 245, 245));
            solid("BoothRoof", g, Mesh::roundedBox({1.5f, 0.25f, 1.5f}, 0.1f), {-2.6f, 1.9f, 0}, Color::rgb255(230, 70, 60));
            solid("Post", g, Mesh::cylinder(0.14f, 1.2f, 10), {-1.8f, 0.6f, 0}, Color::rgb255(60, 60, 66));
            GameObject* arm = node("arm", g, {-1.8f, 1.15f, 0});
            arm->transform()->setLocalEulerAngles({0, 0, 70.0f});
            // The stripes start at the arm's pivot and join end to end, from 0 to 2.8, so turning
            // the arm node swings them as one bar.
            for (int i = 0; i < 4; ++i)
                solid("Stripe", arm->transform(), Mesh::box({0.7f, 0.16f, 0.16f}), {0.35f + 0.7f * i, 0, 0},
                      i % 2 ? Color::rgb255(230, 60, 60) : Color::white(), true);
        }
        // All-sides vehicles stop at their first waypoint, so each side gets its own gate near the
        // corner that side's vehicles head for, clear of the vehicles joining from the next side.
        GameObject* sides = node(kAllSidesGatesName, t);
        // The gates are not rotated, so the thin side is chosen by hand to lie along the direction
        // of travel: x on the upper and lower roads, z on the side roads.
        buildGate(sides->transform(), "parking_arm +Z", {f.C, 0, f.roadZ}, 0.0f, {0.2f, 2.0f, 0.8f});
        buildGate(sides->transform(), "parking_arm +X", {f.roadX, 0, -f.R}, 0.0f, {0.8f, 2.0f, 0.2f});
        buildGate(sides->transform(), "parking_arm -Z", {-f.C, 0, -f.roadZ}, 0.0f, {0.2f, 2.0f, 0.8f});
        buildGate(sides->transform(), "parking_arm -X", {-f.roadX, 0, f.R}, 0.0f, {0.8f, 2.0f, 0.2f});
        // Off to begin with, so by default only the gate on the left road reacts to vehicles.
        sides->SetActive(false);
        return root;
    };
}

// ---- CameraSetting ----

void CameraSetting::Frame(const glm::vec3& position, const glm::quat& rotation, float fieldOfView) {
    // The pose is stored before fitWidth runs, because the fit measures its distance from it. It
    // is also the place StartLerping() returns to after something else has moved the camera.
    framedPosition = position;
    framedRotation = rotation;
    framedFieldOfView = fieldOfView;
    transform()->setPosition(position);
    transform()->setRotation(rotation);
    lastW_ = lastH_ = 0;
    fitWidth();
}

// Moves the camera back to its framed pose in half a second and leaves the field of view alone;
// the overload with arguments does the reverse.
void CameraSetting::StartLerping() {
    Tweens::Move(transform(), framedPosition, 0.5f)->SetEase(Ease::InOutSine);
    Tweens::Rotate(transform(), quatToEuler(framedRotation), 0.5f)->SetEase(Ease::InOutSine);
}

// Only sets up the zoom, and Update carries it out. Starting again in mid-zoom begins from the new
// start value, and a false flag stops a running one where it is.
void CameraSetting::StartLerping(float start, float end, bool flag) {
    StartVal = start;
    EndVal = end;
    lerpingEnabled = flag;
    timer = 0.0f;
}

// A zoom cut off by disabling the component does not resume when it is enabled again.
void CameraSetting::OnEnable() {
    timer = 0.0f;
    lerpingEnabled = false;
}

// Converts zoom values, which count 16 as the fitted view, to this screen. If the fit needs 24
// degrees the scale is 1.5, so a zoom that ends at 16 ends at 24, just where fitWidth would put
// it. The formula must stay the same as in fitWidth, or the view would jump when one takes over
// from the other.
float CameraSetting::fitScale() const {
    auto* cam = GetComponent<Camera>();
    if (!cam) return 1.0f;
    const float dist = glm::length(framedPosition);
    const float aspect = cam->aspect() > 0 ? cam->aspect() : 9.0f / 16.0f;
    const float needV = 2.0f * glm::degrees(std::atan(halfWidthToShow / std::max(dist, 1.0f) / aspect));
    return std::max(framedFieldOfView, needV) / 16.0f;
}

void CameraSetting::Update() {
    if (!lerpingEnabled) return;
    auto* cam = GetComponent<Camera>();
    if (!cam) return;
    // The timer is read before it advances, so the first frame shows exactly StartVal, and the
    // clamp makes the last one exactly EndVal before the zoom stops. The zoom lasts one second of
    // game time.
    const float t = std::clamp(timer, 0.0f, 1.0f);
    const float k = fitScale();
    cam->fieldOfView = (StartVal + (EndVal - StartVal) * t) * k;
    timer += Time::deltaTime;
    if (t >= 1.0f) {
        timer = 0.0f;
        lerpingEnabled = false;
    }
}

// Leaves the field of view to a running zoom. A resize during it still differs from the remembered
// size afterwards, so the refit happens once the zoom is over; without a resize the view stays at
// the zoom's end value.
void CameraSetting::LateUpdate() {
    if (lerpingEnabled) return;
    if (Screen::width != lastW_ || Screen::height != lastH_) fitWidth();
}

void CameraSetting::fitWidth() {
    lastW_ = Screen::width;
    lastH_ = Screen::height;
    auto* cam = GetComponent<Camera>();
    if (!cam) return;
    // Distance from the camera to the board centre along its view.
    const float dist = glm::length(framedPosition);
    const float aspect = cam->aspect() > 0 ? cam->aspect() : 9.0f / 16.0f;
    // The vertical angle at which halfWidthToShow just fits across the screen at the board's
    // distance. With a half width of 9, a distance of 40 and a 9:16 screen, 9 / 40 / 0.5625 = 0.4,
    // which gives about 43.6 degrees. The lower limit of 1 on the distance avoids dividing by zero
    // when no pose has been framed yet.
    const float needV = 2.0f * glm::degrees(std::atan(halfWidthToShow / std::max(dist, 1.0f) / aspect));
    // The framed angle is the minimum, so a wide screen keeps the intended view and only a narrow
    // one is widened.
    cam->fieldOfView = std::max(framedFieldOfView, needV);
}

}  // namespace cs
