// Plots the lot economy from lot autoplay reports: minutes to buy out each level at several tap
// speeds, against the planned curve. Built by tools/lot/economy.sh, which also runs the games.
//   plot_economy OUT.png LABEL=report.json [LABEL=report.json ...]
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

struct Rgb {
    unsigned char r, g, b;
};

// RGB image held in memory. Shapes overwrite pixels without blending, so whatever is drawn later
// lies on top and the order of calls in main matters.
class Canvas {
  public:
    // Every byte starts at 255, which gives a white background.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h * 3), 255) {}
    // All drawing ends up here, so this bounds check clips shapes and text that run off the image.
    void dot(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        unsigned char* p = &px_[static_cast<size_t>((y * w_ + x) * 3)];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    // Corners may come in any order and both are inclusive: x from 3 to 5 fills three columns.
    void rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) dot(x, y, c);
    }
    // Steps one pixel at a time along the longer axis, stamping a thick-by-thick square at each
    // step. A dash of 8 draws steps 0 to 7, skips 8 to 15, and so on; 0 means solid.
    void line(int x0, int y0, int x1, int y1, Rgb c, int thick = 1, int dash = 0) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            if (dash && (i / dash) % 2) continue;
            // When both ends coincide n is 0, so the guard avoids dividing by zero and a single
            // stamp is drawn.
            const int x = x0 + (n ? (x1 - x0) * i / n : 0), y = y0 + (n ? (y1 - y0) * i / n : 0);
            // Handles even widths too: thick 2 covers x-1 to x, thick 3 covers x-1 to x+1.
            rect(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
        }
    }
    void text(int x, int y, const std::string& s, Rgb c, int scale = 2) {
        std::vector<char> buf(s.size() * 1024 + 64);
        std::string copy = s;
        const int quads =
            stb_easy_font_print(0, 0, copy.data(), nullptr, buf.data(), static_cast<int>(buf.size()));
        const auto* v = reinterpret_cast<const float*>(buf.data());
        for (int q = 0; q < quads; ++q) {
            // Each quad is four vertices of 16 bytes (x, y, z and a packed colour), hence 16
            // floats per quad and 4 per vertex. Only x and y are read.
            const float* a = v + q * 16;
            float x0 = a[0], x1 = a[0], y0 = a[1], y1 = a[1];
            for (int k = 1; k < 4; ++k) {
                x0 = std::min(x0, a[k * 4]), x1 = std::max(x1, a[k * 4]);
                y0 = std::min(y0, a[k * 4 + 1]), y1 = std::max(y1, a[k * 4 + 1]);
            }
            // The -1 is there because rect includes its far edge: a quad from 0 to 1 at scale 2
            // fills pixels 0 and 1.
            rect(x + static_cast<int>(std::floor(x0 * scale)), y + static_cast<int>(std::floor(y0 * scale)),
                 x + static_cast<int>(std::ceil(x1 * scale)) - 1,
                 y + static_cast<int>(std::ceil(y1 * scale)) - 1, c);
        }
    }
    bool save(const std::string& p) const {
        return stbi_write_png(p.c_str(), w_, h_, 3, px_.data(), w_ * 3) != 0;
    }

  private:
    int w_, h_;
    std::vector<unsigned char> px_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: plot_economy OUT.png LABEL=report.json ...\n");
        return 2;
    }
    struct Series {
        std::string label;
        // Index 0 holds level 1.
        std::vector<double> minutes;
    };
    std::vector<Series> series;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Splits at the first '=', so the path may contain more of them but the label can't.
        const auto eq = arg.find('=');
        if (eq == std::string::npos) return 2;
        std::ifstream in(arg.substr(eq + 1));
        const auto j = nlohmann::json::parse(in);
        Series s{arg.substr(0, eq), {}};
        // Keeps at most eight entries, one per column of the chart; a shorter report just gives a
        // shorter curve.
        for (const auto& l : j["lot"]["levelsBoughtOut"])
            if (s.minutes.size() < 8) s.minutes.push_back(l["seconds"].get<double>() / 60.0);
        series.push_back(s);
    }
    // The plan: 3 minutes for the first lot, growing evenly to 12 for the eighth.
    std::vector<double> plan;
    for (int i = 0; i < 8; ++i) plan.push_back(3.0 + 9.0 * i / 7.0);

    const int W = 900, H = 560, left = 90, right = 40, top = 60, bottom = 80;
    const double yMax = 40.0;
    Canvas c(W, H);
    // Levels count from 1 and sit 110 pixels apart: level 1 is at x = 90, level 8 at 860.
    auto X = [&](int level) { return left + (W - left - right) * (level - 1) / 7; };
    // Image y grows downwards, so 0 minutes maps to 480, 20 to 270 and 40 to 60. Longer times are
    // pinned to the top edge.
    auto Y = [&](double minutes) {
        return H - bottom - static_cast<int>((H - top - bottom) * std::min(minutes, yMax) / yMax);
    };
    const Rgb ink{35, 43, 54}, grid{226, 231, 236};
    // The last gridline has to match yMax, or the labels would stop short of the scale or pile up
    // at the top.
    for (int m = 0; m <= 40; m += 5) {
        c.line(left, Y(m), W - right, Y(m), grid);
        c.text(left - 40, Y(m) - 6, std::to_string(m), ink);
    }
    for (int l = 1; l <= 8; ++l) {
        c.line(X(l), top, X(l), H - bottom, grid);
        c.text(X(l) - 6, H - bottom + 14, std::to_string(l), ink);
    }
    c.line(left, H - bottom, W - right, H - bottom, ink, 2);
    c.line(left, top, left, H - bottom, ink, 2);
    c.text(left, 18, "Lot economy: minutes to buy out each lot (autoplayer, headless)", ink);
    c.text(W / 2 - 20, H - 36, "lot", ink);
    c.text(8, top - 30, "minutes", ink);
    for (int i = 1; i < 8; ++i)
        c.line(X(i), Y(plan[static_cast<size_t>(i - 1)]), X(i + 1), Y(plan[static_cast<size_t>(i)]),
               {120, 120, 120}, 2, 8);
    const Rgb colours[] = {{60, 199, 106}, {74, 144, 226}, {240, 90, 90}, {140, 107, 240}};
    int legendY = top + 10;
    c.line(left + 20, legendY + 6, left + 60, legendY + 6, {120, 120, 120}, 2, 8);
    c.text(left + 70, legendY, "plan: 3 to 12 minutes", ink);
    for (size_t s = 0; s < series.size(); ++s) {
        // Colours repeat from the fifth series on.
        const Rgb col = colours[s % 4];
        const auto& m = series[s].minutes;
        for (size_t i = 0; i < m.size(); ++i) {
            const int x = X(static_cast<int>(i) + 1), y = Y(m[i]);
            c.rect(x - 4, y - 4, x + 4, y + 4, col);
            // Drawn before the next point's marker, which then covers the end of the segment.
            if (i + 1 < m.size()) c.line(x, y, X(static_cast<int>(i) + 2), Y(m[i + 1]), col, 3);
        }
        legendY += 24;
        c.line(left + 20, legendY + 6, left + 60, legendY + 6, col, 3);
        c.text(left + 70, legendY, series[s].label, ink);
    }
    // Exit status 1 means the PNG could not be written; 2 is kept for bad arguments.
    return c.save(argv[1]) ? 0 : 1;
}
