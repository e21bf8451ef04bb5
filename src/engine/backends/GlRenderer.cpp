/*
 * Draws each frame with OpenGL and looks after the pictures, caches and quality level it depends
 * on. render() sizes the targets, draws the shadow map, then cameras with their own texture, then
 * the screen cameras, then the UI, and finally frees unused GPU copies and fills the statistics.
 * With keepFrame_ set the result stays in frame_, which blitToWindow() copies to the window and
 * readLastFrame() reads; otherwise it goes straight to the window. Frame times feed back into the
 * guard and into the warm-up that settles the quality level.
 */
#include "engine/backends/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>


#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Quality.h"
#include "engine/QualityProbe.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace cs {
namespace {

// GL returns the bottom row first, while callers get the top row first. Rows are swapped in pairs
// of four-byte pixels: with h = 5, rows 0 and 1 trade places with 4 and 3, and row 2 stays.
void flipRows(std::vector<uint8_t>& px, int w, int h) {
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(px.begin() + y * w * 4, px.begin() + (y + 1) * w * 4,
                         px.begin() + (h - 1 - y) * w * 4);
}

// Overwrites the three names, so a caller replacing a target must call freeTarget() first. The
// linear minifying filter matters: GL's default expects mipmaps, which this texture does not have.
// The new framebuffer is left bound.
void makeTarget(int w, int h, GLuint& fbo, GLuint& color, GLuint& depth) {
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
}

// Zeroing the names makes a second call do nothing and lets callers test fbo to see whether a
// target exists.
void freeTarget(GLuint& fbo, GLuint& color, GLuint& depth) {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
}

}  // namespace

// The hook is cleared only if it still points here, so a renderer installed later keeps its place.
// The deletes below need the GL context to be current still.
GlRenderer::~GlRenderer() {
    if (RenderHook::current() == this) RenderHook::install(nullptr);
    Engine::removeSystem(this);
    if (!lit_[0][0]) return;  // never initialised: no GL objects to free
    releaseUI();
    releaseScene();
    for (auto& [id, t] : targets_) freeTarget(t.fbo, t.color, t.depth);
    targets_.clear();
    freeTarget(frame_.fbo, frame_.color, frame_.depth);
    freeTarget(scene_.fbo, scene_.color, scene_.depth);
    timers_.release();
    if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
    if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
    if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
}

bool GlRenderer::init(std::string* error) {
    if (!initScene(error) || !initUI(error)) return false;
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    rendererName_ = name ? name : "";
    // Must be known before ensureFrameTargets(), which turns multisampling off for software
    // renderers.
    softwareRaster_ = QualityProbe::isSoftwareRenderer(rendererName_);
    ensureFrameTargets(width_, height_);
    {
        // A lowered render scale stretches the 3D picture onto the frame; software GL builds the
        // shader of that stretch on its first use, a hitch of tens of ms just as the guard steps in.
        // Its sampler code depends on whether the sizes are powers of two: the scaled picture's are not.
        GLuint fbo = 0, color = 0, depth = 0;
        makeTarget(6, 10, fbo, color, depth);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, outputFbo());
        glBlitFramebuffer(0, 0, 6, 10, 0, 0, std::min(width_, 12), std::min(height_, 20), GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        freeTarget(fbo, color, depth);
    }
    // Into the picture frames are drawn to: the window's own buffer is another format, another
    // set of compiled variants.
    warmPipelines(outputFbo(), width_, height_);
    timers_.init();
    QualitySettings::setRenderScale(1.0f);  // a new window starts with every pixel
    // Registered last, so an init() that fails leaves neither a hook nor an engine system behind.
    RenderHook::install(this);
    Engine::addSystem(this);
    return true;
}

// Only records the size, at least 1 x 1 so no target has a zero side. The pictures are rebuilt in
// the next render(); until then frame_ keeps its old size, which is why blitToWindow() and
// readLastFrame() use the size stored with it.
void GlRenderer::resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// Rebuilds only what no longer matches, so calling it every frame is cheap while sizes and sample
// count hold. sceneW and sceneH are the size of the 3D pass; the kept frame always has the
// window's size.
void GlRenderer::ensureFrameTargets(int sceneW, int sceneH) {
    // A software rasteriser (llvmpipe under xvfb or the offscreen driver) shades every sample: too slow.
    const int samples = softwareRaster_ ? 0 : QualitySettings::msaaSamples();
    if (keepFrame_ && (!frame_.fbo || frame_.width != width_ || frame_.height != height_)) {
        freeTarget(frame_.fbo, frame_.color, frame_.depth);
        makeTarget(width_, height_, frame_.fbo, frame_.color, frame_.depth);
        frame_.width = width_;
        frame_.height = height_;
        // A new texture has undefined contents, so nothing may show or read it until render() has
        // drawn a frame.
        frameValid_ = false;
    }
    // The 3D pass at a lowered render scale goes to its own smaller picture, stretched onto the frame.
    const bool scaled = sceneW != width_ || sceneH != height_;
    // Back at full scale the smaller picture has no use, so its memory is returned. Zeroing the
    // size makes the next lowered scale build it again.
    if (!scaled && scene_.fbo) {
        freeTarget(scene_.fbo, scene_.color, scene_.depth);
        scene_.width = scene_.height = 0;
    } else if (scaled && (scene_.width != sceneW || scene_.height != sceneH)) {
        freeTarget(scene_.fbo, scene_.color, scene_.depth);
        makeTarget(sceneW, sceneH, scene_.fbo, scene_.color, scene_.depth);
        scene_.width = sceneW;
        scene_.height = sceneH;
    }
    if (samples == samples_ && msaaWidth_ == sceneW && msaaHeight_ == sceneH) return;
    if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
    if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
    if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
    msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
    // The size is recorded even when samples is 0, so the early return above also works without
    // multisampling.
    samples_ = samples;
    msaaWidth_ = sceneW;
    msaaHeight_ = sceneH;
    if (samples_ > 0) {
        glGenFramebuffers(1, &msaaFbo_);
        glGenRenderbuffers(1, &msaaColor_);
        glGenRenderbuffers(1, &msaaDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, sceneW, sceneH);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, sceneW, sceneH);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Debug::LogWarning("Multisampling unavailable; drawing without it");
            glDeleteFramebuffers(1, &msaaFbo_);
            // samples_ is what render() tests, so zero sends the 3D pass straight to the scaled
            // picture or the output.
            msaaFbo_ = 0;
            samples_ = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// A first lookup creates an empty entry, whose zero fbo leads into the same path as a changed
// size. The key is the texture's id, shared with targetOwners_ so that sweepCaches() can find the
// target again.
GlRenderer::Target& GlRenderer::targetFor(const RenderTexture& rt) {
    Target& t = targets_[rt.id()];
    if (!t.fbo || t.width != rt.width() || t.height != rt.height()) {
        freeTarget(t.fbo, t.color, t.depth);
        makeTarget(rt.width(), rt.height(), t.fbo, t.color, t.depth);
        t.width = rt.width();
        t.height = rt.height();
    }
    return t;
}

// The camera must have a target texture; both callers check. Its owner is noted so sweepCaches()
// can free the GL target once the texture is gone. Reading back makes the CPU wait for the GPU, so
// it is done only for cameras that ask for it.
void GlRenderer::renderIntoTexture(Camera& camera) {
    RenderTexture& rt = *camera.targetTexture;
    targetOwners_[rt.id()] = camera.targetTexture;
    Target& t = targetFor(rt);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    drawCamera(camera, t.width, t.height);
    // Read back at once so game code can use the picture in the same frame.
    if (camera.readBackPixels) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, rt.pixels().data());
        flipRows(rt.pixels(), t.width, t.height);
    }
    rt.noteRendered();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws one texture camera outside the regular frame, following the same order as render(): items,
// shadow map, then the camera.
void GlRenderer::renderCameraNow(Camera& camera) {
    if (!camera.targetTexture) return;  // the frame draws screen cameras anyway
    gatherItems();
    renderShadowMap();
    renderIntoTexture(camera);
}

void GlRenderer::render() {
    const auto start = std::chrono::steady_clock::now();
    drawCalls_ = triangles_ = particleCount_ = uiQuads_ = meshUploads_ = textureUploads_ = 0;
    // Cleared before drawing; sweepCaches() drops an entry only if its mark is still false and its
    // owner is gone.
    for (auto& [id, m] : meshes_) m.used = false;
    for (auto& [id, t] : textures_) t.used = false;
    // Runs before the render scale is read, so a scale the guard changes applies to this very
    // frame. The GPU time it gets comes from timer queries of earlier frames.
    if (guardOn_)
        guard_.onFrame(static_cast<double>(Time::unscaledDeltaTime) * 1000.0,
                       // the test cost stands for a slow GPU, the case the guard is for
                       lastGpuMs_ + debugFrameCostMs_, static_cast<double>(Time::unscaledDeltaTime));
    const float scale = QualitySettings::renderScale();
    // At scale 0.75 a 1080 x 1920 frame draws its 3D part at 810 x 1440. Rounding can give the
    // full size for a scale just under 1, so scaled compares the sizes and not the scale.
    const int sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width_) * scale)));
    const int sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height_) * scale)));
    const bool scaled = sceneW != width_ || sceneH != height_;
    ensureFrameTargets(sceneW, sceneH);
    timers_.beginFrame();

    const bool covered = screenCoveredByUI(width_, height_);
    // GL allows only one elapsed-time query at a time, so each pass must end before the next
    // begins. The UI pass has to stay last: the timers check that query alone to decide whether a
    // frame's results are ready.
    timers_.begin(GlPassTimers::Shadow);
    gatherItems();
    // Behind a loading screen too: the first map of a board is every caster at once, tens of ms
    // that belong behind the loading screen rather than on the first frame the player sees.
    renderShadowMap();
    timers_.end();
    auto cameras = Camera::allCameras();
    Camera* main = Camera::main();
    // The main camera goes last whatever its depth; the others follow rising depth, and equal
    // depths keep their order. With main at depth -1 and another at 5, the one at 5 is still drawn
    // first.
    std::stable_sort(cameras.begin(), cameras.end(), [main](Camera* a, Camera* b) {
        if ((a == main) != (b == main)) return b == main;
        return a->depth < b->depth;
    });
    timers_.begin(GlPassTimers::Scene);
    for (Camera* c : cameras)
        if (c->targetTexture) renderIntoTexture(*c);

    const GLuint out = outputFbo();
    // Multisampling takes priority, then the smaller picture, then the output itself. The first
    // two must be copied to the output further down. Bound only now because the texture cameras
    // above change the binding.
    const GLuint sceneFbo = samples_ > 0 ? msaaFbo_ : scaled ? scene_.fbo : out;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, sceneW, sceneH);
    bool cleared = false;
    for (Camera* c : cameras) {
        if (c->targetTexture || covered) continue;
        // Only the first screen camera gets this default clear, so later ones draw over its
        // picture. A first camera with a solid colour is left to drawCamera().
        if (!cleared && c->clearFlags != CameraClearFlags::SolidColor) {
            glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        cleared = true;
        drawCamera(*c, sceneW, sceneH);
    }
    // With no screen camera, or with the UI covering everything, the buffer is still cleared so
    // that the UI does not land on old contents.
    if (!cleared) {
        glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (scaled) {
        // GL refuses to resolve samples and stretch in one blit, so the samples are first resolved
        // at equal size into scene_ and then stretched. The UI is drawn afterwards at full
        // resolution, so text stays sharp at a lowered scale.
        if (samples_ > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
            glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, sceneW, sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, out);
        glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, out);
    }
    timers_.end();
    timers_.begin(GlPassTimers::UI);
    drawUI(width_, height_);
    // At full scale the UI was drawn into the multisampled buffer together with the scene, so the
    // resolve has to wait until after drawUI().
    if (samples_ > 0 && !scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, out);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        ++drawCalls_;
    }
    timers_.end();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frameValid_ = true;
    sweepCaches();

    RenderStats& s = RenderStats::last();
    s.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (RenderStats::measureGpu) {
        // Waits until the GPU has finished, so gpuMs runs from the start of render() to the
        // completed picture and includes the CPU time. The wait itself slows the frame, hence the
        // switch.
        glFinish();
        s.gpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    double passMs[GlPassTimers::kPasses];
    if (timers_.latest(passMs)) {
        s.passTimesValid = true;
        s.shadowMs = passMs[GlPassTimers::Shadow];
        s.sceneMs = passMs[GlPassTimers::Scene];
        s.uiMs = passMs[GlPassTimers::UI];
        const double sum = s.shadowMs + s.sceneMs + s.uiMs;
        if (sum < 10000.0) lastGpuMs_ = sum;  // beyond any frame: a driver's garbage
    }
    s.renderScale = scale;
    s.shadowRenders = shadowRenders_;
    s.drawCalls = drawCalls_;
    s.triangles = triangles_;
    s.meshRenderers = static_cast<int>(items_.size());
    s.particles = particleCount_;
    s.uiQuads = uiQuads_;
    s.meshUploads = meshUploads_;
    s.textureUploads = textureUploads_;
    ++s.frames;
    // Only frames that show the 3D scene at full scale are timed; loading screens and lowered
    // scales would make the level look cheaper than it is. This must come before items_ is
    // cleared.
    if (warmup_.active && !items_.empty() && !covered && scale >= 1.0f) stepWarmup();
    items_.clear();
    if (debugFrameCostMs_ > 0)  // a test setting: a fixed extra cost, to see the guard at work
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(debugFrameCostMs_));
}

// The player's own level wins, then one measured on an earlier start, then a guess from the
// renderer name and memory that the warm-up corrects. The measured level is saved only when the
// warm-up ends, so quitting earlier means timing again at the next start.
void GlRenderer::chooseQuality() {
    if (PlayerPrefs::HasKey("QualityLevel")) {
        QualitySettings::SetQualityLevel(PlayerPrefs::GetInt("QualityLevel"));
        Debug::Log("Graphics quality " + std::to_string(QualitySettings::GetQualityLevel()) +
                   " (the player's choice)");
        return;
    }
    if (PlayerPrefs::HasKey("AutoQualityLevel")) {
        QualitySettings::SetQualityLevel(PlayerPrefs::GetInt("AutoQualityLevel"));
        Debug::Log("Graphics quality " + std::to_string(QualitySettings::GetQualityLevel()) +
                   " (measured on an earlier start)");
        return;
    }
    QualitySettings::SetQualityLevel(QualityProbe::initialLevel(rendererName_, Platform::deviceMemoryMB()));
    Debug::Log("Graphics quality " + std::to_string(QualitySettings::GetQualityLevel()) + " to start with (" +
               rendererName_ + "); timing the first frames");
    warmup_ = Warmup{};
    warmup_.active = true;
}

void GlRenderer::stepWarmup() {
    if (PlayerPrefs::HasKey("QualityLevel")) {  // the player chose meanwhile
        warmup_.active = false;
        return;
    }
    // The first kWarmupSkip frames are dropped, and again after each level change because seen
    // restarts at zero, so the hitches of a fresh level do not count.
    if (++warmup_.seen <= QualityProbe::kWarmupSkip) return;
    warmup_.frames.push_back(static_cast<double>(Time::unscaledDeltaTime) * 1000.0);
    if (static_cast<int>(warmup_.frames.size()) < QualityProbe::kWarmupFrames) return;
    std::vector<double> f = warmup_.frames;
    std::sort(f.begin(), f.end());
    // The median ignores single hitches: 16, 16, 17, 17 and 90 ms give 17, while their mean would
    // be 31.2.
    const double median = f[f.size() / 2];
    const int level = QualitySettings::GetQualityLevel();
    const int next = QualityProbe::afterWarmup(level, median, guard_.config().budgetMs, softwareRaster_);
    char buf[96];
    std::snprintf(buf, sizeof buf, "median frame %.1f ms", median);
    // At most two changes, so at most three rounds of timing. After the second change the level in
    // use is kept and saved even if the probe suggests another, which stops it from swinging back
    // and forth.
    if (next != level && warmup_.changes < 2) {
        // Time the new level too: one step may not be enough.
        ++warmup_.changes;
        QualitySettings::SetQualityLevel(next);
        Debug::Log("Graphics quality " + std::to_string(level) + " -> " + std::to_string(next) + " (" + buf +
                   ")");
        warmup_.seen = 0;
        warmup_.frames.clear();
        return;
    }
    warmup_.active = false;
    PlayerPrefs::SetInt("AutoQualityLevel", QualitySettings::GetQualityLevel());
    PlayerPrefs::Save();
    Debug::Log("Graphics quality " + std::to_string(QualitySettings::GetQualityLevel()) + " kept (" + buf +
               ")");
}

// Both conditions must hold: a copy drawn in this frame survives until a later sweep even if its
// owner is already gone. Render targets have no such mark and go as soon as their texture expires.
void GlRenderer::sweepCaches() {
    // GPU copies of meshes and textures nobody holds any more.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (!it->second.used && it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!it->second.used && it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = targetOwners_.begin(); it != targetOwners_.end();) {
        if (it->second.expired()) {
            if (auto t = targets_.find(it->first); t != targets_.end()) {
                freeTarget(t->second.fbo, t->second.color, t->second.depth);
                targets_.erase(t);
            }
            it = targetOwners_.erase(it);
        } else {
            ++it;
        }
    }
}

// Needs the window's context to be current. Linear filtering covers the case where the window
// changed size after the frame was drawn.
void GlRenderer::blitToWindow() {
    if (!frameValid_ || !keepFrame_) return;  // otherwise already drawn into the window
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, frame_.width, frame_.height, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns false and leaves the arguments untouched when there is no finished frame. On success
// rgba holds four bytes per pixel, top row first.
bool GlRenderer::readLastFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!frameValid_) return false;
    // Without a kept picture only the window's back buffer has it, and only until it is presented.
    width = keepFrame_ ? frame_.width : width_;
    height = keepFrame_ ? frame_.height : height_;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, outputFbo());
    // The read buffer is a setting of the framebuffer bound for reading, so this has to follow the
    // bind.
    if (!keepFrame_) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    flipRows(rgba, width, height);
    return true;
}

}  // namespace cs
