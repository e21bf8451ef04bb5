// Table and plot of the difficulty curve, drawn on the level tool's Canvas and written as PNG.
#include "Stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "Canvas.h"
#include "parkingjam/board/Generator.h"

namespace cs::levels {

// Turns a finished ValidationReport into a text table with summary lines, and into a PNG chart of
// the same figures. Both walk the report's summaries in record order and change nothing in it. The
// table keeps a row for a record that failed its checks, while the means and the chart's lines and
// markers leave it out, since its optimum may still be -1. Challenge levels number from 1 again,
// so the means skip them to keep them out of the regular level ranges.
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
        // The slides column is the optimum beyond one move per vehicle: 14 moves for 11 vehicles
        // gives 3. It is 0 for a challenge, where one vehicle has to get out, and for an unproven
        // record, whose optimum is -1.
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
    // Rounds up to a multiple of ten so the top grid line holds the largest value: 23 gives 30,
    // and 30 stays 30. The starting value of 10 keeps the divisor in yOf above zero for an empty
    // report.
    maxY = (maxY + 9) / 10 * 10;
    const int plotW = W - left - right - gap;
    const int n = static_cast<int>(rep.levels.size());
    // Centres a record in its slot. With 320 records a slot is 1470 / 320, about 4.59 pixels, so
    // record 0 lands at 72 and record 300 at 70 + 1380 + 30 = 1480. plotW already leaves out the
    // gap, so the shifted challenge records still end inside the right margin.
    auto xOf = [&](int record) {
        const double per = static_cast<double>(plotW) / std::max(1, n);
        return left + static_cast<int>((record + 0.5) * per) + (record >= kRegularLevelCount ? gap : 0);
    };
    // Pixel rows grow downwards, so larger values get smaller y. With maxY 30, the value 15 gives
    // 630 - 580 * 15 / 30 = 340.
    auto yOf = [&](int v) { return H - bottom - (H - top - bottom) * v / maxY; };
    const Rgb grid{225, 225, 225}, axis{60, 60, 60}, blue{40, 90, 200}, orange{235, 140, 30}, red{210, 30, 30},
        purple{130, 50, 170}, grey{150, 150, 150};
    for (int v = 0; v <= maxY; v += 5) {
        cv.line(left, yOf(v), W - right, yOf(v), grid);
        cv.text(left - 34, yOf(v) - 6, std::to_string(v), axis);
    }
    // Ticks name 1-based levels but sit on 0-based records: 50 is drawn at record 49, and 0
    // becomes level 1 at record 0.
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
    // Vehicles go first so that the blue line of optima lies over the orange one.
    for (int pass = 0; pass < 2; ++pass) {
        const LevelSummary* prev = nullptr;
        for (const LevelSummary& s : rep.levels) {
            const int v = pass == 0 ? s.vehicles : s.optimal;
            if (!s.valid) continue;
            // The line breaks between regular and challenge levels. An invalid record does not
            // become prev, so its neighbours are joined straight across it.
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
