/*
 * Turns a TrueType file into one texture of signed-distance glyphs and places text with it. load()
 * fills the glyph map, the kerning map and the line metrics in bake pixels and uploads the atlas
 * last, so loaded() turns true only once the rest is in place. layout() decodes UTF-8, splits it
 * into lines and scales the stored numbers to the wanted size, appending quads to the caller's
 * list. load() and release() make GL calls, so a context must be current.
 */
#include "engine/backends/GlFont.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/Files.h"

namespace cs {

// The lead byte's high bits give the sequence length; the mask keeps its payload and each
// following byte adds six bits. For the bytes E2 82 AC the length is 3, the lead leaves 2, and the
// result is 0x20AC, the euro sign. A stray continuation byte becomes U+FFFD.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the string is taken byte by byte, each giving U+FFFD,
        // so the loop below never reads past the end.
        if (i + static_cast<size_t>(len) > s.size()) len = 1;
        if (len == 1) {
            cp = c < 0x80 ? c : 0xFFFD;
        } else {
            cp = c & (0x7F >> len);
            for (int k = 1; k < len; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

bool GlFont::load(const std::string& path, std::string* error) {
    std::string why;
    auto bytes = readTextFile(path, &why, 64u << 20);  // a setting names it: a FIFO is refused, not waited on
    if (!bytes) {
        if (error) *error = "cannot open font " + path + ": " + why;
        return false;
    }
    fontData_.assign(bytes->begin(), bytes->end());
    stbtt_fontinfo info;
    if (fontData_.empty() ||
        !stbtt_InitFont(&info, fontData_.data(), stbtt_GetFontOffsetForIndex(fontData_.data(), 0))) {
        if (error) *error = "not a TrueType font: " + path;
        return false;
    }
    // This scale makes ascent minus descent equal kBakeSize, so one line laid out at size 24 is 24
    // pixels high. Font units times this scale are bake pixels.
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = asc * scale;
    descent_ = desc * scale;

    std::vector<char32_t> wanted;
    for (char32_t c = 32; c < 127; ++c) wanted.push_back(c);
    for (char32_t c = 160; c < 256; ++c) wanted.push_back(c);
    for (char32_t c : {U'€', U'•', U'…', U'×', U'✓', U'→', U'←', U'★', U'♥', U'“', U'”', U'‘', U'’', U'–',
                       U'—', U'\uFFFD'})
        wanted.push_back(c);

    const int W = 1024, H = 1024;
    std::vector<unsigned char> atlas(static_cast<size_t>(W * H), 0);
    int penX = 1, penY = 1, rowH = 0;
    for (char32_t c : wanted) {
        int gi = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
        // Index 0 means the font lacks the character. It gets no entry, so glyph() can fall back
        // to a substitute; space is kept for its advance.
        if (gi == 0 && c != U' ') continue;
        Glyph g;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, gi, &adv, &lsb);
        g.advance = adv * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf =
            stbtt_GetGlyphSDF(&info, scale, gi, kPadding, static_cast<unsigned char>(kOnEdge), kDistScale, &w,
                              &h, &xoff, &yoff);
        if (sdf && w > 0 && h > 0) {
            // Glyphs are packed in rows, with a free texel between neighbours so linear filtering
            // does not mix them. At penX 1000 a 30-wide glyph would need 1031 texels, so it opens
            // a new row below the tallest glyph of this one.
            if (penX + w + 1 > W) {
                penX = 1;
                penY += rowH + 1;
                rowH = 0;
            }
            // A full atlas ends the baking: this glyph and the later ones get no entry and are
            // drawn as the substitute. ASCII comes first in the list, so it is placed first.
            if (penY + h + 1 > H) {
                stbtt_FreeSDF(sdf, nullptr);
                break;
            }
            for (int y = 0; y < h; ++y) std::copy_n(sdf + y * w, w, atlas.begin() + (penY + y) * W + penX);
            g.x0 = static_cast<float>(xoff);
            // stb measures y downwards from the baseline to the glyph's top. With yoff -40 and h
            // 46 the bottom lies 6 below the baseline, so y0 is -6 with y up.
            g.y0 = static_cast<float>(-(yoff + h));
            g.w = static_cast<float>(w);
            g.h = static_cast<float>(h);
            g.u0 = static_cast<float>(penX) / W;
            g.v0 = static_cast<float>(penY) / H;
            g.u1 = static_cast<float>(penX + w) / W;
            g.v1 = static_cast<float>(penY + h) / H;
            g.visible = true;
            penX += w + 1;
            rowH = std::max(rowH, h);
        }
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
        glyphs_[c] = g;
    }
    // Kerning for the printable ASCII pairs; other pairs rarely need it in UI labels.
    for (char32_t a = 32; a < 127; ++a)
        for (char32_t b = 32; b < 127; ++b) {
            int k = stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b));
            // Only non-zero pairs are stored; lineWidth() and layout() treat a missing pair as no
            // adjustment.
            if (k) kerning_[{a, b}] = k * scale;
        }

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, W, H, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void GlFont::release() {
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
}

const GlFont::Glyph* GlFont::glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return &it->second;
    it = glyphs_.find(U'\uFFFD');
    if (it == glyphs_.end()) it = glyphs_.find(U'?');
    return it == glyphs_.end() ? nullptr : &it->second;
}

float GlFont::lineWidth(const std::u32string& line) const {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (const Glyph* g = glyph(line[i])) w += g->advance;
        if (i + 1 < line.size())
            if (auto k = kerning_.find({line[i], line[i + 1]}); k != kerning_.end()) w += k->second;
    }
    return w;
}

// Glyphs are appended to out without clearing it, so several texts can share one list. An empty
// string still counts as one line and returns a size, while an unloaded font or a size of zero or
// less returns 0.
float GlFont::layout(const std::string& utf8, float sizePx, float lineSpacing, int align, glm::vec2 boxMin,
                     glm::vec2 boxMax, bool shrinkToFit, std::vector<PlacedGlyph>& out) const {
    if (!loaded() || sizePx <= 0) return 0;
    std::vector<std::u32string> lines(1);
    for (char32_t c : decodeUtf8(utf8)) {
        if (c == U'\n')
            lines.emplace_back();
        else if (c != U'\r')
            lines.back().push_back(c);
    }
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, lineWidth(l));
    const float boxW = boxMax.x - boxMin.x, boxH = boxMax.y - boxMin.y;
    float k = sizePx / kBakeSize;
    auto blockHeight = [&](float kk) {
        return (ascent_ - descent_) * kk +
               (static_cast<float>(lines.size()) - 1) * kBakeSize * kk * lineSpacing;
    };
    if (shrinkToFit) {
        if (widest * k > boxW && widest > 0) k = boxW / widest;
        // Block height grows linearly with k, so dividing by the height at k = 1 gives the exact
        // fit. One line of size 60 in a box 24 high goes from k 1.25 to 24 / 48 = 0.5 and returns
        // 24. The minimum keeps the tighter of the width and height limits.
        if (blockHeight(k) > boxH && boxH > 0) k = std::min(k, boxH / blockHeight(1.0f));
    }
    const float centreY = (boxMin.y + boxMax.y) * 0.5f;
    // With y up, the block's top is half its height above the centre, and the first baseline lies
    // one ascent below that top.
    float baseline = centreY + blockHeight(k) * 0.5f - ascent_ * k;
    for (auto& line : lines) {
        float w = lineWidth(line) * k;
        float x = align < 0 ? boxMin.x : align > 0 ? boxMax.x - w : (boxMin.x + boxMax.x - w) * 0.5f;
        for (size_t i = 0; i < line.size(); ++i) {
            const Glyph* g = glyph(line[i]);
            if (!g) continue;
            if (g->visible) {
                PlacedGlyph p;
                p.min = {x + g->x0 * k, baseline + g->y0 * k};
                p.max = {p.min.x + g->w * k, p.min.y + g->h * k};
                // Atlas rows run top-down; glyph quads bottom-up.
                p.u0 = g->u0;
                p.u1 = g->u1;
                p.v0 = g->v1;
                p.v1 = g->v0;
                out.push_back(p);
            }
            x += g->advance * k;
            if (i + 1 < line.size())
                if (auto kk = kerning_.find({line[i], line[i + 1]}); kk != kerning_.end())
                    x += kk->second * k;
        }
        baseline -= kBakeSize * k * lineSpacing;
    }
    return k * kBakeSize;
}

}  // namespace cs
