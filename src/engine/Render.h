// Rendering components on the engine side: cameras, the directional light, meshes, materials and
// mesh renderers. Everything here is plain data and maths, so headless runs and tests use it with no
// GPU; the GL backend reads these components each frame and draws them.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"

namespace cs {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// An RGBA8 image the renderer can sample. Pixels are stored top row first. Whoever changes the
// pixels calls markChanged() so the backend uploads them again.
class Texture {
  public:
    Texture(int width, int height);
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    Color getPixel(int x, int y) const;  // y = 0 is the top row
    void setPixel(int x, int y, const Color& c);
    void markChanged() { ++version_; }
    uint64_t version() const { return version_; }
    uint64_t id() const { return id_; }
    bool linearFilter = true;
    bool repeat = false;  // tiles past the 0..1 range (a scrolling strip) instead of stretching its edge

  protected:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    uint64_t id_;
};

// A texture a camera renders into. After each render the backend copies the picture back into
// pixels() (top row first) and bumps renderCount, so game code and tests can read it.
class RenderTexture : public Texture {
  public:
    RenderTexture(int width, int height) : Texture(width, height) {}
    static std::shared_ptr<RenderTexture> create(int width, int height) {
        return std::make_shared<RenderTexture>(width, height);
    }
    int renderCount() const { return renderCount_; }
    // The backend (or the headless fallback) reports a finished render here.
    void noteRendered() { ++renderCount_; }

  private:
    int renderCount_ = 0;
};

// Triangle meshes. The builders return shared meshes cached by their parameters: treat them as
// read-only; copy one to change it.
class Mesh {
  public:
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;

    Mesh();
    // A copy is a mesh of its own: it gets a new id, so the renderer never takes it for the
    // original it was copied from (copying a cached mesh is how one is edited).
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }
    // After editing the arrays: recompute bounds, upload again.
    void markChanged();
    glm::vec3 boundsMin() const { return boundsMin_; }
    glm::vec3 boundsMax() const { return boundsMax_; }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

    // Centred on the origin.
    static std::shared_ptr<Mesh> box(glm::vec3 size);
    static std::shared_ptr<Mesh> roundedBox(glm::vec3 size, float radius);
    // Along Y, base at y = -height/2.
    static std::shared_ptr<Mesh> cylinder(float radius, float height, int segments = 24);
    static std::shared_ptr<Mesh> cone(float radius, float height, int segments = 24);
    // Total height includes both caps.
    static std::shared_ptr<Mesh> capsule(float radius, float height, int segments = 16);
    // In the X-Z plane facing +Y.
    static std::shared_ptr<Mesh> plane(glm::vec2 size);
    static std::shared_ptr<Mesh> sphere(float radius, int segments = 20);
    // Meshes the builders' cache holds now, in use or not yet swept (memory checks read it).
    static std::size_t cachedCount();

  private:
    uint64_t id_;
    uint64_t version_ = 1;
    glm::vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
};

struct Material {
    Color color = Color::white();
    std::shared_ptr<Texture> texture;  // multiplied with color; none = plain colour
    glm::vec2 textureOffset{0.0f};     // added to the mesh's UVs: a texture scrolls without new pixels
    bool transparent = false;          // blended with color.a, drawn after opaque objects, far to near
    Color emissive = Color::clear();   // added after lighting (rgb * a)
    bool unlit = false;                // color (and texture) as is, no light or shadow
};

class MeshRenderer : public Component {
  public:
    std::shared_ptr<Mesh> mesh;
    Material material;
    bool castShadows = true;
    bool receiveShadows = true;
    // Never moves once built (scenery). Its shadow goes into a map of its own that a car starting
    // or stopping does not touch; one that moves all the same is still drawn right, only slower.
    bool isStatic = false;
};

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

// Looks along its transform's +Z (forward), +Y up. Screen points are pixels with the origin at the
// bottom-left, y up, as Input reports them; with a target texture, pixels of that texture.
class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor = Color::rgb255(135, 200, 240);
    float depth = 0.0f;  // cameras draw in increasing depth; the main camera last of all
    std::shared_ptr<RenderTexture> targetTexture;
    // Copy each render into the target's pixels. A picture only ever shown on screen can skip the
    // copy: the renderer samples its own GPU copy of the target.
    bool readBackPixels = true;

    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const { return pixelWidth() / pixelHeight(); }
    glm::mat4 projectionMatrix() const;
    glm::mat4 worldToCameraMatrix() const;  // GL convention: the camera looks down -Z in view space
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Ray ScreenPointToRay(glm::vec2 px) const;
    // x, y in pixels; z = distance in front of the camera along its forward axis (negative: behind).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // px.xy and z = distance in front of the camera, the inverse of WorldToScreenPoint.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& px) const;

    // Renders this camera once now, into its target texture (the renderer's read-back fills the
    // texture's pixels). Headless there is no picture, but the render is still counted.
    void Render();

    // First enabled camera tagged "MainCamera", else the first enabled camera.
    static Camera* main();
    static std::vector<Camera*> allCameras();
};

// The directional light: it shines along its transform's forward axis.
class Light : public Component {
  public:
    Color color = Color::rgb255(255, 248, 235);
    float intensity = 1.0f;
    Color ambientColor = Color::rgb255(150, 165, 190);        // sky side of the ambient light
    Color groundAmbientColor = Color::rgb255(110, 105, 100);  // ground side
    bool shadows = true;
    float shadowStrength = 0.55f;  // 0 = no darkening, 1 = black

    glm::vec3 direction() const { return transform()->forward(); }
    static Light* main();
};

// What the renderer did in its last frame, for benches and the debug console.
struct RenderStats {
    double cpuMs = 0.0;  // CPU time spent building and submitting the frame
    double gpuMs = 0.0;  // until the GPU finished, measured only when measureGpu is on
    int drawCalls = 0;
    int triangles = 0;
    int meshRenderers = 0;
    int particles = 0;
    int uiQuads = 0;
    long frames = 0;
    // GPU time of each pass from timer queries, a few frames old (they are read without waiting);
    // passTimesValid is false until the first results arrive or where the driver has no timers.
    bool passTimesValid = false;
    double shadowMs = 0.0, sceneMs = 0.0, uiMs = 0.0;
    float renderScale = 1.0f;  // of the 3D pass in this frame
    long shadowRenders = 0;    // shadow maps drawn so far (an unchanged scene reuses its map)
    int meshUploads = 0;       // meshes and textures sent to the GPU in this frame
    int textureUploads = 0;
    static inline bool measureGpu = false;
    static RenderStats& last();
};

// Off where nothing will ever draw (a headless run; set before the first scene is built): what is
// only looks, read by no collider, trigger or script, may then be left unbuilt.
struct Looks {
    static inline bool drawn = true;
};

// The device renderer plugs in here; headless there is none and Camera::Render only counts.
class RenderHook {
  public:
    virtual ~RenderHook() = default;
    virtual void renderCameraNow(Camera& camera) = 0;
    static void install(RenderHook* hook);
    static RenderHook* current();
};

}  // namespace cs
