// The UI font: glyphs of a TrueType file rendered once as signed-distance fields into one GL_R8
// atlas, so labels stay crisp at every size and outlines cost nothing. Also lays out text lines.
#pragma once
#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

namespace cs {

class GlFont {
  public:
    static constexpr float kBakeSize = 48.0f;   // pixel height glyphs are baked at
    static constexpr int kPadding = 6;          // distance-field margin around each glyph (bake pixels)
    static constexpr float kOnEdge = 180.0f;    // atlas value on the outline
    static constexpr float kDistScale = 30.0f;  // atlas steps per bake pixel of distance

    struct Glyph {
        float advance = 0;     // bake pixels
        float x0 = 0, y0 = 0;  // quad offset from the pen (bake pixels, y up)
        float w = 0, h = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        bool visible = false;
    };
    struct PlacedGlyph {
        glm::vec2 min, max;  // screen pixels
        float u0, v0, u1, v1;
    };

    // False (and a reason) when the file is missing or unreadable; text then draws nothing.
    bool load(const std::string& path, std::string* error);
    bool loaded() const { return texture_ != 0; }
    GLuint texture() const { return texture_; }
    void release();

    float ascent() const { return ascent_; }            // bake pixels above the baseline
    float descent() const { return descent_; }          // bake pixels below (negative)
    float lineWidth(const std::u32string& line) const;  // bake pixels
    // Lays out text in a box (pixels, y up): centred vertically, aligned -1 left / 0 centre / 1 right.
    // Returns the pixel size used (smaller than sizePx when shrunk to fit).
    float layout(const std::string& utf8, float sizePx, float lineSpacing, int align, glm::vec2 boxMin,
                 glm::vec2 boxMax, bool shrinkToFit, std::vector<PlacedGlyph>& out) const;

  private:
    const Glyph* glyph(char32_t c) const;
    std::vector<unsigned char> fontData_;
    std::map<char32_t, Glyph> glyphs_;
    std::map<std::pair<char32_t, char32_t>, float> kerning_;
    float ascent_ = 0, descent_ = 0;
    GLuint texture_ = 0;
};

std::u32string decodeUtf8(const std::string& s);

}  // namespace cs
