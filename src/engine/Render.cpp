/*
 * Builds the meshes, textures and camera mathematics that a renderer works from; the drawing
 * itself is left to an installed RenderHook. The mesh factories turn their sizes into a MeshKey
 * and share one mesh per key through a cache, which runs the build step only on a miss and then
 * calls markChanged() for the bounds. Round shapes are made by lathe() and disc(), boxes from six
 * vertex grids. Camera conversions share one convention: pixels become -1 to 1 coordinates, and +Z
 * is forward in camera space.
 */
#include "engine/Render.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>

#include "engine/Scene.h"
#include "engine/Screen.h"

namespace cs {
namespace {

// Counting starts at 1, so no texture or mesh gets id 0 from here; being atomic, the counters give
// distinct ids even to objects made on different threads.
std::atomic<uint64_t> nextTextureId{1};
std::atomic<uint64_t> nextMeshId{1};
// Not owned: whoever installs a hook must keep it alive until it is replaced or cleared with null.
RenderHook* hook = nullptr;

// Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. The clamp
// keeps values outside 0 to 1 from wrapping.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// A mesh's key: its kind and its sizes to four decimals, the precision the cache shares meshes
// at. A value is kept as its rounded count of 1/10000 units with its sign, so two sizes share a key
// exactly when they print alike with four decimals; a value outside that plain range (huge or not
// finite) keeps its bits. A board asks for thousands of keys while it builds: no text, no allocation.
struct MeshKey {
    uint64_t kind = 0;  // up to eight characters of the kind's name
    std::array<uint64_t, 4> values{};
    uint8_t count = 0;
    uint8_t negative = 0;  // a bit per value
    uint8_t raw = 0;       // a bit per value kept as bits
    bool operator==(const MeshKey&) const = default;
};

// Mixes the count and both flag sets in with the values, so that 1 and -1, which store the same
// count of units, normally hash apart. A collision costs only time, since the map still compares
// whole keys.
struct MeshKeyHash {
    std::size_t operator()(const MeshKey& k) const {
        uint64_t h = k.kind * 0x9E3779B97F4A7C15ull ^ (uint64_t{k.count} << 56 | uint64_t{k.negative} << 48 | uint64_t{k.raw} << 40);
        for (uint8_t i = 0; i < k.count; ++i) {
            h ^= k.values[i] + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        }
        return static_cast<std::size_t>(h);
    }
};

// Packs the name a byte at a time and each size as units of 1/10000: 0.25 is stored as 2500, and
// -0.25 as 2500 with its negative bit set. Pass at most four values, the size of the array; the
// loop does not check. Names must differ within their first eight characters.
MeshKey keyOf(const char* kind, std::initializer_list<float> values) {
    MeshKey k;
    for (int i = 0; i < 8 && kind[i]; ++i) k.kind |= uint64_t{static_cast<unsigned char>(kind[i])} << (8 * i);
    for (float v : values) {
        const uint8_t bit = static_cast<uint8_t>(1u << k.count);
        const double scaled = static_cast<double>(v) * 10000.0;
        // Below 1e15 a double still holds whole numbers exactly and the count fits in 64 bits.
        // Infinities and NaN have no such count, so their float bits are kept and marked in raw,
        // where they cannot be mistaken for a rounded size.
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e15) {
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            k.values[k.count] = bits;
            k.raw |= bit;
        } else {
            // Rounded to the nearest, ties to even, as printf rounds: the sign of a value that
            // rounds to zero still counts, as it does in "-0.0000".
            k.values[k.count] = static_cast<uint64_t>(std::fabs(std::nearbyint(scaled)));
            if (std::signbit(v)) k.negative |= bit;
        }
        ++k.count;
    }
    return k;
}

struct MeshCache {
    std::unordered_map<MeshKey, std::shared_ptr<Mesh>, MeshKeyHash> meshes;
    std::size_t sweepAt = 256;
};
MeshCache& meshCache() {
    static MeshCache c;
    return c;
}

// Scenery draws many one-off sizes (buildings, road pieces), so a cache that only grows keeps every
// board's meshes for the whole session. Entries nobody else holds any more are dropped whenever the
// cache has doubled since the last sweep: shared meshes stay while a scene uses them, and the
// sweep's cost is spread over the insertions that caused it.
void sweepMeshCache(MeshCache& c) {
    // A use count of one means that only the map still holds the mesh.
    std::erase_if(c.meshes, [](const auto& kv) { return kv.second.use_count() == 1; });
    // With 200 survivors the next sweep comes once the cache exceeds 400 entries; with 50 the
    // floor of 256 applies, so small caches are not swept over and over.
    c.sweepAt = std::max<std::size_t>(256, 2 * c.meshes.size());
}

template <class Build>
std::shared_ptr<Mesh> cached(const MeshKey& key, const Build& build) {
    // Callers with the same key receive the same Mesh object, so editing a returned mesh changes
    // it for all of its holders.
    MeshCache& c = meshCache();
    auto& slot = c.meshes[key];
    if (!slot) {
        slot = std::make_shared<Mesh>();
        build(*slot);
        slot->markChanged();
        if (c.meshes.size() > c.sweepAt) {
            // The new mesh is so far held only by the map, so the sweep would drop it and leave
            // slot dangling. This second reference keeps the entry and is what gets returned.
            std::shared_ptr<Mesh> keep = slot;
            sweepMeshCache(c);
            return keep;
        }
    }
    return slot;
}

// Expects (cols + 1) * (rows + 1) vertices stored row by row from base, and splits each cell into
// two triangles. For a single cell at base 0 the corners are 0, 1, 2, 3 and the indices 0, 1, 3
// and 0, 3, 2.
void addQuadGrid(Mesh& m, int cols, int rows, uint32_t base) {
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            uint32_t a = base + static_cast<uint32_t>(j * (cols + 1) + i);
            uint32_t b = a + 1, c = a + static_cast<uint32_t>(cols + 1), d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
}

// Revolves a profile of (radius, y, normal radial part, normal y) points around Y.
void lathe(Mesh& m, const std::vector<glm::vec4>& profile, int segments) {
    // Taken before anything is added, so a shape can be appended to a mesh that already has
    // vertices.
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    const int rows = static_cast<int>(profile.size());
    for (int j = 0; j < rows; ++j) {
        const glm::vec4& p = profile[static_cast<size_t>(j)];
        // One vertex more than there are segments: the last sits where the first does but has u =
        // 1 instead of 0, so a texture closes at the seam without running backwards.
        for (int i = 0; i <= segments; ++i) {
            float a = 2.0f * glm::pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
            float c = std::cos(a), s = std::sin(a);
            m.positions.emplace_back(p.x * c, p.y, p.x * s);
            glm::vec3 n(p.z * c, p.w, p.z * s);
            m.normals.push_back(glm::length(n) > 0 ? glm::normalize(n) : glm::vec3(0, 1, 0));
            m.uvs.emplace_back(static_cast<float>(i) / static_cast<float>(segments),
                               static_cast<float>(j) / static_cast<float>(std::max(1, rows - 1)));
        }
    }
    addQuadGrid(m, segments, rows - 1, base);
}

// A flat fan around a centre vertex, with its own vertices so that a cap does not share normals
// with the wall it closes. With three segments on an empty mesh the centre is 0, the rim is 1 to 4
// and the triangles are 0-1-2, 0-2-3 and 0-3-4.
void disc(Mesh& m, float radius, float y, float ny, int segments) {
    uint32_t centre = static_cast<uint32_t>(m.positions.size());
    m.positions.emplace_back(0, y, 0);
    m.normals.emplace_back(0, ny, 0);
    m.uvs.emplace_back(0.5f, 0.5f);
    for (int i = 0; i <= segments; ++i) {
        float a = 2.0f * glm::pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        m.positions.emplace_back(radius * std::cos(a), y, radius * std::sin(a));
        m.normals.emplace_back(0, ny, 0);
        m.uvs.emplace_back(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    for (int i = 0; i < segments; ++i)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + static_cast<uint32_t>(i),
                                           centre + 2 + static_cast<uint32_t>(i)});
}

}  // namespace

// ---- Texture ----

Texture::Texture(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0),
      id_(nextTextureId++) {}

// Pixels are stored row by row, four bytes each: in a texture 4 wide, (2, 1) starts at byte (1 * 4
// + 2) * 4 = 24. Outside the texture the answer is the clear colour.
Color Texture::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    const uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return Color::rgb255(p[0], p[1], p[2], p[3]);
}

// Writes outside the texture are ignored, so shapes may be drawn over its edge; channels are
// clamped to 0 to 1 on the way to bytes.
void Texture::setPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

// ---- Mesh ----

Mesh::Mesh() : id_(nextMeshId++) {}

// Includes meshes nobody else holds any more, until the next sweep removes them.
std::size_t Mesh::cachedCount() { return meshCache().meshes.size(); }

// A copy gets an id of its own, so the two can be edited apart without being taken for the same
// mesh.
Mesh::Mesh(const Mesh& o)
    : positions(o.positions), normals(o.normals), uvs(o.uvs), indices(o.indices), id_(nextMeshId++),
      version_(o.version_), boundsMin_(o.boundsMin_), boundsMax_(o.boundsMax_) {}

Mesh& Mesh::operator=(const Mesh& o) {
    // Self-assignment changes nothing, so the version stays as it is.
    if (this == &o) return *this;
    positions = o.positions;
    normals = o.normals;
    uvs = o.uvs;
    indices = o.indices;
    boundsMin_ = o.boundsMin_;
    boundsMax_ = o.boundsMax_;
    ++version_;  // same id, new contents: upload again
    return *this;
}

// Call this after editing the arrays: it raises the version and recomputes the bounds, which
// otherwise still describe the old shape. Missing normals are filled with straight up and missing
// uvs with zero, and surplus ones are cut, so the three vertex arrays end up equally long. An
// empty mesh gets zero bounds and returns early, before positions.front() would be read.
void Mesh::markChanged() {
    ++version_;
    if (positions.empty()) {
        boundsMin_ = boundsMax_ = glm::vec3(0);
        return;
    }
    boundsMin_ = boundsMax_ = positions.front();
    for (const auto& p : positions) {
        boundsMin_ = glm::min(boundsMin_, p);
        boundsMax_ = glm::max(boundsMax_, p);
    }
    if (normals.size() != positions.size()) normals.resize(positions.size(), glm::vec3(0, 1, 0));
    if (uvs.size() != positions.size()) uvs.resize(positions.size(), glm::vec2(0));
}

std::shared_ptr<Mesh> Mesh::box(glm::vec3 size) {
    return roundedBox(size, 0.0f);
}

std::shared_ptr<Mesh> Mesh::roundedBox(glm::vec3 size, float radius) {
    // Works with half sizes, and abs() makes a negative size equal to its positive one. The radius
    // cannot exceed the smallest half size, or the inner box below would turn inside out.
    glm::vec3 h = glm::abs(size) * 0.5f;
    float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    if (r < 0.04f) r = 0.0f;  // a rounding under a pixel wide: a plain box of 12 triangles looks the same
    // The key is made after clamping and snapping, so a 2 x 2 x 2 box with radius 0.03 shares the
    // mesh of the plain box: both are 1, 1, 1, 0.
    return cached(keyOf("rbox", {h.x, h.y, h.z, r}), [h, r](Mesh& m) {
        const glm::vec3 inner = h - glm::vec3(r);
        // Steps across each rounded edge: a small radius is a few pixels on screen, and every step
        // costs the software rasterisers a share of a frame on a board of thirty cars.
        const int k = r >= 0.35f ? 3 : r >= 0.07f ? 2 : r > 0.0f ? 1 : 0;
        // Coordinates on the outer box along one axis: rounded steps, the flat middle, rounded steps.
        auto coords = [&](float half, float in) {
            // The tangent spaces the points so that they end up at equal angles on the rounded
            // edge. For half = 1 and r = 0.5, k is 3 and the positive side is 0.5, 0.634, 0.789,
            // 1; the last step is 45 degrees, where the neighbouring face takes over.
            std::vector<float> c;
            for (int j = k; j >= 1; --j) c.push_back(-(in + r * std::tan(glm::radians(45.0f) * j / k)));
            c.push_back(-in);
            // When the radius takes up the whole half size, -in and in coincide; adding both would
            // make a strip of zero width.
            if (in > 1e-6f || k == 0) c.push_back(in);
            for (int j = 1; j <= k; ++j) c.push_back(in + r * std::tan(glm::radians(45.0f) * j / k));
            if (k == 0) c = {-half, half};
            return c;
        };
        // The axis n the face looks along, the two axes u and v that span it, and which side of
        // the box it is on.
        struct Face {
            int n, u, v;
            float sign;
        };
        const Face faces[6] = {{0, 2, 1, 1},  {0, 2, 1, -1}, {1, 0, 2, 1},
                               {1, 0, 2, -1}, {2, 0, 1, 1},  {2, 0, 1, -1}};
        for (const Face& f : faces) {
            auto cu = coords(h[f.u], inner[f.u]);
            auto cv = coords(h[f.v], inner[f.v]);
            uint32_t base = static_cast<uint32_t>(m.positions.size());
            for (size_t j = 0; j < cv.size(); ++j)
                for (size_t i = 0; i < cu.size(); ++i) {
                    glm::vec3 p(0);
                    p[f.n] = f.sign * h[f.n];
                    p[f.u] = cu[i];
                    p[f.v] = cv[j];
                    // The nearest point of the inner box is the centre of the rounding, and the
                    // direction away from it is the normal. For half sizes 1 and r = 0.5, the edge
                    // point (1, 1, 0) has c = (0.5, 0.5, 0) and normal (0.707, 0.707, 0), so it
                    // moves in to about (0.854, 0.854, 0).
                    glm::vec3 c = glm::clamp(p, -inner, inner);
                    glm::vec3 d = p - c;
                    glm::vec3 n = glm::length(d) > 1e-6f ? glm::normalize(d) : glm::vec3(0);
                    if (r <= 0.0f) {
                        // Without a radius the inner box is the outer one, so p - c is zero and
                        // gives no direction; the face's own axis is the normal.
                        n = glm::vec3(0);
                        n[f.n] = f.sign;
                        m.positions.push_back(p);
                    } else {
                        m.positions.push_back(c + n * r);
                    }
                    m.normals.push_back(n);
                    m.uvs.emplace_back(static_cast<float>(i) / static_cast<float>(cu.size() - 1),
                                       static_cast<float>(j) / static_cast<float>(cv.size() - 1));
                }
            addQuadGrid(m, static_cast<int>(cu.size()) - 1, static_cast<int>(cv.size()) - 1, base);
        }
    });
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
    // Clamped before the key is made, so requests for 128 and 200 segments share a mesh.
    segments = std::clamp(segments, 3, 128);
    return cached(keyOf("cyl", {radius, height, float(segments)}), [=](Mesh& m) {
        float y0 = -height * 0.5f, y1 = height * 0.5f;
        // The wall's two rings are separate from the discs' rims, which keeps the edge sharp: wall
        // normals point outwards, cap normals up or down.
        lathe(m, {{radius, y0, 1, 0}, {radius, y1, 1, 0}}, segments);
        disc(m, radius, y1, 1, segments);
        disc(m, radius, y0, -1, segments);
    });
}

std::shared_ptr<Mesh> Mesh::cone(float radius, float height, int segments) {
    segments = std::clamp(segments, 3, 128);
    return cached(keyOf("cone", {radius, height, float(segments)}), [=](Mesh& m) {
        float y0 = -height * 0.5f, y1 = height * 0.5f;
        // The normal stands at right angles to the slope, hence height and radius swap places:
        // radius 3 and height 4 give (0.8, 0.6). The tip is a full ring of radius 0, so each
        // segment keeps its own normal there.
        glm::vec2 n = glm::normalize(glm::vec2(height, radius));
        lathe(m, {{radius, y0, n.x, n.y}, {0.0f, y1, n.x, n.y}}, segments);
        disc(m, radius, y0, -1, segments);
    });
}

std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments) {
    segments = std::clamp(segments, 4, 128);
    // The height includes both caps: radius 0.5 and height 2 put the cap centres at -0.5 and 0.5.
    // A height below twice the radius gives 0, and the shape becomes a sphere.
    float half = std::max(0.0f, height * 0.5f - radius);
    return cached(keyOf("caps", {radius, half, float(segments)}), [=](Mesh& m) {
        std::vector<glm::vec4> profile;
        const int rings = segments / 2;
        for (int j = 0; j <= rings; ++j) {  // bottom cap, south pole up to the equator
            float a = -glm::half_pi<float>() + glm::half_pi<float>() * j / rings;
            profile.emplace_back(radius * std::cos(a), -half + radius * std::sin(a), std::cos(a),
                                 std::sin(a));
        }
        // The top cap starts with an equator row of its own; the quads between it and the bottom
        // cap's last row form the straight wall.
        for (int j = 0; j <= rings; ++j) {
            float a = glm::half_pi<float>() * j / rings;
            profile.emplace_back(radius * std::cos(a), half + radius * std::sin(a), std::cos(a), std::sin(a));
        }
        lathe(m, profile, segments);
    });
}

std::shared_ptr<Mesh> Mesh::plane(glm::vec2 size) {
    return cached(keyOf("plane", {size.x, size.y}), [=](Mesh& m) {
        float x = size.x * 0.5f, z = size.y * 0.5f;
        m.positions = {{-x, 0, -z}, {x, 0, -z}, {-x, 0, z}, {x, 0, z}};
        m.normals.assign(4, glm::vec3(0, 1, 0));
        // v is 1 along the -Z edge and 0 along the +Z edge.
        m.uvs = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        m.indices = {0, 1, 3, 0, 3, 2};
    });
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments) {
    segments = std::clamp(segments, 4, 128);
    return cached(keyOf("sph", {radius, float(segments)}), [=](Mesh& m) {
        std::vector<glm::vec4> profile;
        // Half as many bands as segments, because a profile covers 180 degrees and a turn 360: 16
        // segments give 8 bands and 9 rows from pole to pole.
        const int rings = segments / 2;
        for (int j = 0; j <= rings; ++j) {
            float a = -glm::half_pi<float>() + glm::pi<float>() * j / rings;
            profile.emplace_back(radius * std::cos(a), radius * std::sin(a), std::cos(a), std::sin(a));
        }
        lathe(m, profile, segments);
    });
}

// ---- Camera ----

float Camera::pixelWidth() const {
    // At least 1, because the conversions below divide by it.
    return targetTexture ? static_cast<float>(targetTexture->width())
                         : static_cast<float>(std::max(1, Screen::width));
}
float Camera::pixelHeight() const {
    return targetTexture ? static_cast<float>(targetTexture->height())
                         : static_cast<float>(std::max(1, Screen::height));
}

// orthographicSize is half the visible height: 5 with an aspect of 2 shows an area 20 wide and 10
// high. In perspective the field of view is the vertical angle, in degrees.
glm::mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // Camera space has +X right, +Y up and +Z forward; GL's view space looks down -Z, so flip Z.
    glm::mat4 world =
        glm::translate(glm::mat4(1.0f), transform()->position()) * glm::mat4_cast(transform()->rotation());
    // The inverse is applied first and the flip last, in camera space. Only position and rotation
    // enter, so a scale on the camera's object does not change the view.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

// Pixel coordinates map to -1 to 1, with (0, 0) at the lower left: x = 600 of 800 gives 0.5.
// Orthographic rays are parallel and differ in origin; perspective rays fan out from the camera's
// position.
Ray Camera::ScreenPointToRay(glm::vec2 px) const {
    glm::vec2 ndc(px.x / pixelWidth() * 2.0f - 1.0f, px.y / pixelHeight() * 2.0f - 1.0f);
    const glm::quat rot = transform()->rotation();
    const glm::vec3 pos = transform()->position();
    if (orthographic) {
        glm::vec3 local(ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, nearClipPlane);
        return Ray{pos + rot * local, glm::normalize(rot * glm::vec3(0, 0, 1))};
    }
    float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    glm::vec3 dir = glm::normalize(rot * glm::vec3(ndc.x * t * aspect(), ndc.y * t, 1.0f));
    glm::vec3 fwd = rot * glm::vec3(0, 0, 1);
    // Starts the ray on the near plane. A slanted ray must travel further than nearClipPlane to
    // reach it, hence the division by its forward part; the floor avoids dividing by zero.
    return Ray{pos + dir * (nearClipPlane / std::max(1e-6f, glm::dot(dir, fwd))), dir};
}

// The returned z is the distance along the camera's forward axis, not a depth buffer value; it is
// negative behind the camera, so check it before using x and y.
glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 local = glm::inverse(transform()->rotation()) * (world - transform()->position());
    glm::vec2 ndc;
    if (orthographic) {
        ndc = glm::vec2(local.x / (orthographicSize * aspect()), local.y / orthographicSize);
    } else {
        float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        // A point level with the camera would divide by zero, so a tiny depth stands in for it;
        // the z returned is still the real one.
        float z = std::abs(local.z) > 1e-6f ? local.z : 1e-6f;
        ndc = glm::vec2(local.x / (z * t * aspect()), local.y / (z * t));
    }
    return {(ndc.x * 0.5f + 0.5f) * pixelWidth(), (ndc.y * 0.5f + 0.5f) * pixelHeight(), local.z};
}

// Reverses WorldToScreenPoint, with px.z as the distance along the forward axis. At a 90 degree
// field of view and aspect 1, t is 1, so a coordinate of 0.5 at z = 10 lies 5 units to the right.
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& px) const {
    glm::vec2 ndc(px.x / pixelWidth() * 2.0f - 1.0f, px.y / pixelHeight() * 2.0f - 1.0f);
    glm::vec3 local;
    if (orthographic) {
        local = glm::vec3(ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, px.z);
    } else {
        float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        local = glm::vec3(ndc.x * t * aspect() * px.z, ndc.y * t * px.z, px.z);
    }
    return transform()->position() + transform()->rotation() * local;
}

// With a hook installed the camera is drawn at once. Without one nothing is drawn, but the target
// texture is still told that it was rendered.
void Camera::Render() {
    if (RenderHook* h = RenderHook::current()) {
        h->renderCameraNow(*this);
        return;
    }
    if (targetTexture) targetTexture->noteRendered();
}

// Searches the scene objects anew on each call and leaves out disabled cameras.
std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : FindObjectsOfType<Camera>())
        if (c->enabled()) out.push_back(c);
    return out;
}

// The first enabled camera tagged "MainCamera" wins, then the first enabled one; null if there is
// none, so callers must check.
Camera* Camera::main() {
    auto all = allCameras();
    for (Camera* c : all)
        if (c->CompareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

// The first enabled light in search order, or null when there is none.
Light* Light::main() {
    for (Light* l : FindObjectsOfType<Light>())
        if (l->enabled()) return l;
    return nullptr;
}

void RenderHook::install(RenderHook* h) {
    hook = h;
}
RenderHook* RenderHook::current() {
    return hook;
}

// One shared record, returned by reference so that the caller can fill it in as well as read it.
RenderStats& RenderStats::last() {
    static RenderStats stats;
    return stats;
}

}  // namespace cs
