// A small RGB drawing surface for the level tool's charts: boxes, lines, stb_easy_font labels,
// written as PNG with stb_image_write.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

namespace cs::levels {

struct Rgb {
    unsigned char r, g, b;
};

// Pixels are stored row by row from the top, three bytes each without padding. All drawing ends in
// dot, which drops whatever lies outside, so callers may draw past the edges.
class Canvas {
  public:
    // Starts out white. The byte count is multiplied as int, so w * h * 3 has to fit in one.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h * 3), 255) {}
    void dot(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        unsigned char* p = &px_[static_cast<std::size_t>((y * w_ + x) * 3)];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    // Corners may come in either order and both belong to the box, so equal corners paint one
    // pixel.
    void rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) dot(x, y, c);
    }
    void line(int x0, int y0, int x1, int y1, Rgb c, int thick = 1) {
        // One step per pixel of the longer axis leaves no gaps. When both ends coincide n is 0,
        // and the tests below avoid the division and paint a single spot.
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            const int x = x0 + (n ? (x1 - x0) * i / n : 0), y = y0 + (n ? (y1 - y0) * i / n : 0);
            // Thickness 1 paints x alone, 2 paints x - 1 and x, 3 paints x - 1 to x + 1.
            rect(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
        }
    }
    void text(int x, int y, const std::string& s, Rgb c, int scale = 2) {
        std::vector<char> buf(s.size() * 1024 + 64);  // up to ~10 quads of 64 bytes per glyph
        std::string copy = s;
        const int quads =
            stb_easy_font_print(0, 0, copy.data(), nullptr, buf.data(), static_cast<int>(buf.size()));
        const auto* v = reinterpret_cast<const float*>(buf.data());
        for (int q = 0; q < quads; ++q) {
            // Sixteen floats make one 64-byte quad; the loop takes its bounding box from the first
            // two values of each vertex.
            const float* a = v + q * 16;  // four vertices of x, y, z, colour
            float x0 = a[0], x1 = a[0], y0 = a[1], y1 = a[1];
            for (int k = 1; k < 4; ++k) {
                x0 = std::min(x0, a[k * 4]);
                x1 = std::max(x1, a[k * 4]);
                y0 = std::min(y0, a[k * 4 + 1]);
                y1 = std::max(y1, a[k * 4 + 1]);
            }
            // Glyphs are laid out at the origin and scaled here, before the offset. Because rect
            // includes its far edge, 1 is taken off: a quad from 0 to 3 at scale 2 fills pixels 0
            // to 5.
            rect(x + static_cast<int>(std::floor(x0 * scale)), y + static_cast<int>(std::floor(y0 * scale)),
                 x + static_cast<int>(std::ceil(x1 * scale)) - 1,
                 y + static_cast<int>(std::ceil(y1 * scale)) - 1, c);
        }
    }
    int textWidth(const std::string& s, int scale = 2) {
        // stb_easy_font takes a non-const char pointer, hence the copy.
        std::string copy = s;
        return stb_easy_font_width(copy.data()) * scale;
    }
    void save(const std::filesystem::path& p) const {
        if (!stbi_write_png(p.string().c_str(), w_, h_, 3, px_.data(), w_ * 3))
            throw std::runtime_error(p.string() + ": cannot be written");
    }

  private:
    int w_, h_;
    std::vector<unsigned char> px_;
};

}  // namespace cs::levels
