// The UI part of a frame: every canvas graphic becomes quads in one vertex stream, drawn with one
// shader that shades rounded panels, soft shadows, outlines and fills as distance fields, icons from
// the icon atlas and text from the font atlas. A batch breaks only where a picture texture changes.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>

#include "engine/Icons.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UISystem.h"
#include "engine/backends/GlRenderer.h"
#include "engine/backends/GlUtil.h"

namespace cs {
namespace {

// Attribute locations here, their sizes in initUI and the float order in push describe one layout
// and must change together. vLocal and vFill are interpolated because centre offset and uv differ
// from corner to corner.
const char* kUiVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aOutline;
layout(location = 5) in vec4 aParams;
layout(location = 6) in vec4 aFill;
uniform mat4 uProj;
out vec2 vLocal;
// The same at every corner of a quad: flat, so software GL neither sets these up per triangle nor
// interpolates them per pixel (an eighth fewer instructions in this shader).
flat out vec2 vHalf;
flat out vec4 vColor;
flat out vec4 vOutline;
flat out vec4 vParams;
out vec4 vFill;
void main() {
    vLocal = aLocal;
    vHalf = aHalf;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    vFill = aFill;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// Built once per mode (UI_MODE 0 panel, 1 icon, 2 text, 3 picture), with and without UI_FILL.
const char* kUiFS = R"(
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vColor;
flat in vec4 vOutline;
flat in vec4 vParams;  // radius or glyph scale, outline width, shadow softness, mode
in vec4 vFill;    // fill method, fill amount, texture uv
uniform sampler2D uIcons;
uniform sampler2D uFont;
uniform sampler2D uImage;
out vec4 fragColor;
float sdRound(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    float fillCov = 1.0;
#ifdef UI_FILL
    int method = int(vFill.x + 0.5);
    if (method == 1) fillCov = clamp(vFill.y * 2.0 * vHalf.x - (vLocal.x + vHalf.x) + 0.5, 0.0, 1.0);
    else if (method == 2) fillCov = clamp(vFill.y * 2.0 * vHalf.y - (vLocal.y + vHalf.y) + 0.5, 0.0, 1.0);
    else if (method == 3) {
        // Clockwise from the top, like a timer.
        float a = atan(vLocal.x, vLocal.y) / 6.2831853;
        if (a < 0.0) a += 1.0;
        float edge = (vFill.y - a) * 6.2831853 * length(vLocal);
        fillCov = vFill.y >= 1.0 ? 1.0 : clamp(edge + 0.5, 0.0, 1.0) * step(0.0001, vFill.y);
    }
#endif
    vec4 c;
#if UI_MODE == 0
    float r = min(vParams.x, min(vHalf.x, vHalf.y));
    float d = sdRound(vLocal, vHalf, r);
    float soft = vParams.z;
    if (soft > 0.0) {
        c = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(-soft, soft, d)));
    } else {
        float cover = clamp(0.5 - d, 0.0, 1.0);
        vec4 body = vColor;
        if (vParams.y > 0.0) body = mix(vOutline, vColor, clamp(0.5 - (d + vParams.y), 0.0, 1.0));
        c = vec4(body.rgb, body.a * cover);
    }
#elif UI_MODE == 1
    c = texture(uIcons, vFill.zw) * vColor;
#elif UI_MODE == 2
    float dist = (texture(uFont, vFill.zw).r * 255.0 - 180.0) / 30.0 * vParams.x;
    float body = clamp(dist + 0.5, 0.0, 1.0);
    if (vParams.y > 0.0) {
        float outer = clamp(dist + vParams.y + 0.5, 0.0, 1.0);
        c = vec4(mix(vOutline.rgb, vColor.rgb, body), mix(vOutline.a * outer, vColor.a, body));
    } else {
        c = vec4(vColor.rgb, vColor.a * body);
    }
#else
    c = texture(uImage, vFill.zw) * vColor;
#endif
    c.a *= fillCov;
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// The sum of the attribute sizes, 2+2+2+4+4+4+4; it gives the stride in initUI and the vertex
// counts in flush.
constexpr int kFloatsPerVertex = 22;

// min and max may reach past the shape given by centre and half, to leave room for a soft shadow
// or an antialiased edge; distances are still measured from the shape.
struct Quad {
    glm::vec2 min, max;  // drawn area (pixels)
    glm::vec2 centre;    // of the shape the distances are measured from
    glm::vec2 half;
    Color color, outline = Color::clear();
    // For text, radius carries the glyph scale. mode indexes ui_ in drawUI, so it has to stay
    // within 0..3.
    float radius = 0, outlineWidth = 0, soft = 0, mode = 0;
    float fillMethod = 0, fillAmount = 1;
    glm::vec2 uv0{0, 0}, uv1{1, 1};  // at min and max
};

// Appends two triangles, 132 floats. With min (10,10), max (30,20) and centre (20,15) the first
// corner gets the local offset (-10,-5).
void push(std::vector<float>& out, const Quad& q) {
    const glm::vec2 corners[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const glm::vec2& k : corners) {
        glm::vec2 p = q.min + (q.max - q.min) * k;
        glm::vec2 uv = q.uv0 + (q.uv1 - q.uv0) * k;
        glm::vec2 l = p - q.centre;
        out.insert(out.end(), {p.x,         p.y,         l.x,          l.y,
                               q.half.x,    q.half.y,    q.color.r,    q.color.g,
                               q.color.b,   q.color.a,   q.outline.r,  q.outline.g,
                               q.outline.b, q.outline.a, q.radius,     q.outlineWidth,
                               q.soft,      q.mode,      q.fillMethod, q.fillAmount,
                               uv.x,        uv.y});
    }
}

Color mul(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The numbers are those the fragment shader compares with; 0 matches no branch there and leaves
// the quad whole.
float methodCode(FillMethod m) {
    switch (m) {
        case FillMethod::Horizontal:
            return 1;
        case FillMethod::Vertical:
            return 2;
        case FillMethod::Radial:
            return 3;
        case FillMethod::None:
            break;
    }
    return 0;
}

}  // namespace

// Stops at the first variant that fails, with the log in *error and before any buffer exists;
// programs built so far stay in ui_.
bool GlRenderer::initUI(std::string* error) {
    for (int mode = 0; mode < 4; ++mode)
        for (int fill = 0; fill < 2; ++fill) {
            // gl::buildProgram puts the #version line in front of these defines, since GLSL wants
            // it first.
            const std::string fs =
                "#define UI_MODE " + std::to_string(mode) + "\n" + (fill ? "#define UI_FILL 1\n" : "") + kUiFS;
            ui_[mode][fill] = gl::buildProgram(kUiVS, fs.c_str(), error);
            if (!ui_[mode][fill]) return false;
        }
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    // The vertex array stores the buffer bound when glVertexAttribPointer runs, so this comes
    // before the loop.
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const int sizes[7] = {2, 2, 2, 4, 4, 4, 4};
    // Byte offset of each attribute: 0, 8, 16, 24, 40, 56 and 72 in a stride of 88.
    size_t off = 0;
    for (GLuint i = 0; i < 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float),
                              reinterpret_cast<void*>(off));
        off += static_cast<size_t>(sizes[i]) * sizeof(float);
    }
    glBindVertexArray(0);
    // Programs keep their sampler uniforms, so once is enough while drawUI binds icons, font and
    // picture to units 0, 1 and 2. A sampler that a variant does not use has location -1, which
    // glUniform1i ignores.
    for (auto& row : ui_)
        for (GLuint p : row) {
            glUseProgram(p);
            glUniform1i(gl::uniform(p, "uIcons"), 0);
            glUniform1i(gl::uniform(p, "uFont"), 1);
            glUniform1i(gl::uniform(p, "uImage"), 2);
        }
    glUseProgram(0);
    return true;
}

// Needs a current GL context. GL ignores the name 0 when deleting, so zeroed names may be passed
// again.
void GlRenderer::releaseUI() {
    font_.release();
    glDeleteBuffers(1, &uiVbo_);
    glDeleteVertexArrays(1, &uiVao_);
    for (auto& row : ui_)
        for (GLuint& p : row) {
            glDeleteProgram(p);
            p = 0;
        }
    uiVbo_ = uiVao_ = 0;
}

// Runs inside drawUI after the vertex array, uniforms and textures are set. It leaves its last
// program in use; drawUI's program tracking starts from 0 afterwards and so selects its own again.
void GlRenderer::warmUI() {
    uiWarmed_ = true;
    // Software GL compiles each variant at its first draw, tens of ms; one quad apiece here, with
    // the atlas and font bound as in play and a colour that every pixel discards, keeps those
    // compiles off the frame where a timer ring or a picture first shows.
    Quad q;
    q.max = q.half = q.centre = {1.0f, 1.0f};
    q.color = Color::clear();
    std::vector<float> v;
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    for (int mode = 0; mode < 4; ++mode)
        for (int fill = 0; fill < 2; ++fill) {
            q.mode = static_cast<float>(mode);
            q.fillMethod = fill ? 3.0f : 0.0f;
            v.clear();
            push(v, q);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
            glUseProgram(ui_[mode][fill]);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
}

// Wants one opaque panel that covers the window alone; two that cover it only together do not
// count.
bool GlRenderer::screenCoveredByUI(int width, int height) {
    // A loading screen or a full-screen panel hides the 3D picture: not drawing it is the cheapest
    // overdraw there is, and the board's build frames behind the loading screen stay light.
    for (Graphic* g : UISystem::graphicsInDrawOrder()) {
        auto* image = dynamic_cast<Image*>(g);
        // Icons and pictures can have transparent texels, so only plain panels qualify.
        if (!image || !image->icon.empty() || image->texture) continue;
        if (image->fillMethod != FillMethod::None && image->fillAmount < 1.0f) continue;
        if (image->color.a < 0.999f || UISystem::effectiveAlpha(g) < 0.999f) continue;
        auto* rt = g->GetComponent<RectTransform>();
        if (!rt) continue;
        float k = 1.0f;
        const Rect r = UISystem::drawnRect(rt, &k);
        // The rectangle must overshoot by the radius to push the rounded corners outside: at
        // radius 20 and width 540 it has to span -20 to 560.
        const float round = image->cornerRadius * Canvas::scaleFactor() * k;  // corners let the scene through
        if (r.x <= -round && r.y <= -round && r.x + r.width >= static_cast<float>(width) + round &&
            r.y + r.height >= static_cast<float>(height) + round)
            return true;
    }
    return false;
}

// Depth testing is off, so the order of the queue alone decides what lies on top: batches may be
// split but not reordered. Without graphics no GL state is touched.
void GlRenderer::drawUI(int width, int height) {
    auto graphics = UISystem::graphicsInDrawOrder();
    if (graphics.empty()) return;
    if (!fontTried_) {
        // Set before the load, so a failing font is reported once and not retried each frame; text
        // is then skipped.
        fontTried_ = true;
        std::string err;
        if (!font_.load(fontPath_, &err)) Debug::LogWarning("UI text disabled: " + err);
    }
    // If several Selectables target one graphic, the last one found wins.
    std::map<const Graphic*, const Selectable*> tints;
    for (Selectable* s : FindObjectsOfType<Selectable>())
        if (s->targetGraphic) tints[s->targetGraphic.get()] = s;

    const float base = Canvas::scaleFactor();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Colours blend by source alpha while the target's own alpha stays as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glViewport(0, 0, width, height);
    // Pixels with y up: (0,0) maps to (-1,-1) and (width,height) to (1,1).
    const glm::mat4 proj =
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    for (auto& row : ui_)
        for (GLuint p : row) {
            glUseProgram(p);
            glUniformMatrix4fv(gl::uniform(p, "uProj"), 1, GL_FALSE, glm::value_ptr(proj));
        }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureFor(Icons::atlas()));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, font_.loaded() ? font_.texture() : whiteTex_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    if (!uiWarmed_) warmUI();

    GLuint boundImage = whiteTex_;
    uiVerts_.clear();
    GLuint program = 0;
    // Uses the program and textures bound now, so it must run before either changes. 264 floats
    // are 12 vertices and count as 2 quads.
    auto flush = [&] {
        if (uiVerts_.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts_.size() * sizeof(float)),
                     uiVerts_.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVerts_.size() / kFloatsPerVertex));
        ++drawCalls_;
        uiQuads_ += static_cast<int>(uiVerts_.size() / kFloatsPerVertex / 6);
        uiVerts_.clear();
    };
    // A batch also ends where the shader variant changes; runs of one kind are long (a panel's
    // text, a row of icons), so this costs a few draws and saves most of the UI's shading.
    auto add = [&](const Quad& q) {
        // A quad with fillMethod 0 gets the variant without fill code, which ignores fillAmount.
        const GLuint wanted = ui_[static_cast<int>(q.mode)][q.fillMethod != 0 ? 1 : 0];
        if (wanted != program) {
            flush();
            glUseProgram(wanted);
            program = wanted;
        }
        push(uiVerts_, q);
    };

    std::vector<GlFont::PlacedGlyph> glyphs;
    for (Graphic* g : graphics) {
        float alpha = UISystem::effectiveAlpha(g);
        if (alpha <= 0.001f) continue;
        auto* rt = g->GetComponent<RectTransform>();
        if (!rt) continue;
        float k = 1.0f;
        Rect r = UISystem::drawnRect(rt, &k);
        if (r.width <= 0.5f || r.height <= 0.5f) continue;
        const float scale = base * k;
        Color color = g->color.withAlpha(alpha);
        // The tint reaches only this colour; outline and shadow colours are built without it.
        if (auto it = tints.find(g); it != tints.end()) color = mul(color, it->second->currentTint());
        const glm::vec2 mn(r.x, r.y), mx(r.x + r.width, r.y + r.height);
        const glm::vec2 centre = (mn + mx) * 0.5f, half = (mx - mn) * 0.5f;

        if (auto* text = dynamic_cast<Text*>(g)) {
            if (!font_.loaded() || text->text.empty()) continue;
            glyphs.clear();
            int align = text->alignment == TextAnchor::Left    ? -1
                        : text->alignment == TextAnchor::Right ? 1
                                                               : 0;
            float used = font_.layout(text->text, text->fontSize * scale, text->lineSpacing, align, mn, mx,
                                      text->shrinkToFit, glyphs);
            // Turns baked distances into screen pixels in the shader, so it follows the size
            // layout used, not the one asked for. At scale 0.5 a texel of 210 gives
            // (210-180)/30*0.5 = 0.5 pixels inside the edge, full coverage.
            const float glyphScale = used / GlFont::kBakeSize;
            // Divides by the graphic's own colour alpha: 0.4 over 0.5 scales the outline's alpha
            // by 0.8. The floor of 0.001 avoids a division by zero.
            Color outline =
                text->outlineColor.withAlpha(text->outlineColor.a * alpha / std::max(0.001f, g->color.a));
            for (const auto& pg : glyphs) {
                Quad q;
                q.min = pg.min;
                q.max = pg.max;
                q.centre = (pg.min + pg.max) * 0.5f;
                q.half = (pg.max - pg.min) * 0.5f;
                q.color = color;
                q.outline = outline;
                // A text outline grows outwards from the glyph edge; a panel's lies inside its
                // edge.
                q.outlineWidth = text->outlineWidth * scale;
                q.radius = glyphScale;
                q.mode = 2;
                q.uv0 = {pg.u0, pg.v0};
                q.uv1 = {pg.u1, pg.v1};
                add(q);
            }
            continue;
        }
        auto* image = dynamic_cast<Image*>(g);
        if (!image) continue;
        Quad q;
        q.color = color;
        // A full image counts as having no fill and so can share batches with plain ones.
        q.fillMethod = image->fillMethod == FillMethod::None || image->fillAmount >= 1.0f
                           ? 0
                           : methodCode(image->fillMethod);
        q.fillAmount = std::clamp(image->fillAmount, 0.0f, 1.0f);
        if (!image->icon.empty()) {
            IconUV uv = Icons::uv(image->icon);
            if (!uv.valid) continue;
            // Icons stay square and centred: a 100 by 40 rectangle gives 40 by 40.
            float side = std::min(r.width, r.height);
            q.centre = centre;
            q.half = glm::vec2(side * 0.5f);
            q.min = centre - q.half;
            q.max = centre + q.half;
            q.mode = 1;
            // v is flipped, so its ends swap: v0 0.25 and v1 0.5 become 0.5 at the bottom and 0.75
            // at the top.
            q.uv0 = {uv.u0, 1.0f - uv.v1};
            q.uv1 = {uv.u1, 1.0f - uv.v0};
            add(q);
            continue;
        }
        if (image->texture) {
            GLuint tex = textureFor(image->texture);
            if (tex != boundImage) {
                // Queued quads may still sample the old picture, so they are drawn before unit 2
                // changes.
                flush();
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D, tex);
                glActiveTexture(GL_TEXTURE0);
                boundImage = tex;
            }
            q.centre = centre;
            q.half = half;
            q.min = mn;
            q.max = mx;
            q.mode = 3;
            add(q);
            continue;
        }
        // Queued first so the panel lies over it. Its fillMethod stays 0, so it is drawn whole
        // even under a partly filled panel.
        if (image->shadowColor.a > 0.0f) {
            Quad s;
            // At 0 the shader would leave its shadow branch and draw a hard panel.
            float soft = std::max(1.0f, image->shadowSoftness * scale);
            glm::vec2 off = image->shadowOffset * scale;
            s.centre = centre + off;
            s.half = half;
            // Room for the fade: with soft at 8, the shadow has half its alpha at the edge and
            // none from 8 pixels outside it.
            s.min = mn + off - glm::vec2(soft * 2);
            s.max = mx + off + glm::vec2(soft * 2);
            s.color = image->shadowColor.withAlpha(image->shadowColor.a * alpha);
            s.radius = image->cornerRadius * scale;
            s.soft = soft;
            add(s);
        }
        q.centre = centre;
        q.half = half;
        // Coverage reaches 0 half a pixel outside the edge; without the margin that outer half
        // would be cut off.
        q.min = mn - glm::vec2(1);
        q.max = mx + glm::vec2(1);
        q.radius = image->cornerRadius * scale;
        if (image->outlineWidth > 0 && image->outline.a > 0) {
            q.outline = image->outline.withAlpha(image->outline.a * alpha);
            q.outlineWidth = image->outlineWidth * scale;
        }
        add(q);
    }
    flush();
    glBindVertexArray(0);
    // Depth testing and depth writes stay off; a pass that needs them enables them itself.
    glDisable(GL_BLEND);
}

}  // namespace cs
