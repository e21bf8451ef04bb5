// The GL renderer: an engine system that draws every frame (cameras with their meshes, shadows and
// particles, then the UI canvases), renders cameras into render textures with read-back, and keeps
// the last frame for screenshots. Only the window backend creates it.
#pragma once
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "engine/FrameRateGuard.h"
#include "engine/Render.h"
#include "engine/backends/GlFont.h"
#include "engine/backends/GlPassTimers.h"

namespace cs {

class Graphic;

class GlRenderer : public EngineSystem, public RenderHook {
  public:
    GlRenderer() = default;
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool init(std::string* error);
    // Where the UI font is read from when text is first drawn.
    void setFontPath(std::string path) { fontPath_ = std::move(path); }
    // Before init: keep every frame in a picture of its own, so the last one can be read after it
    // was presented (screenshots). Without, frames are drawn straight into the window: one full-
    // screen copy less, a fifth of all CPU time at full HD on software GL.
    void setKeepLastFrame(bool keep) { keepFrame_ = keep; }
    void resize(int width, int height);
    void render() override;
    void renderCameraNow(Camera& camera) override;
    // The last finished frame, RGBA, top row first.
    bool readLastFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // Shows the last frame in the window's framebuffer (before the swap).
    void blitToWindow();
    // The player's stored quality, else a default from the renderer's name, checked against the
    // first timed 3D frames (QualityProbe).
    void chooseQuality();
    void setFrameRateGuard(bool on) { guardOn_ = on; }
    void setDebugFrameCost(double ms) { debugFrameCostMs_ = std::clamp(ms, 0.0, 200.0); }

  private:
    std::string fontPath_ = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        float extent = 0.0f;  // bounding-box diagonal, for the draw order
        uint64_t version = 0;
        std::weak_ptr<Mesh> owner;
        bool used = false;
    };
    struct GpuTexture {
        GLuint tex = 0;
        uint64_t version = 0;
        std::weak_ptr<Texture> owner;
        bool used = false;
        bool repeat = false;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    struct Item {  // one mesh renderer, gathered for this frame
        MeshRenderer* renderer;
        GpuMesh* mesh;
        glm::mat4 model;
        glm::vec3 centre;
        GLuint texture;
        uint64_t textureKey;
        bool mirrored;  // a negative scale turns the winding round
    };
    struct Instance {
        float model[16];
        float color[4];
        float emissive[4];
        float flags[4];    // unlit, receives shadows, textured, unused
        // Inverse transpose of the model's 3x3 as three columns; the first two pad slots carry the
        // texture offset.
        float normal[12];
    };

    // Scene passes (GlScenePass.cpp).
    bool initScene(std::string* error);
    void gatherItems();
    void renderShadowMap();
    void drawCasters(const std::vector<const Item*>& list, GLuint fbo, int size, bool clear = true);
    void drawCamera(Camera& camera, int width, int height);
    void drawItems(const glm::mat4& viewProj, const glm::vec3& eye, bool transparentPass,
                   const glm::vec3& forward);
    void drawParticles(Camera& camera, int width, int height);
    void warmPipelines(GLuint fbo, int width, int height);
    void releaseScene();
    GpuMesh* meshFor(const std::shared_ptr<Mesh>& mesh);
    GLuint textureFor(const std::shared_ptr<Texture>& tex, bool flipRows = true);
    void applyWrap(GpuTexture& g, bool repeat);
    void uploadInstances(const std::vector<Instance>& instances);
    void bindInstanceAttributes(GLsizeiptr offset);

    // UI pass (GlUIPass.cpp).
    bool initUI(std::string* error);
    void drawUI(int width, int height);
    bool screenCoveredByUI(int width, int height);
    void releaseUI();

    // Targets and frames (GlRenderer.cpp).
    void ensureFrameTargets(int sceneW, int sceneH);
    Target& targetFor(const RenderTexture& rt);
    void renderIntoTexture(Camera& camera);
    void sweepCaches();

    int width_ = 540, height_ = 960;
    int samples_ = 0;
    bool softwareRaster_ = false;
    GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    Target frame_;
    Target scene_;  // the 3D pass below full render scale
    int msaaWidth_ = 0, msaaHeight_ = 0;
    GlPassTimers timers_;
    FrameRateGuard guard_;
    double lastGpuMs_ = 0.0;
    double debugFrameCostMs_ = 0.0;
    bool guardOn_ = false;
    std::string rendererName_;
    struct Warmup {
        bool active = false;
        int seen = 0;
        int changes = 0;
        std::vector<double> frames;
    } warmup_;
    void stepWarmup();
    bool frameValid_ = false;
    bool keepFrame_ = true;
    GLuint outputFbo() const { return keepFrame_ ? frame_.fbo : 0; }
    std::map<uint64_t, Target> targets_;
    std::map<uint64_t, std::weak_ptr<Texture>> targetOwners_;
    std::map<uint64_t, GpuMesh> meshes_;
    std::map<uint64_t, GpuTexture> textures_;

    // Scene state.
    // The lit shader by [shadows][textured]: software GL runs a shader's every branch for every
    // pixel, so what a draw does not use is compiled out rather than branched around.
    GLuint lit_[2][2] = {};
    GLuint depthProgram_ = 0, particleProgram_ = 0;
    GLuint instanceVbo_ = 0;
    GLsizeiptr instanceCapacity_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    bool shadowsOn_ = false;
    bool shadowValid_ = false;                           // the map holds what shadowKey_ describes
    std::vector<uint8_t> shadowKey_, shadowKeyScratch_;  // light box and every caster's mesh and pose
    GLuint staticShadowFbo_ = 0, staticShadowTex_ = 0;   // casters that stood still a while
    GLuint activeShadowTex_ = 0;                         // the map the lit pass samples
    bool staticValid_ = false;
    struct TexelRect {
        int x0, y0, x1, y1;  // texels of a shadow map, x1 and y1 past the end
    };
    struct StillCaster {  // what the still casters' map was last drawn from
        const MeshRenderer* renderer;
        uint64_t mesh, version;
        glm::mat4 model;
        bool mirrored;
        TexelRect rect;
    };
    std::vector<StillCaster> stillDrawn_;  // the still map's casters that are not static
    std::vector<StillCaster> fixedDrawn_;  // what the fixed map holds: the static casters
    GLuint fixedShadowFbo_ = 0, fixedShadowTex_ = 0;
    glm::mat4 stillViewProj_{1.0f};
    std::vector<TexelRect> movingRects_;  // where the moving map holds last frame's movers
    bool movingValid_ = false;            // the moving map is the still one plus movingRects_
    TexelRect texelRect(const Item& it, int size) const;
    static void mergeRects(std::vector<TexelRect>& rects);
    bool updateStillMap(const std::vector<const Item*>& still, int size, std::vector<TexelRect>& changed);
    bool updateFixedMap(const std::vector<const Item*>& fixed, int size);
    void copyDepth(GLuint from, GLuint to, const TexelRect& r);
    struct Motion {
        glm::mat4 model;
        int still;  // frames without a move
        long frame;
    };
    static constexpr int kStillFrames = 20;
    std::unordered_map<const MeshRenderer*, Motion> motion_;
    long shadowRenders_ = 0;
    glm::mat4 lightViewProj_{1.0f};
    GLuint whiteTex_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0;
    std::vector<Item> items_;
    int drawCalls_ = 0, triangles_ = 0, particleCount_ = 0, uiQuads_ = 0, meshUploads_ = 0, textureUploads_ = 0;

    // UI state.
    // The UI shader by [mode][fill]: panel, icon, text, picture, each with and without a fill
    // method, since software GL would otherwise run every mode's code at every UI pixel.
    GLuint ui_[4][2] = {};
    GLuint uiVao_ = 0, uiVbo_ = 0;
    bool uiWarmed_ = false;
    void warmUI();
    GlFont font_;
    bool fontTried_ = false;
    std::vector<float> uiVerts_;
};

}  // namespace cs
