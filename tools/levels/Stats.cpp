// Table and plot of the difficulty curve. The plot is drawn into an RGB buffer by hand (lines,
// dots, stb_easy_font labels) and written with stb_image_write.
#include "Stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

#include "Generator.h"

namespace cs::levels {
namespace {

struct Rgb {
    unsigned char r, g, b;
};

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h * 3), 255) {}
    void dot(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        unsigned char* p = &px_[static_cast<std::size_t>((y * w_ + x) * 3)];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    void rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) dot(x, y, c);
    }
    void line(int x0, int y0, int x1, int y1, Rgb c, int thick = 1) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            const int x = x0 + (n ? (x1 - x0) * i / n : 0), y = y0 + (n ? (y1 - y0) * i / n : 0);
            rect(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
        }
    }
    void text(int x, int y, const std::string& s, Rgb c, int scale = 2) {
        std::vector<char> buf(s.size() * 1024 + 64);  // up to ~10 quads of 64 bytes per glyph
        std::string copy = s;
        const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buf.data(), static_cast<int>(buf.size()));
        const auto* v = reinterpret_cast<const float*>(buf.data());
        for (int q = 0; q < quads; ++q) {
            const float* a = v + q * 16;  // four vertices of x, y, z, colour
            // The quad's corners come in either winding, some at half-pixel offsets: take its box.
            float x0 = a[0], x1 = a[0], y0 = a[1], y1 = a[1];
            for (int k = 1; k < 4; ++k) {
                x0 = std::min(x0, a[k * 4]);
                x1 = std::max(x1, a[k * 4]);
                y0 = std::min(y0, a[k * 4 + 1]);
                y1 = std::max(y1, a[k * 4 + 1]);
            }
            rect(x + static_cast<int>(std::floor(x0 * scale)), y + static_cast<int>(std::floor(y0 * scale)),
                 x + static_cast<int>(std::ceil(x1 * scale)) - 1, y + static_cast<int>(std::ceil(y1 * scale)) - 1, c);
        }
    }
    void save(const std::filesystem::path& p) const {
        if (!stbi_write_png(p.string().c_str(), w_, h_, 3, px_.data(), w_ * 3))
            throw std::runtime_error(p.string() + ": cannot be written");
    }

private:
    int w_, h_;
    std::vector<unsigned char> px_;
};

}  // namespace

double meanOptimal(const ValidationReport& rep, int first, int last) {
    double sum = 0;
    int n = 0;
    for (const LevelSummary& s : rep.levels)
        if (!s.challenge && s.valid && s.level >= first && s.level <= last) {
            sum += s.optimal;
            ++n;
        }
    return n ? sum / n : 0.0;
}

std::string statsText(const ValidationReport& rep) {
    std::string out = "record level   kind      patch env vehicles hurdles water peds optimal slides rounds free budget\n";
    char line[1024];
    int bosses = 0, water = 0, allSides = 0, peds = 0, trains = 0;
    for (const LevelSummary& s : rep.levels) {
        const char* kind = s.challenge ? "challenge" : s.boss ? "boss" : s.allSides ? "all-sides" : "-";
        std::snprintf(line, sizeof line, "%6d %5d   %-9s %5d %3d %8d %7d %5d %4d %7d %6d %6d %4d %6s\n", s.record, s.level,
                      kind, s.patch, s.envNum, s.vehicles, s.hurdles - s.water, s.water, s.pedestrians,
                      s.optimal, s.challenge || s.optimal < 0 ? 0 : s.optimal - s.vehicles, s.peelRounds,
                      s.freeAtStart, s.boss ? std::to_string(s.totalMoves).c_str() : "-");
        out += line;
        bosses += s.boss;
        water += s.water > 0;
        allSides += s.allSides;
        peds += s.pedestrians > 0;
        trains += s.train;
    }
    std::snprintf(line, sizeof line,
                  "\nmean optimal moves: levels 1-30 %.2f, 91-110 %.2f, 271-300 %.2f\n"
                  "boss levels %d (budget = optimal + slack, slack %d at level 11 down to %d at level 297)\n"
                  "water levels %d, all-sides levels %d, pedestrian levels %d, train levels %d\n"
                  "states expanded %llu, check time %.3f s, problems %zu\n",
                  meanOptimal(rep, 1, 30), meanOptimal(rep, 91, 110), meanOptimal(rep, 271, 300), bosses, bossSlack(11),
                  bossSlack(297), water, allSides, peds, trains, static_cast<unsigned long long>(rep.expanded),
                  rep.solveSeconds, rep.problems.size());
    out += line;
    return out;
}

void writePlot(const ValidationReport& rep, const std::filesystem::path& png) {
    constexpr int W = 1600, H = 700, left = 70, right = 30, top = 50, bottom = 70, gap = 30;
    Canvas cv(W, H);
    int maxY = 10;
    for (const LevelSummary& s : rep.levels) maxY = std::max({maxY, s.optimal, s.vehicles, s.boss ? s.totalMoves : 0});
    maxY = (maxY + 9) / 10 * 10;
    const int plotW = W - left - right - gap;
    const int n = static_cast<int>(rep.levels.size());
    auto xOf = [&](int record) {
        const double per = static_cast<double>(plotW) / std::max(1, n);
        return left + static_cast<int>((record + 0.5) * per) + (record >= kRegularLevelCount ? gap : 0);
    };
    auto yOf = [&](int v) { return H - bottom - (H - top - bottom) * v / maxY; };
    const Rgb grid{225, 225, 225}, axis{60, 60, 60}, blue{40, 90, 200}, orange{235, 140, 30}, red{210, 30, 30},
        purple{130, 50, 170}, grey{150, 150, 150};
    for (int v = 0; v <= maxY; v += 5) {
        cv.line(left, yOf(v), W - right, yOf(v), grid);
        cv.text(left - 34, yOf(v) - 6, std::to_string(v), axis);
    }
    for (int lv = 0; lv <= kRegularLevelCount; lv += 50) {
        const int x = xOf(std::max(0, lv - 1));
        cv.line(x, H - bottom, x, H - bottom + 6, axis);
        cv.text(x - 10, H - bottom + 12, std::to_string(std::max(1, lv)), axis);
    }
    cv.text(xOf(kRegularLevelCount) + 8, H - bottom + 12, "C1", purple);  // clear of the "300" label
    cv.text(xOf(kLevelRecordCount - 1) - 14, H - bottom + 12, "C20", purple);
    cv.line(left, top, left, H - bottom, axis);
    cv.line(left, H - bottom, W - right, H - bottom, axis);
    cv.text(left, 12, "curbside level pack: optimal moves (blue), vehicles (orange), boss optimal (red) and budget (grey), challenges (purple)",
            axis);
    cv.text(W / 2 - 60, H - 30, "level (regular 1-300, then challenge 1-20)", axis);
    for (int pass = 0; pass < 2; ++pass) {
        const LevelSummary* prev = nullptr;
        for (const LevelSummary& s : rep.levels) {
            const int v = pass == 0 ? s.vehicles : s.optimal;
            if (!s.valid) continue;
            if (prev && prev->challenge == s.challenge) {
                const int pv = pass == 0 ? prev->vehicles : prev->optimal;
                cv.line(xOf(prev->record), yOf(pv), xOf(s.record), yOf(v), pass == 0 ? orange : blue, 2);
            }
            prev = &s;
        }
    }
    for (const LevelSummary& s : rep.levels) {
        if (!s.valid) continue;
        if (s.boss) {
            cv.rect(xOf(s.record) - 3, yOf(s.optimal) - 3, xOf(s.record) + 3, yOf(s.optimal) + 3, red);
            cv.rect(xOf(s.record) - 2, yOf(s.totalMoves) - 1, xOf(s.record) + 2, yOf(s.totalMoves) + 1, grey);
        }
        if (s.challenge) cv.rect(xOf(s.record) - 3, yOf(s.optimal) - 3, xOf(s.record) + 3, yOf(s.optimal) + 3, purple);
    }
    cv.save(png);
}

}  // namespace cs::levels
