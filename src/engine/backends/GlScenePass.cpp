// The 3D part of a frame: gathering mesh renderers, the shadow map, instanced opaque groups,
// sorted transparent objects and particle sprites.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Icons.h"
#include "engine/Particles.h"
#include "engine/Quality.h"
#include "engine/Scene.h"
#include "engine/backends/GlRenderer.h"
#include "engine/backends/GlSceneShaders.h"
#include "engine/backends/GlUtil.h"

namespace cs {
namespace {

glm::vec3 rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

// World-space box of a mesh under a transform.
void worldBounds(const Mesh& m, const glm::mat4& model, glm::vec3& lo, glm::vec3& hi) {
    // The eight corners are transformed one by one, since under a rotation any of them can end up
    // outermost. The result encloses the transformed box, so for a turned mesh it can be larger
    // than the mesh itself.
    glm::vec3 a = m.boundsMin(), b = m.boundsMax();
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the far side on x, y and z: i = 5 (binary 101) takes b.x, a.y
        // and b.z.
        glm::vec3 c((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
        glm::vec3 w = glm::vec3(model * glm::vec4(c, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
}

// Whether a box can show in the view volume of `viewProj` (planes after Gribb and Hartmann): a
// camera then skips what lies wholly outside it, such as the other cameras' preview stages.
bool boxInView(const glm::mat4& viewProj, const glm::vec3& lo, const glm::vec3& hi) {
    // glm stores columns, so after the transpose t[0] to t[3] are the rows of the matrix. A point
    // is inside the left plane when x >= -w in clip space, which is row 3 plus row 0 applied to
    // it. The planes stay unnormalised because just the sign of the distance is used.
    const glm::mat4 t = glm::transpose(viewProj);
    const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (const glm::vec4& p : planes) {
        // The corner furthest along the plane's normal; if even it is outside, all of the box is.
        const glm::vec3 far{p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z};
        if (glm::dot(glm::vec3(p), far) + p.w < 0.0f) return false;
    }
    // The test errs towards drawing: a box near a corner of the view volume can be outside it
    // without lying wholly behind a single plane, and then still counts as visible.
    return true;
}

// A depth texture as the shadow map uses it: compared on lookup, filtered, edges clamped.
void makeDepthMap(int size, GLuint& tex, GLuint& fbo) {
    // Names that exist are kept and get new storage, so a change of size needs no deletion. The
    // contents are undefined afterwards, so a caller has to draw or copy into the map before
    // sampling it. The framebuffer is left bound.
    if (!tex) glGenTextures(1, &tex);
    if (!fbo) glGenFramebuffers(1, &fbo);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup takes a reference depth and tells whether it is less than or
    // equal to the stored one, which here means nothing nearer to the light covers that point.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    // There is no colour attachment, so both the draw and the read buffer are switched off for
    // this framebuffer.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

}  // namespace

// Merges in place until no two rectangles overlap. A union is the bounding box of both, so it can
// cover texels that neither had. Each merge removes one entry, which ends the loop.
void GlRenderer::mergeRects(std::vector<TexelRect>& rects) {
    // Overlapping patches become their union, so no texel is copied or drawn twice.
    for (bool merged = true; merged;) {
        // The scan starts again after a merge because the grown rectangle may reach one that was
        // already passed. With (0,0,4,4), (3,3,8,8) and (6,0,9,4) the first and third do not
        // touch, but the first two become (0,0,8,8), which overlaps the third and gives (0,0,9,8).
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                TexelRect& a = rects[i];
                const TexelRect& b = rects[j];
                // The comparisons are strict because x1 and y1 lie one past the end: rectangles
                // that merely share an edge have no texel in common.
                if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) {
                    a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
                    // j is greater than i, so erasing it leaves the merged entry at i in place; b
                    // must not be read after this.
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
    }
    // texelRect gives a rectangle without area for a caster that lies wholly off the map; there is
    // nothing to copy or draw for it.
    std::erase_if(rects, [](const TexelRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; });
}

// Needs a current GL context. It stops at the first program that fails to build and returns false;
// the programs built until then stay in lit_ and depthProgram_, where releaseScene finds them.
bool GlRenderer::initScene(std::string* error) {
    for (int shadows = 0; shadows < 2; ++shadows)
        for (int textured = 0; textured < 2; ++textured) {
            // Both stages get the same defines, so the vertex and fragment halves of a variant are
            // always compiled for the same features.
            const std::string defines = std::string(shadows ? "#define SHADOWS 1\n" : "") +
                                        (textured ? "#define TEXTURED 1\n" : "");
            const std::string vs = defines + shaders::kLitVS, fs = defines + shaders::kLitFS;
            lit_[shadows][textured] = gl::buildProgram(vs.c_str(), fs.c_str(), error);
            if (!lit_[shadows][textured]) return false;
        }
    depthProgram_ = gl::buildProgram(shaders::kDepthVS, shaders::kDepthFS, error);
    // The particle program is tried after the depth program succeeded, so one check of
    // particleProgram_ covers both and a message from the first failure is not followed by a
    // second build.
    particleProgram_ =
        depthProgram_ ? gl::buildProgram(shaders::kParticleVS, shaders::kParticleFS, error) : 0;
    if (!particleProgram_) return false;
    glGenBuffers(1, &instanceVbo_);
    // One white texel stands in wherever no texture is given: textureFor returns it for null, and
    // drawItems binds it for untextured groups.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Thirteen floats per vertex: position, corner, size with rotation, texture coordinates and
    // colour, starting at floats 0, 3, 5, 7 and 9. drawParticles writes this order and
    // warmPipelines allocates by the same count, so all three have to change together.
    const GLsizei stride = 13 * sizeof(float);
    const int sizes[5] = {3, 2, 2, 2, 4};
    size_t off = 0;
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(i);
        // The vertex array remembers the buffer bound at this call, so later draws need just the
        // vertex array, even after glBufferData has given the buffer new storage.
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
        off += static_cast<size_t>(sizes[i]) * sizeof(float);
    }
    glBindVertexArray(0);

    // Sampler units are part of a program's state, so setting them once is enough: unit 0 holds
    // the picture and unit 1 the shadow map, as drawItems and warmPipelines bind them.
    for (GLuint p : {lit_[0][0], lit_[0][1], lit_[1][0], lit_[1][1]}) {
        glUseProgram(p);
        glUniform1i(gl::uniform(p, "uTex"), 0);
        glUniform1i(gl::uniform(p, "uShadow"), 1);
    }
    glUseProgram(particleProgram_);
    glUniform1i(gl::uniform(particleProgram_, "uTex"), 0);
    glUseProgram(0);
    return true;
}

// Needs the GL context still current. GL ignores the name 0 in these delete calls, and the members
// are set to 0 afterwards, so a second call or one after a failed initScene deletes nothing twice.
void GlRenderer::releaseScene() {
    // The cache entries hold plain GL names without destructors of their own, so the names have to
    // be deleted before the map is cleared or they would be lost.
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes_.clear();
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
    textures_.clear();
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (staticShadowTex_) glDeleteTextures(1, &staticShadowTex_);
    if (staticShadowFbo_) glDeleteFramebuffers(1, &staticShadowFbo_);
    if (fixedShadowTex_) glDeleteTextures(1, &fixedShadowTex_);
    if (fixedShadowFbo_) glDeleteFramebuffers(1, &fixedShadowFbo_);
    staticShadowTex_ = staticShadowFbo_ = fixedShadowTex_ = fixedShadowFbo_ = activeShadowTex_ = 0;
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteTextures(1, &whiteTex_);
    for (auto& row : lit_)
        for (GLuint& p : row) {
            glDeleteProgram(p);
            p = 0;
        }
    glDeleteProgram(depthProgram_);
    glDeleteProgram(particleProgram_);
    shadowTex_ = shadowFbo_ = instanceVbo_ = particleVbo_ = particleVao_ = whiteTex_ = 0;
    depthProgram_ = particleProgram_ = 0;
}

// Returns the GPU copy of a mesh, uploading it when it is new or its version has changed, and null
// when there is nothing to draw. The pointer goes into a std::map entry, so it survives later
// insertions and lasts until that entry is erased; items_ relies on this for the length of a
// frame.
GlRenderer::GpuMesh* GlRenderer::meshFor(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->indices.empty()) return nullptr;
    // A first request creates an entry full of zeros, and vao == 0 then marks it as not uploaded.
    GpuMesh& g = meshes_[mesh->id()];
    g.used = true;
    if (g.vao && g.version == mesh->version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    // The owner is a weak pointer, so the cache does not keep a mesh alive.
    g.owner = mesh;
    g.version = mesh->version();
    ++meshUploads_;
    std::vector<float> v;
    v.reserve(mesh->positions.size() * 8);
    // Positions, normals and texture coordinates are interleaved, eight floats a vertex. Arrays
    // shorter than the positions are filled up: a missing normal points up, a missing texture
    // coordinate is zero.
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        const glm::vec3& p = mesh->positions[i];
        glm::vec3 n = i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0);
        glm::vec2 t = i < mesh->uvs.size() ? mesh->uvs[i] : glm::vec2(0);
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    // The builders do not agree on winding. Turning every triangle to face where its vertex normals
    // point lets the rasteriser drop the far side of every mesh, half of all triangles.
    std::vector<uint32_t> idx(mesh->indices);
    const size_t nv = mesh->positions.size();
    // The cross product gives the side a triangle faces. For (0,0,0), (1,0,0), (0,1,0) it is
    // (0,0,1); if all three normals are (0,0,-1) the dot product is -3 and two indices are
    // swapped. A product of zero leaves the order alone.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
        // A triangle with an index out of range, or a mesh without a normal for each vertex, keeps
        // its winding: there is nothing to compare against, and the upward fallback normal says
        // nothing about the surface.
        if (a >= nv || b >= nv || c >= nv || mesh->normals.size() < nv) continue;
        const glm::vec3& pa = mesh->positions[a];
        const glm::vec3 face = glm::cross(mesh->positions[b] - pa, mesh->positions[c] - pa);
        if (glm::dot(face, mesh->normals[a] + mesh->normals[b] + mesh->normals[c]) < 0.0f)
            std::swap(idx[t + 1], idx[t + 2]);
    }
    // The index buffer binding belongs to the vertex array, so this must happen while g.vao is
    // bound; the draw calls then need no index buffer of their own.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    // Locations 0 to 2 advance per vertex and are fixed here. The locations from 3 on are per
    // instance and are set by bindInstanceAttributes before a group is drawn.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
    // This is measured in the mesh's own space, so the scale of an object has no part in the draw
    // order of drawItems.
    g.extent = glm::length(mesh->boundsMax() - mesh->boundsMin());
    return &g;
}

// Returns a GL name for a texture: the white texel for null, the colour attachment for a render
// texture, otherwise a cached upload. flipRows takes effect at upload and is not part of the cache
// key, so callers that share a texture have to ask for the same orientation.
GLuint GlRenderer::textureFor(const std::shared_ptr<Texture>& tex, bool flipRows) {
    if (!tex) return whiteTex_;
    // Render textures are looked up first, because their picture already lives on the GPU and must
    // not be replaced by an upload of pixels.
    if (auto it = targets_.find(tex->id()); it != targets_.end()) return it->second.color;
    GpuTexture& g = textures_[tex->id()];
    g.used = true;
    if (g.tex && g.version == tex->version()) {
        // The wrap mode is compared apart from the version, so switching it costs two parameter
        // calls instead of a new upload.
        if (g.repeat != tex->repeat) applyWrap(g, tex->repeat);
        return g.tex;
    }
    if (!g.tex) glGenTextures(1, &g.tex);
    g.owner = tex;
    g.version = tex->version();
    ++textureUploads_;
    const int w = tex->width(), h = tex->height();
    // The rows are swapped in a copy, which leaves the texture's own pixels as they were. With
    // five rows, 0 and 4 change places, then 1 and 3, and row 2 stays.
    std::vector<uint8_t> rows(tex->pixels());
    // GL puts row 0 at v = 0 (the bottom); our images are stored top row first.
    if (flipRows)
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(rows.begin() + y * w * 4, rows.begin() + (y + 1) * w * 4,
                             rows.begin() + (h - 1 - y) * w * 4);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (tex->linearFilter) {
        // The smaller levels are computed from level 0, so this has to follow the upload. The
        // minifying filter set next reads those levels.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    applyWrap(g, tex->repeat);
    return g.tex;
}

void GlRenderer::applyWrap(GpuTexture& g, bool repeat) {
    // Remembering the mode lets textureFor notice a later change. The texture stays bound to the
    // active unit afterwards.
    g.repeat = repeat;
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glBindTexture(GL_TEXTURE_2D, g.tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Builds the list that the shadow pass and each camera's drawItems read, so it has to run before
// them. Both take pointers into items_, which must therefore not grow or shrink while they work.
void GlRenderer::gatherItems() {
    items_.clear();
    for (MeshRenderer* r : FindObjectsOfType<MeshRenderer>()) {
        if (!r->enabled() || !r->mesh) continue;
        GpuMesh* m = meshFor(r->mesh);
        // A mesh without indices has no GPU copy and is left out here, so later passes can use
        // Item::mesh without a check.
        if (!m) continue;
        glm::mat4 model = r->transform()->localToWorldMatrix();
        glm::vec3 c = (r->mesh->boundsMin() + r->mesh->boundsMax()) * 0.5f;
        // Here 0 means untextured, rather than the white texel, so that drawItems can pick the
        // cheaper shader variant.
        GLuint tex = r->material.texture ? textureFor(r->material.texture) : 0;
        // The determinant's sign tells whether the winding flips. A scale of (-1, 1, 1) gives -1
        // and does flip it; (-1, -1, 1) gives +1, which is just a half turn.
        items_.push_back({r, m, model, glm::vec3(model * glm::vec4(c, 1)), tex,
                          r->material.texture ? r->material.texture->id() : 0,
                          glm::determinant(glm::mat3(model)) < 0.0f});
    }
}

// Replaces the whole instance buffer, so a pass uploads its full list once and then draws its
// groups from it by offset.
void GlRenderer::uploadInstances(const std::vector<Instance>& inst) {
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(inst.size() * sizeof(Instance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // The capacity grows and does not shrink, starting at 64 KiB. An Instance is 40 floats or 160
    // bytes, so 409 of them fit before the buffer has to grow.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max<GLsizeiptr>(bytes, 64 * 1024);
    // Fresh storage lets draws already issued go on reading the old data, instead of making this
    // upload wait for them.
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);  // orphan the old contents
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, inst.data());
}

// Points the per-instance inputs of the bound vertex array at the group that starts at offset.
// That replaces a base-instance draw, and means it must be called after glBindVertexArray and
// before each group's draw.
void GlRenderer::bindInstanceAttributes(GLsizeiptr offset) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(Instance);
    // The struct is read as ten groups of four floats: locations 3 to 6 are the model, 7 the
    // colour, 8 the emissive part, 9 the flags and 10 to 12 the normal matrix. A change to
    // Instance has to be mirrored here and in the shaders.
    for (GLuint i = 0; i < 10; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(
            3 + i, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(offset + static_cast<GLsizeiptr>(i * 4 * sizeof(float))));
        // A divisor of 1 moves these inputs on once per instance instead of once per vertex.
        glVertexAttribDivisor(3 + i, 1);
    }
}

// Decides whether this frame has shadows, fits the light's box and brings the depth maps up to
// date with as little drawing as it can. It leaves shadowsOn_, lightViewProj_ and activeShadowTex_
// for drawItems, so it runs after gatherItems and before any camera is drawn.
void GlRenderer::renderShadowMap() {
    Light* light = Light::main();
    shadowsOn_ = light && light->shadows && QualitySettings::shadowsEnabled();
    if (!shadowsOn_) return;
    const int size = QualitySettings::shadowMapSize();
    // New storage has no defined contents, so nothing drawn before may be reused. movingValid_
    // needs no reset: with staticValid_ false, updateStillMap redraws everything and returns true,
    // which forces a whole copy.
    if (size != shadowSize_) {
        makeDepthMap(size, shadowTex_, shadowFbo_);
        makeDepthMap(size, staticShadowTex_, staticShadowFbo_);
        makeDepthMap(size, fixedShadowTex_, fixedShadowFbo_);
        fixedDrawn_.clear();
        shadowSize_ = size;
        shadowValid_ = staticValid_ = false;
    }
    // Fit the light's box around what is near the main camera's point of interest.
    glm::vec3 focus(0);
    if (Camera* cam = Camera::main()) {
        Ray r = cam->ScreenPointToRay({cam->pixelWidth() * 0.5f, cam->pixelHeight() * 0.5f});
        // The centre ray is cut with the plane y = 0: from height 10 with direction y = -0.5, t is
        // 20. A nearly level ray, or one leading away from the plane, uses the point at 20
        // instead, and a far hit is capped at 200. Without a main camera the focus stays at the
        // origin.
        float t = std::abs(r.direction.y) > 1e-3f ? -r.origin.y / r.direction.y : -1.0f;
        focus = t > 0 ? r.GetPoint(std::min(t, 200.0f)) : r.GetPoint(20.0f);
    }
    const float reach = 45.0f;
    glm::vec3 lo(1e30f), hi(-1e30f);
    std::vector<const Item*> casters;
    for (const Item& it : items_) {
        if (it.renderer->material.transparent || it.renderer->material.unlit) continue;
        glm::vec3 a, b;
        worldBounds(*it.renderer->mesh, it.model, a, b);
        // Clamping the focus into the box gives the box's nearest point, so a wide ground counts
        // as near even when its centre is far away.
        glm::vec3 near = glm::clamp(focus, a, b);
        if (glm::length(near - focus) > reach) continue;
        // Each box is cut to the reach before it widens the light's box. A ground from -500 to 500
        // around a focus at 0 adds just -45 to 45, which keeps the texels small.
        lo = glm::min(lo, glm::max(a, focus - glm::vec3(reach)));
        hi = glm::max(hi, glm::min(b, focus + glm::vec3(reach)));
        // Meshes that cast nothing have already widened the box above, so that surfaces receiving
        // shadows lie inside the map too.
        if (it.renderer->castShadows) casters.push_back(&it);
    }
    if (casters.empty()) {
        // Turning shadows off here makes drawItems use the variant without a lookup, so the map of
        // an earlier frame is not sampled.
        shadowsOn_ = false;
        return;
    }
    glm::vec3 dir = glm::normalize(light->direction());
    glm::vec3 centre = (lo + hi) * 0.5f;
    float radius = glm::length(hi - lo) * 0.5f + 1.0f;
    // lookAt needs an up vector that is not parallel to the view direction, so an almost vertical
    // light uses Z instead of Y.
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 view = glm::lookAt(centre - dir * radius * 2.0f, centre, up);
    glm::vec3 vlo(1e30f), vhi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        glm::vec3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        glm::vec3 v = glm::vec3(view * glm::vec4(c, 1));
        vlo = glm::min(vlo, v);
        vhi = glm::max(vhi, v);
    }
    // The light looks down negative z, so the nearest corner has the largest z and the signs turn
    // round. With vhi.z = -10 and vlo.z = -50 the planes are 9 and 51, one unit of margin at each
    // end.
    glm::mat4 proj = glm::ortho(vlo.x, vhi.x, vlo.y, vhi.y, -vhi.z - 1.0f, -vlo.z + 1.0f);
    lightViewProj_ = proj * view;

    std::vector<const Item*> sorted = casters;
    // Casters with the same mesh and mirroring become neighbours, which drawCasters needs to put
    // them into one instanced draw. The lists split off below keep this order.
    std::sort(sorted.begin(), sorted.end(), [](const Item* a, const Item* b) {
        return a->mesh != b->mesh ? a->mesh < b->mesh : a->mirrored < b->mirrored;
    });
    // The map only changes when a caster or the light's box does: a board that stands still (a
    // player thinking, a menu) keeps last frame's map and saves the whole depth pass.
    auto keyOf = [this](std::vector<uint8_t>& key, const std::vector<const Item*>& list) {
        key.clear();
        auto add = [&key](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            key.insert(key.end(), b, b + n);
        };
        add(glm::value_ptr(lightViewProj_), sizeof(glm::mat4));
        for (const Item* it : list) {
            add(&it->mesh, sizeof it->mesh);
            add(&it->mesh->version, sizeof it->mesh->version);
            add(glm::value_ptr(it->model), sizeof(glm::mat4));
        }
    };
    keyOf(shadowKeyScratch_, sorted);
    // This return leaves activeShadowTex_ on the map used last. It also skips the counting below,
    // so the still counts in motion_ advance just on frames where something in the key changed.
    if (shadowValid_ && shadowKeyScratch_ == shadowKey_) return;
    // Swapping keeps the storage of both vectors, so building the key does not allocate afresh
    // each frame.
    shadowKey_.swap(shadowKeyScratch_);
    shadowValid_ = true;

    // What has stood still for a while goes into a map of its own, drawn again only when that set
    // changes; each frame copies it and adds just the casters on the move (a car, a pedestrian).
    std::vector<const Item*> still, moving;
    const long frame = RenderStats::last().frames;
    for (const Item* it : sorted) {
        // A caster seen for the first time starts with the full count and goes straight into the
        // still map, so a new board is not treated as all moving. One that moves drops to 0 and
        // needs 20 counted frames in the same pose before it is still again.
        auto [m, added] = motion_.try_emplace(it->renderer, Motion{it->model, kStillFrames, frame});
        // Comparing the frame number keeps a second run within one frame from counting twice.
        if (!added && m->second.frame != frame) {
            m->second.still = m->second.model == it->model ? m->second.still + 1 : 0;
            m->second.model = it->model;
            m->second.frame = frame;
        }
        (m->second.still >= kStillFrames ? still : moving).push_back(it);
    }
    // Current casters were stamped with this frame just above, so what goes are renderers that no
    // longer cast. The map's pointers serve as keys and are not followed, so a stale one is
    // harmless until then.
    if (frame % 120 == 0)
        std::erase_if(motion_, [frame](const auto& kv) { return kv.second.frame < frame - 2; });
    std::vector<TexelRect> stillChanged;
    // This has to come before the moving map is touched, since that map is copied from the still
    // one.
    const bool redrawn = updateStillMap(still, size, stillChanged);
    if (moving.empty()) {
        // Without movers the still map is already the complete answer and is sampled directly,
        // which saves the copy.
        activeShadowTex_ = staticShadowTex_;
        movingValid_ = false;  // the next frame with movers starts from a whole copy
        return;
    }
    // The moving map is the still one plus this frame's movers: copied back only where the two
    // differ (last frame's movers, this frame's changes to the still map), then the movers drawn
    // in. A whole copy of a 2048² depth map is 16 MB through one core, every frame something moves.
    std::vector<TexelRect> copy;
    if (redrawn || !movingValid_) {
        copy.push_back({0, 0, size, size});
    } else {
        // A mover's old patch has to be restored even if it has left, or its shadow would stay
        // behind. Patches that changed in the still map have to be carried over as well.
        copy = movingRects_;
        copy.insert(copy.end(), stillChanged.begin(), stillChanged.end());
        mergeRects(copy);
    }
    for (const TexelRect& r : copy) copyDepth(staticShadowFbo_, shadowFbo_, r);
    // Drawing without a clear keeps the still casters just copied in; the depth test then leaves
    // whichever surface is nearer to the light.
    drawCasters(moving, shadowFbo_, size, false);
    movingRects_.clear();
    // These rectangles say what the next update has to restore, so they must cover every texel the
    // movers may have touched.
    for (const Item* it : moving) movingRects_.push_back(texelRect(*it, size));
    movingValid_ = true;
    activeShadowTex_ = shadowTex_;
}

// Projects a caster's world box with the current light matrix. Rectangles made under different
// matrices cannot be mixed, which is why updateStillMap drops the old ones when the light's box
// changes.
GlRenderer::TexelRect GlRenderer::texelRect(const Item& it, int size) const {
    glm::vec3 lo, hi;
    worldBounds(*it.renderer->mesh, it.model, lo, hi);
    glm::vec2 mn(1e30f), mx(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 c = lightViewProj_ * glm::vec4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y,
                                                       (i & 4) ? hi.z : lo.z, 1.0f);
        // Clip coordinates from -1 to 1 become texels from 0 to size: 0.25 on a map of 2048 gives
        // (0.125 + 0.5) * 2048 = 1280, and as a lower edge that becomes 1278 below.
        const glm::vec2 t = (glm::vec2(c) / c.w * 0.5f + 0.5f) * static_cast<float>(size);
        mn = glm::min(mn, t);
        mx = glm::max(mx, t);
    }
    // The box's texels, rounded outwards, and two more each side: all the caster's triangles can cover.
    auto clampTo = [size](float v) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(size))); };
    // The value is clamped before it is turned into an int, so a far-off box cannot overflow. A
    // box wholly outside ends with both edges on the same border, an empty rectangle.
    return {clampTo(std::floor(mn.x) - 2), clampTo(std::floor(mn.y) - 2), clampTo(std::ceil(mx.x) + 2),
            clampTo(std::ceil(mx.y) + 2)};
}

// Source and target use the same coordinates and need the same depth format, which makeDepthMap
// gives all three maps. GL allows only GL_NEAREST for depth. The target stays bound for drawing.
void GlRenderer::copyDepth(GLuint from, GLuint to, const TexelRect& r) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

// Returns true when the static casters were drawn again. The lists are compared position by
// position, so a mere change of order also counts as a change and costs one redraw. staticValid_
// and stillViewProj_ are updated by updateStillMap, which must follow up on a true result.
bool GlRenderer::updateFixedMap(const std::vector<const Item*>& fixed, int size) {
    bool same = staticValid_ && lightViewProj_ == stillViewProj_ && fixed.size() == fixedDrawn_.size();
    for (size_t i = 0; same && i < fixed.size(); ++i) {
        const StillCaster& c = fixedDrawn_[i];
        const Item& it = *fixed[i];
        same = c.renderer == it.renderer && c.mesh == it.renderer->mesh->id() && c.version == it.mesh->version &&
               c.model == it.model && c.mirrored == it.mirrored;
    }
    if (same) return false;
    fixedDrawn_.clear();
    for (const Item* it : fixed)
        fixedDrawn_.push_back({it->renderer, it->renderer->mesh->id(), it->mesh->version, it->model, it->mirrored, {}});
    // An empty list still goes through, because drawCasters clears the map, and an empty fixed map
    // is what the still map is then copied from.
    drawCasters(fixed, fixedShadowFbo_, size);
    return true;
}

// Returns true when the whole still map was made anew. Otherwise it returns false and lists in
// changed the patches that differ from before, which may be none; renderShadowMap copies those
// into the moving map.
bool GlRenderer::updateStillMap(const std::vector<const Item*>& casters, int size, std::vector<TexelRect>& changed) {
    // Three maps build on each other: the static casters alone (scenery, drawn again only when the
    // light's box moves), the still map (that plus what stands still), and the moving map.
    std::vector<const Item*> fixed, still;
    for (const Item* it : casters) (it->renderer->isStatic ? fixed : still).push_back(it);
    const bool fixedRedrawn = updateFixedMap(fixed, size);
    std::vector<StillCaster> now;
    now.reserve(still.size());
    for (const Item* it : still)
        now.push_back({it->renderer, it->renderer->mesh->id(), it->mesh->version, it->model, it->mirrored,
                       texelRect(*it, size)});
    if (!fixedRedrawn) {
        // What settled is drawn in (depth keeps the nearest, whatever the order); where a caster
        // left, its patch is copied back from the fixed map and the still casters over it drawn
        // again. The result is the map a whole redraw gives, at the cost of the patches.
        std::unordered_map<const MeshRenderer*, const StillCaster*> before;
        // The values point into stillDrawn_, so that vector may be replaced only after the last
        // use of before.
        for (const StillCaster& c : stillDrawn_) before.emplace(c.renderer, &c);
        std::vector<const Item*> added;
        std::vector<TexelRect> cleared;
        for (size_t i = 0; i < now.size(); ++i) {
            const auto was = before.find(now[i].renderer);
            if (was == before.end()) {
                added.push_back(still[i]);
                continue;
            }
            const StillCaster& c = *was->second;
            if (c.mesh != now[i].mesh || c.version != now[i].version || c.model != now[i].model ||
                c.mirrored != now[i].mirrored) {
                cleared.push_back(c.rect);
                added.push_back(still[i]);
            }
            // Entries found again are taken out, so what is left over are casters that left the
            // still set, for instance because they began to move.
            before.erase(was);
        }
        // A departed caster has to be wiped out, as a depth test can add nearer surfaces but
        // cannot remove one.
        for (const auto& [renderer, c] : before) cleared.push_back(c->rect);
        if (added.empty() && cleared.empty()) return false;
        mergeRects(cleared);
        glEnable(GL_SCISSOR_TEST);
        for (const TexelRect& r : cleared) {
            // The scissor confines the redraw to the patch, so a large caster that overlaps it
            // does not write elsewhere a second time.
            glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);  // a blit is scissored too
            copyDepth(fixedShadowFbo_, staticShadowFbo_, r);
            std::vector<const Item*> over;
            for (size_t i = 0; i < now.size(); ++i) {
                const TexelRect& q = now[i].rect;
                // This list can include newly added casters that are drawn again below. That does
                // not change the result, since equal or farther depths leave the map as it is.
                if (q.x0 < r.x1 && r.x0 < q.x1 && q.y0 < r.y1 && r.y0 < q.y1) over.push_back(still[i]);
            }
            if (!over.empty()) drawCasters(over, staticShadowFbo_, size, false);
        }
        glDisable(GL_SCISSOR_TEST);
        // This comes after the scissor is off, because a new caster may reach beyond the cleared
        // patches, and after the copies, which would otherwise wipe it out.
        if (!added.empty()) drawCasters(added, staticShadowFbo_, size, false);
        changed = cleared;
        for (const Item* it : added) changed.push_back(texelRect(*it, size));
        stillDrawn_ = std::move(now);
        return false;
    }
    // The light's box or the static set changed, so no old patch can be used: the still map starts
    // as a full copy of the fixed one and gets its own casters on top.
    copyDepth(fixedShadowFbo_, staticShadowFbo_, {0, 0, size, size});
    if (!still.empty()) drawCasters(still, staticShadowFbo_, size, false);
    stillDrawn_ = std::move(now);
    // The matrix and the flag are stored once both maps have been drawn with them; from then on
    // the patch path may trust their contents.
    stillViewProj_ = lightViewProj_;
    staticValid_ = true;
    changed.assign(1, TexelRect{0, 0, size, size});
    return true;
}

// Draws depth from the light into one map. The list should have equal meshes side by side: the
// picture does not depend on it, but each break in a run costs another draw call. With clear false
// the casters are added to what the map holds.
void GlRenderer::drawCasters(const std::vector<const Item*>& sorted, GLuint fbo, int size, bool clear) {
    ++shadowRenders_;
    std::vector<Instance> inst;
    inst.reserve(sorted.size());
    for (const Item* it : sorted) {
        // Just the model matrix is filled in; the other fields stay zero for the depth pass.
        Instance in{};
        std::memcpy(in.model, glm::value_ptr(it->model), sizeof in.model);
        inst.push_back(in);
    }
    uploadInstances(inst);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    // Nearest to the light is always a side facing it, so the map is the same without the rest.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The offset pushes stored depths slightly away from the light, more on steep surfaces, so
    // that a lit surface does not shadow itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(gl::uniform(depthProgram_, "uLightVP"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    // Each run of equal mesh and mirroring becomes one draw. For meshes A, A, A, B the first draw
    // has three instances at offset 0 and the second has one at byte 480, three times 160.
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j]->mesh == sorted[i]->mesh &&
               sorted[j]->mirrored == sorted[i]->mirrored)
            ++j;
        glFrontFace(sorted[i]->mirrored ? GL_CW : GL_CCW);  // the light's view is not mirrored
        glBindVertexArray(sorted[i]->mesh->vao);
        bindInstanceAttributes(static_cast<GLsizeiptr>(i * sizeof(Instance)));
        glDrawElementsInstanced(GL_TRIANGLES, sorted[i]->mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        ++drawCalls_;
        triangles_ += sorted[i]->mesh->indexCount / 3 * static_cast<int>(j - i);
        i = j;
    }
    // Offset, culling and winding go back to their defaults here, since other passes do not expect
    // them.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

// Draws the opaque or the see-through items one camera can see, into the bound framebuffer.
// Blending, depth writes and culling are set by drawCamera beforehand; this method sets the
// winding per group and leaves it as the last group had it.
void GlRenderer::drawItems(const glm::mat4& viewProj, const glm::vec3& eye, bool transparentPass,
                           const glm::vec3& forward) {
    std::vector<const Item*> list;
    for (const Item& it : items_) {
        // See-through objects with an alpha of 0.001 or less would leave no visible trace and are
        // skipped.
        if (it.renderer->material.transparent != transparentPass ||
            (transparentPass && it.renderer->material.color.a <= 0.001f))
            continue;
        glm::vec3 lo, hi;
        worldBounds(*it.renderer->mesh, it.model, lo, hi);
        if (boxInView(viewProj, lo, hi)) list.push_back(&it);
    }
    if (list.empty()) return;
    if (transparentPass)
        std::sort(list.begin(), list.end(), [&](const Item* a, const Item* b) {
            // Blending needs the farthest object first. The distance is measured along the view
            // direction to the box's centre, so an object at 12 is drawn before one at 5.
            return glm::dot(a->centre - eye, forward) > glm::dot(b->centre - eye, forward);
        });
    else
        // Small meshes first and the big ones (ground, scenery) last, group by group: the rasteriser
        // then skips the ground's pixels hidden under the cars instead of shading them twice.
        std::sort(list.begin(), list.end(), [](const Item* a, const Item* b) {
            if (a->mesh != b->mesh) {
                const float sa = a->mesh->extent, sb = b->mesh->extent;
                return sa != sb ? sa < sb : a->mesh < b->mesh;
            }
            if (a->textureKey != b->textureKey) return a->textureKey < b->textureKey;
            return a->mirrored < b->mirrored;
        });
    std::vector<Instance> inst;
    inst.reserve(list.size());
    for (const Item* it : list) {
        const Material& m = it->renderer->material;
        Instance in{};
        std::memcpy(in.model, glm::value_ptr(it->model), sizeof in.model);
        in.color[0] = m.color.r, in.color[1] = m.color.g, in.color[2] = m.color.b,
        in.color[3] = transparentPass ? m.color.a : 1.0f;
        in.emissive[0] = m.emissive.r, in.emissive[1] = m.emissive.g, in.emissive[2] = m.emissive.b,
        in.emissive[3] = m.emissive.a;
        in.flags[0] = m.unlit ? 1.0f : 0.0f;
        in.flags[1] = it->renderer->receiveShadows ? 1.0f : 0.0f;
        in.flags[2] = it->texture ? 1.0f : 0.0f;
        // The inverse transpose keeps normals upright on the surface under uneven scale. Scaling x
        // by 2 turns the direction (1,-1,0) into (2,-1,0) and the normal (1,1,0) into (0.5,1,0),
        // whose dot product is still 0.
        const glm::mat3 nm = glm::inverseTranspose(glm::mat3(it->model));
        // Each column takes four floats so that it matches one four-float input; column 2 fills
        // slots 8 to 10.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) in.normal[c * 4 + r] = nm[c][r];
        in.normal[3] = m.textureOffset.x;
        in.normal[7] = m.textureOffset.y;
        inst.push_back(in);
    }
    uploadInstances(inst);

    Light* light = Light::main();
    const glm::vec3 dir =
        light ? glm::normalize(light->direction()) : glm::normalize(glm::vec3(-0.3f, -1.0f, 0.4f));
    const Color lc = light ? light->color : Color::white();
    const float li = light ? light->intensity : 1.0f;
    // Without a light shadowsOn_ is false as well, so the fallback values here go with the
    // variants that have no shadow lookup.
    const GLuint* programs = lit_[shadowsOn_ ? 1 : 0];
    // Uniforms belong to a program, and one list can hold textured and plain groups, so both
    // variants are prepared before the loop switches between them.
    for (int textured = 0; textured < 2; ++textured) {
        const GLuint prog = programs[textured];
        glUseProgram(prog);
        glUniformMatrix4fv(gl::uniform(prog, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(gl::uniform(prog, "uLightVP"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
        glUniform3fv(gl::uniform(prog, "uLightDir"), 1, glm::value_ptr(dir));
        glUniform3fv(gl::uniform(prog, "uLightColor"), 1, glm::value_ptr(rgb(lc) * li));
        glUniform3fv(gl::uniform(prog, "uSky"), 1,
                     glm::value_ptr(rgb(light ? light->ambientColor : Color(0.6f, 0.65f, 0.75f))));
        glUniform3fv(gl::uniform(prog, "uGround"), 1,
                     glm::value_ptr(rgb(light ? light->groundAmbientColor : Color(0.45f, 0.42f, 0.4f))));
        glUniform3fv(gl::uniform(prog, "uEye"), 1, glm::value_ptr(eye));
        glUniform1f(gl::uniform(prog, "uShadowStrength"), light ? light->shadowStrength : 0.0f);
        // One texel in texture coordinates, about 0.00049 for a map of 2048; it is 0 while no map
        // has been made.
        glUniform1f(gl::uniform(prog, "uTexel"), shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
        glUniform1i(gl::uniform(prog, "uTaps"), QualitySettings::shadowFilterTaps());
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowsOn_ ? activeShadowTex_ : 0);
    // The loop binds pictures to the active unit, so unit 0 has to be active again or the shadow
    // map would be replaced.
    glActiveTexture(GL_TEXTURE0);

    int bound = 1;  // the textured program was set up last
    for (size_t i = 0; i < list.size();) {
        size_t j = i;
        // Grouping takes neighbours just as they stand in the list. Instances are drawn in order,
        // so the back-to-front order of the see-through pass survives it.
        while (j < list.size() && list[j]->mesh == list[i]->mesh && list[j]->texture == list[i]->texture &&
               list[j]->mirrored == list[i]->mirrored)
            ++j;
        // The view mirrors Z, so a triangle facing the camera turns clockwise on screen.
        glFrontFace(list[i]->mirrored ? GL_CCW : GL_CW);
        const int textured = list[i]->texture ? 1 : 0;
        if (textured != bound) glUseProgram(programs[textured]);
        bound = textured;
        glBindTexture(GL_TEXTURE_2D, list[i]->texture ? list[i]->texture : whiteTex_);
        glBindVertexArray(list[i]->mesh->vao);
        bindInstanceAttributes(static_cast<GLsizeiptr>(i * sizeof(Instance)));
        glDrawElementsInstanced(GL_TRIANGLES, list[i]->mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        ++drawCalls_;
        triangles_ += list[i]->mesh->indexCount / 3 * static_cast<int>(j - i);
        i = j;
    }
    glBindVertexArray(0);
}

// Gathers the particles of all enabled systems into one vertex buffer and draws them with a single
// call. It relies on drawCamera having blending and the depth test on.
void GlRenderer::drawParticles(Camera& camera, int, int) {
    struct Sprite {
        const Particle* p;
        const ParticleSystem* sys;
        float depth;
    };
    const glm::vec3 eye = camera.transform()->position();
    const glm::vec3 fwd = camera.transform()->forward();
    std::vector<Sprite> sprites;
    for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>()) {
        if (!ps->enabled()) continue;
        for (const Particle& p : ps->particles())
            sprites.push_back({&p, ps, glm::dot(p.position - eye, fwd)});
    }
    if (sprites.empty()) return;
    // Sorting across systems, farthest first, lets smoke from one system blend properly with
    // sparks from another.
    std::sort(sprites.begin(), sprites.end(),
              [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
    IconUV dot = Icons::uv("puff");
    std::vector<float> v;
    v.reserve(sprites.size() * 6 * 13);
    const float corners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                 {-0.5f, -0.5f}, {0.5f, 0.5f},  {-0.5f, 0.5f}};
    for (const Sprite& s : sprites) {
        const Particle& p = *s.p;
        // A particle without a usable icon index, or with an icon the atlas does not have, falls
        // back to the puff.
        IconUV uv = p.icon >= 0 && p.icon < static_cast<int>(s.sys->icons.size())
                        ? Icons::uv(s.sys->icons[static_cast<size_t>(p.icon)])
                        : dot;
        if (!uv.valid) uv = dot;
        float life = p.age / p.lifetime;
        // Fading starts at two thirds of the lifetime: at half of it the factor is 1.5 and clamped
        // to 1, at nine tenths it is 0.3.
        float alpha = p.color.a * (s.sys->fadeOut ? std::clamp((1.0f - life) * 3.0f, 0.0f, 1.0f) : 1.0f);
        // The size starts at 0.4 of its value, is 0.7 after 0.05 and full from an age of 0.1 on.
        float pop = 0.4f + 0.6f * std::min(1.0f, p.age / 0.1f);  // a quick pop-in
        float size = p.size() * pop;
        float rot = glm::radians(p.rotation);
        for (auto& c : corners) {
            float u = c[0] < 0 ? uv.u0 : uv.u1;
            // textureFor flips the atlas rows at upload, so v is turned round to match: the lower
            // corners take 1 - v1 and the upper ones 1 - v0.
            float vv = c[1] < 0 ? 1.0f - uv.v1 : 1.0f - uv.v0;
            // All six vertices repeat the particle's centre; they differ in corner and texture
            // coordinates, and the camera's right and up vectors are passed along as uniforms.
            v.insert(v.end(), {p.position.x, p.position.y, p.position.z, c[0], c[1], size, rot, u, vv,
                               p.color.r, p.color.g, p.color.b, alpha});
        }
    }
    particleCount_ += static_cast<int>(sprites.size());
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STREAM_DRAW);
    glUseProgram(particleProgram_);
    glm::mat4 vp = camera.viewProjectionMatrix();
    glm::vec3 right = camera.transform()->right(), up = camera.transform()->up();
    glUniformMatrix4fv(gl::uniform(particleProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(gl::uniform(particleProgram_, "uRight"), 1, glm::value_ptr(right));
    glUniform3fv(gl::uniform(particleProgram_, "uUp"), 1, glm::value_ptr(up));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureFor(Icons::atlas()));
    // Sprites are tested against the scene's depth but do not write it, so they cannot cut holes
    // into each other. Writing is restored afterwards because glClear obeys the same mask.
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size() * 6));
    glDepthMask(GL_TRUE);
    ++drawCalls_;
    glBindVertexArray(0);
}

// Draws throwaway content into fbo and clears it whole at the end, so it must run before anything
// worth keeping is in there. It needs the programs from initScene, and it leaves framebuffer 0
// bound.
void GlRenderer::warmPipelines(GLuint fbo, int width, int height) {
    // Software GL compiles a shader variant the first time a program meets a new combination of
    // state; one tiny draw of each combination here keeps those compiles out of play.
    auto box = Mesh::box({0.01f, 0.01f, 0.01f});
    GpuMesh* m = meshFor(box);
    if (!m) return;
    Instance in{};
    const glm::mat4 id(1.0f);
    std::memcpy(in.model, glm::value_ptr(id), sizeof in.model);
    // Slots 0, 5 and 10 are the diagonal of the padded three columns, which makes the normal
    // matrix the identity.
    in.normal[0] = in.normal[5] = in.normal[10] = 1.0f;
    in.color[3] = 1.0f;
    uploadInstances({in});
    // The shadow passes as a board with shadows runs them: casters into a depth map, the still
    // casters' map copied before the moving ones are added, and the lit shader sampling a depth map
    // with the shadow map's own sampler state (a lookup without one would warm another variant).
    constexpr int kMap = 16;
    GLuint mapTex = 0, mapFbo = 0, copyTex = 0, copyFbo = 0;
    makeDepthMap(kMap, mapTex, mapFbo);
    makeDepthMap(kMap, copyTex, copyFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, mapFbo);
    glViewport(0, 0, kMap, kMap);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(gl::uniform(depthProgram_, "uLightVP"), 1, GL_FALSE, glm::value_ptr(id));
    glBindVertexArray(m->vao);
    bindInstanceAttributes(0);
    glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mapFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFbo);
    glBlitFramebuffer(0, 0, kMap, kMap, 0, 0, kMap, kMap, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // A board's textures are filtered, mipmapped and may repeat; the sampler state is part of the
    // compiled code, so the warm-up texture has the same.
    GLuint sampled = 0;
    glGenTextures(1, &sampled);
    glBindTexture(GL_TEXTURE_2D, sampled);
    const std::vector<std::uint8_t> opaque(4 * 4 * 4, 255);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, opaque.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, std::min(width, 8), std::min(height, 8));
    // The pass number counts through all eight combinations: 6 is shadows, textured, opaque, and 5
    // is shadows, plain, see-through.
    for (int pass = 0; pass < 8; ++pass) {
        const int shadows = pass / 4, textured = (pass / 2) % 2;
        const bool transparent = pass % 2 == 1;
        glUseProgram(lit_[shadows][textured]);
        // Opaque meshes are drawn culled, see-through ones with both sides.
        if (transparent) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadows ? mapTex : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textured ? sampled : whiteTex_);
        if (transparent) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        } else {
            glDisable(GL_BLEND);
        }
        glDepthMask(transparent ? GL_FALSE : GL_TRUE);
        glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr, 1);
    }
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const std::vector<float> sprite(6 * 13, 0.0f);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprite.size() * sizeof(float)), sprite.data(),
                 GL_STREAM_DRAW);
    glUseProgram(particleProgram_);
    glBindTexture(GL_TEXTURE_2D, textureFor(Icons::atlas()));
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // Depth writes were switched on again just above, without which the depth part of this clear
    // would do nothing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Waiting here makes the queued draws, and the compiles they cause, happen now rather than
    // during a later frame.
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glDeleteFramebuffers(1, &mapFbo);
    glDeleteFramebuffers(1, &copyFbo);
    glDeleteTextures(1, &mapTex);
    glDeleteTextures(1, &copyTex);
    glDeleteTextures(1, &sampled);
    // Mipmaps are built by a draw of software GL's own, compiled on first use: 70 ms, which
    // otherwise lands on the first frame of a board that brings a filtered texture. Its code
    // differs for sizes that are powers of two and sizes that are not, so both are warmed.
    const std::vector<std::uint8_t> texels(6 * 4 * 4, 255);
    // The shared pixels are 96 bytes, enough for both sizes: 4 by 4 needs 64 and 6 by 3 needs 72.
    for (const auto& [w, h] : {std::pair{4, 4}, std::pair{6, 3}}) {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &tex);
    }
    glFinish();
}

// Draws one camera into whatever framebuffer is bound: opaque items, then see-through ones, then
// particles, so that the blended parts find the finished opaque colours and depths. It reads
// items_ and the shadow state, which have to be ready.
void GlRenderer::drawCamera(Camera& camera, int width, int height) {
    glViewport(0, 0, width, height);
    // Depth writes must be on before the clear, since the mask applies to clearing too.
    glDepthMask(GL_TRUE);
    // With any other flag neither colour nor depth is cleared, and the camera draws over what is
    // there.
    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        const Color& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == CameraClearFlags::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);  // every mesh is closed and its winding put right at upload
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    const glm::mat4 vp = camera.viewProjectionMatrix();
    const glm::vec3 eye = camera.transform()->position();
    drawItems(vp, eye, false, camera.transform()->forward());
    // See-through objects keep their far side: it shows through the near one.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour blends as usual: at alpha 0.25 a quarter is the new colour and three quarters the
    // old. The alpha factors keep the target's own alpha unchanged.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // See-through surfaces are hidden by opaque ones through the depth test, but do not write
    // depth, so they cannot block each other or the particles.
    glDepthMask(GL_FALSE);
    drawItems(vp, eye, true, camera.transform()->forward());
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    // drawItems may leave either winding set, so it is put back to GL's default for the passes
    // that follow.
    glFrontFace(GL_CCW);
    drawParticles(camera, width, height);
    glDisable(GL_BLEND);
}

}  // namespace cs
