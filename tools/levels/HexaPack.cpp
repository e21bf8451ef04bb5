/*
 * Generates, checks, solves and charts the pack of hexa parking levels. A level is made backwards:
 * a random road layout gets its vehicles parked on their goals, random taps mix them up, and the
 * solver's optimum decides whether that start fits the planned curve. Levels are made in ascending
 * order, since the optima already accepted limit the next one. validateHexaPack solves a stored
 * pack afresh, and its report feeds the table, the chart and the exit codes of the commands at the
 * end. Generator and validation share plannedTaps, tapSlack and curveMiss, so a change to the
 * curve affects both and can make an existing pack fail.
 */
#include "HexaPack.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>

#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

#include "hexa/data/HexaSolver.h"

namespace cs::levels::hexa {

using namespace cs::hexa;

namespace {

// Reproducible on every platform: the standard distributions are not.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    // A SplitMix64 step; the unsigned arithmetic is meant to wrap modulo 2^64. Changing a
    // constant, or how many values any caller draws, changes the levels a given seed produces.
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // For n of 0 or 1 the answer is 0 and nothing is drawn, so such a call does not advance the
    // sequence.
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53: the result is
    // at least 0 and below 1.
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    template <class T>
    void shuffle(std::vector<T>& v) {
        // Fisher-Yates from the back, written out because std::shuffle may give different orders
        // on different standard libraries.
        for (int i = static_cast<int>(v.size()) - 1; i > 0; --i)
            std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(below(i + 1))]);
    }

  private:
    std::uint64_t s_;
};

// The name becomes the vehicle's ID and the hex string its colour in recordFromLayout.
struct Hue {
    const char* name;
    const char* hex;
};
// Far apart on a phone screen, and none of them the asphalt or the grass.
constexpr Hue kHues[] = {{"red", "#E84A4A"},   {"blue", "#3D7BE8"},   {"yellow", "#F5C32C"},
                         {"green", "#33B864"}, {"purple", "#9A62E8"}, {"orange", "#F28A2E"},
                         {"teal", "#22BFC4"},  {"pink", "#F06CB4"}};
// Must equal the length of kHues, since it is the modulus that indexes the table.
constexpr int kHueCount = 8;

// Lattice spacing in world units: a vehicle is about 1.7 long, so two parked ones never touch.
constexpr float kSpacing = 2.7f;
// Portrait: a phone shows more rows than columns.
constexpr int kMaxCols = 4;
// 4 by 8 gives 32 cells, which leaves room around the largest planned layout of 24 nodes.
constexpr int kMaxRows = 8;

// Sorted by row, then column. growOnce sorts with this order, and a cell's place in it becomes its
// node number.
struct Cell {
    int c, r;
    bool operator<(const Cell& o) const { return r != o.r ? r < o.r : c < o.c; }
    bool operator==(const Cell&) const = default;
};

// Offset rows, every odd row shifted half a step right: six neighbours per cell.
std::vector<Cell> neighbours(Cell a) {
    // An even row touches columns c-1 and c in the rows above and below, an odd row c and c+1:
    // cell (1,2) meets columns 0 and 1, cell (1,1) meets 1 and 2. Cells off the grid are returned
    // too; callers filter them.
    const int s = (a.r & 1) ? 0 : -1;
    return {{a.c - 1, a.r},         {a.c + 1, a.r},     {a.c + s, a.r - 1},
            {a.c + s + 1, a.r - 1}, {a.c + s, a.r + 1}, {a.c + s + 1, a.r + 1}};
}

// Multiplies before dividing, so the integer ramp climbs evenly. Relief levels get six nodes fewer
// but at least 7: level 28 has a ramp of 8 + 336/38 = 16 and ends up with 10.
int plannedNodes(int level) {
    if (level <= 3) return 6;
    if (level <= 6) return 7;
    const int ramp = 8 + (level - 7) * 16 / 38;  // 8 on level 7, 24 on level 45
    const int n = std::min(24, ramp);
    return reliefLevel(level) ? std::max(7, n - 6) : n;
}

// At least one spot stays empty, or no vehicle would have anywhere to go. The first three levels
// draw nothing from the generator.
int plannedEmpties(int level, Rng& rng) {
    if (level <= 3) return 1;
    if (level <= 10) return 1 + rng.below(2);
    return 1 + rng.below(3);
}

// Roads hold indices into `cells`, each pair once with the smaller index first.
struct Layout {
    std::vector<Cell> cells;
    std::vector<std::pair<int, int>> roads;
};

// Breadth-first search from node 0, so n must be at least 1. The queue grows while it is walked,
// which is why the outer loop uses an index and not iterators; the graph is in one piece when all
// n nodes got queued.
bool connected(int n, const std::vector<std::pair<int, int>>& roads) {
    std::vector<std::vector<int>> adj(static_cast<std::size_t>(n));
    for (auto [a, b] : roads) {
        adj[static_cast<std::size_t>(a)].push_back(b);
        adj[static_cast<std::size_t>(b)].push_back(a);
    }
    std::vector<char> seen(static_cast<std::size_t>(n), 0);
    std::vector<int> q{0};
    seen[0] = 1;
    for (std::size_t i = 0; i < q.size(); ++i)
        for (int nb : adj[static_cast<std::size_t>(q[i])])
            if (!seen[static_cast<std::size_t>(nb)]) {
                seen[static_cast<std::size_t>(nb)] = 1;
                q.push_back(nb);
            }
    return static_cast<int>(q.size()) == n;
}

int latticeDegree(const std::set<Cell>& in, Cell c) {
    int d = 0;
    for (const Cell& nb : neighbours(c)) d += in.count(nb) ? 1 : 0;
    return d;
}

// A compact blob of lattice cells grown from the middle: cells that touch more of the blob are
// likelier to be added.
std::vector<Cell> growOnce(int nodes, int cols, int rows, Rng& rng) {
    std::vector<Cell> cells{{cols / 2, rows / 2}};
    std::set<Cell> in{cells[0]};
    while (static_cast<int>(cells.size()) < nodes) {
        std::vector<Cell> frontier;
        std::vector<int> weight;
        for (const Cell& c : cells)
            for (const Cell& nb : neighbours(c)) {
                if (nb.c < 0 || nb.r < 0 || nb.c >= cols || nb.r >= rows || in.count(nb)) continue;
                // A candidate touching several blob cells is met once for each of them; listing it
                // again would multiply its weight.
                if (std::find(frontier.begin(), frontier.end(), nb) != frontier.end()) continue;
                const int touching = latticeDegree(in, nb);
                frontier.push_back(nb);
                // Squared to favour compact shapes: a cell touching three of the blob is nine
                // times as likely as one touching a single cell. Each candidate touches at least
                // one, so the total cannot be 0.
                weight.push_back(touching * touching);
            }
        // The grid is full; the blob is then smaller than asked.
        if (frontier.empty()) break;
        int total = 0;
        for (int w : weight) total += w;
        // Walks the weights until the pick falls inside one. With weights 1, 4, 1 and pick 3, the
        // first leaves 2, which is below 4, so the second candidate is taken. The pick is below
        // the total, so k stays in range.
        int pick = rng.below(total);
        std::size_t k = 0;
        while (pick >= weight[k]) pick -= weight[k++];
        cells.push_back(frontier[k]);
        in.insert(frontier[k]);
    }
    std::sort(cells.begin(), cells.end());
    return cells;
}

// A blob in which a cell touches only one other is grown again: that spot could never keep two
// roads.
std::vector<Cell> growBlob(int nodes, Rng& rng) {
    // The grid grows with the node count: 6 nodes get 3 by 4 cells, 24 nodes get the full 4 by 8.
    const int cols = std::min(kMaxCols, 3 + nodes / 12);
    const int rows = std::min(kMaxRows, 3 + nodes / 4);
    // Gives up after 100 blobs by throwing, which also ends generateHexaPack, since nothing there
    // catches it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::vector<Cell> cells = growOnce(nodes, cols, rows, rng);
        const std::set<Cell> in(cells.begin(), cells.end());
        if (std::all_of(cells.begin(), cells.end(), [&](Cell c) { return latticeDegree(in, c) >= 2; }))
            return cells;
    }
    throw std::runtime_error("no blob of " + std::to_string(nodes) + " cells gives every spot two roads");
}

// The blob, then thinned: roads are dropped at random while every node keeps two of them and the
// graph stays in one piece.
Layout makeLayout(int nodes, Rng& rng) {
    const std::vector<Cell> cells = growBlob(nodes, rng);
    Layout out;
    out.cells = cells;
    for (std::size_t a = 0; a < cells.size(); ++a)
        for (std::size_t b = a + 1; b < cells.size(); ++b) {
            const auto nbs = neighbours(cells[a]);
            if (std::find(nbs.begin(), nbs.end(), cells[b]) != nbs.end())
                out.roads.emplace_back(static_cast<int>(a), static_cast<int>(b));
        }
    // A shuffled copy, because out.roads is replaced inside the loop and because a fixed order
    // would thin the same corner first.
    std::vector<std::pair<int, int>> order = out.roads;
    rng.shuffle(order);
    std::vector<int> degree(cells.size(), 0);
    for (auto [a, b] : out.roads)
        ++degree[static_cast<std::size_t>(a)], ++degree[static_cast<std::size_t>(b)];
    for (auto road : order) {
        // About 45 in 100 roads are considered for removal. The draw comes before the other tests,
        // so each road uses exactly one value whatever becomes of it.
        if (rng.unit() > 0.45) continue;
        auto [a, b] = road;
        // Both ends must have a third road to spare, otherwise one would fall below two.
        if (degree[static_cast<std::size_t>(a)] <= 2 || degree[static_cast<std::size_t>(b)] <= 2) continue;
        std::vector<std::pair<int, int>> without;
        for (auto r : out.roads)
            if (r != road) without.push_back(r);
        // Two roads at every node do not rule out separate rings, so connectivity needs its own
        // test before the removal is kept.
        if (!connected(static_cast<int>(cells.size()), without)) continue;
        out.roads = std::move(without);
        --degree[static_cast<std::size_t>(a)];
        --degree[static_cast<std::size_t>(b)];
    }
    return out;
}

// Builds the solved level: each occupied spot's nodeID names the vehicle that belongs there, and
// that vehicle starts on it. generateHexaPack later moves only the vehicles' `node`, so the
// nodeIDs go on describing the goal.
LevelRecord recordFromLayout(int level, const Layout& lay, int empties, Rng& rng) {
    LevelRecord rec;
    rec.level = level;
    const int n = static_cast<int>(lay.cells.size());
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    std::vector<std::pair<float, float>> pos;
    for (const Cell& c : lay.cells) {
        const float x = (static_cast<float>(c.c) + ((c.r & 1) ? 0.5f : 0.0f)) * kSpacing;
        // 0.8660254 is half the square root of 3. With the half-step shift it puts neighbours in
        // adjacent rows as far apart as those within a row: 1.35 across and 2.34 down is again
        // 2.7.
        const float z = static_cast<float>(c.r) * kSpacing * 0.8660254f;
        pos.emplace_back(x, z);
        minX = std::min(minX, x), maxX = std::max(maxX, x), minZ = std::min(minZ, z),
        maxZ = std::max(maxZ, z);
    }
    for (int i = 0; i < n; ++i) {
        NodeRecord node;
        node.nodeID = kEmptyID;
        // Shifts the layout so the middle of its bounding box lies at the origin.
        node.x = pos[static_cast<std::size_t>(i)].first - (minX + maxX) * 0.5f;
        node.z = pos[static_cast<std::size_t>(i)].second - (minZ + maxZ) * 0.5f;
        rec.nodes.push_back(node);
    }
    for (auto [a, b] : lay.roads) {
        // One layer from 0 to 2 per road, stored at both ends so the two links agree.
        const int layer = rng.below(3);
        rec.nodes[static_cast<std::size_t>(a)].links.push_back({b, layer});
        rec.nodes[static_cast<std::size_t>(b)].links.push_back({a, layer});
    }
    for (NodeRecord& node : rec.nodes) rng.shuffle(node.links);
    std::vector<int> goals(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) goals[static_cast<std::size_t>(i)] = i;
    // The first n - empties entries become the vehicles' goals and the rest stay empty, so no two
    // vehicles can share a spot.
    rng.shuffle(goals);
    const int vehicles = n - empties;
    for (int v = 0; v < vehicles; ++v) {
        const Hue& hue = kHues[v % kHueCount];
        VehicleRecord vr;
        // IDs must stay unique once the eight hues repeat: vehicle 0 is "red", vehicle 8 is
        // "red-2", vehicle 16 is "red-3".
        vr.vehicleID = v < kHueCount ? std::string(hue.name)
                                     : std::string(hue.name) + "-" + std::to_string(v / kHueCount + 1);
        vr.color = hue.hex;
        vr.node = goals[static_cast<std::size_t>(v)];
        rec.nodes[static_cast<std::size_t>(vr.node)].nodeID = vr.vehicleID;
        rec.vehicles.push_back(vr);
    }
    return rec;
}

// Random taps forwards from the goal; a tap that would only undo the last one is avoided when
// anything else can move.
Arrangement scramble(const Graph& g, Arrangement a, int taps, Rng& rng) {
    int lastTo = -1, lastFrom = -1;
    for (int t = 0; t < taps; ++t) {
        std::vector<int> movable;
        for (int node = 0; node < g.nodes; ++node) {
            const int to = tapTarget(g, a, node);
            // Skips spots whose tap moves nothing and the tap that would send the last vehicle
            // straight back. If only that one is left, the list is empty and the walk ends with
            // fewer than `taps` taps.
            if (to < 0 || (node == lastTo && to == lastFrom)) continue;
            movable.push_back(node);
        }
        if (movable.empty()) break;
        const int node = movable[static_cast<std::size_t>(rng.below(static_cast<int>(movable.size())))];
        lastFrom = node;
        // The target has to be read before applyTap changes the arrangement.
        lastTo = tapTarget(g, a, node);
        applyTap(g, a, node);
    }
    return a;
}

struct Rgb {
    unsigned char r, g, b;
};

// An RGB image of three bytes per pixel, row after row from the top, white at first. Later drawing
// covers earlier drawing, so the order of calls decides what stays visible.
class Picture {
  public:
    Picture(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h * 3), 255) {}
    void rect(int x0, int y0, int x1, int y1, Rgb c) {
        // Corners may come in either order and both are included, so equal y values draw a line
        // one pixel high. Parts outside the picture are clipped.
        for (int y = std::max(0, std::min(y0, y1)); y <= std::min(h_ - 1, std::max(y0, y1)); ++y)
            for (int x = std::max(0, std::min(x0, x1)); x <= std::min(w_ - 1, std::max(x0, x1)); ++x) {
                unsigned char* p = &px_[static_cast<std::size_t>((y * w_ + x) * 3)];
                p[0] = c.r, p[1] = c.g, p[2] = c.b;
            }
    }
    void text(int x, int y, const std::string& s, Rgb c, int scale = 2) {
        // stb_easy_font writes 16 bytes per vertex and four vertices per quad, so 1024 bytes a
        // character leave room for 16 quads each.
        std::vector<char> buf(s.size() * 1024 + 64);
        std::string copy = s;
        const int quads =
            stb_easy_font_print(0, 0, copy.data(), nullptr, buf.data(), static_cast<int>(buf.size()));
        const auto* v = reinterpret_cast<const float*>(buf.data());
        for (int q = 0; q < quads; ++q) {
            // A quad is 16 floats wide here: x and y are the first two of each vertex's four, the
            // others are z and the packed colour. The smallest and largest x and y give the box to
            // fill.
            const float* a = v + q * 16;
            float x0 = a[0], x1 = a[0], y0 = a[1], y1 = a[1];
            for (int k = 1; k < 4; ++k) {
                x0 = std::min(x0, a[k * 4]), x1 = std::max(x1, a[k * 4]);
                y0 = std::min(y0, a[k * 4 + 1]), y1 = std::max(y1, a[k * 4 + 1]);
            }
            // rect includes its far edge, hence the -1: a quad from 2 to 5 at scale 2 covers
            // pixels 4 to 9.
            rect(x + static_cast<int>(std::floor(x0 * scale)), y + static_cast<int>(std::floor(y0 * scale)),
                 x + static_cast<int>(std::ceil(x1 * scale)) - 1,
                 y + static_cast<int>(std::ceil(y1 * scale)) - 1, c);
        }
    }
    static int textWidth(const std::string& s, int scale = 2) {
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

std::vector<LevelRecord> readPack(const std::string& pack) {
    return loadLevelPack(pack);
}

}  // namespace

// Every seventh level from 7 to 49 is an easier one, with fewer nodes and taps and no limit on its
// jump from its neighbours.
bool reliefLevel(int level) {
    return level >= 7 && level <= 49 && level % 7 == 0;
}

int plannedTaps(int level) {
    static const int first[] = {3, 2, 3, 4, 4};
    // Levels 1 to 5 read the table directly: 3, 2, 3, 4, 4 taps. A level below 1 is treated as
    // level 1.
    if (level <= 5) return first[std::max(0, level - 1)];
    // The finale starts just above the window of the level before it, so it is always the peak.
    if (level >= kHexaLevelCount) return 25 + (kHexaLevelCount - 51) + 1;
    // Must come after the finale's test, which would otherwise not be reached. With a count of 60,
    // level 59 would plan 33 taps plus 1 of slack, so 34 at most, and the finale 35.
    if (level > 50) return 25 + (level - 51);
    const int ramp = 5 + (level - 6) * 17 / 44;  // 5 on level 6, 22 on level 50
    // Three fifths of the ramp, but at least 4: level 28 has a ramp of 13 and plans 7, level 7 has
    // 5 and would drop to 3, so it plans 4.
    return reliefLevel(level) ? std::max(4, ramp * 3 / 5) : ramp;
}

// How far above plannedTaps an optimum may lie; below it is always a miss. The first five levels
// must match exactly, while level 50 plans 22 with a slack of 2 and accepts 22 to 24.
int tapSlack(int level) {
    if (level <= 5) return 0;
    if (level > 50) return 1;
    return std::max(1, plannedTaps(level) / 10);
}

namespace {

// Why `taps` cannot be level `level`'s optimum after the optima of the levels before it, or "".
// The generator and the pack's check share it, so what is generated is what is checked.
std::string curveMiss(int level, int taps, const std::vector<int>& before) {
    std::string why;
    auto add = [&why](const std::string& s) { why += (why.empty() ? "" : "; ") + s; };
    const int lo = plannedTaps(level), hi = lo + tapSlack(level);
    if (taps < lo || taps > hi)
        add("needs " + std::to_string(taps) + " taps, planned " + std::to_string(lo) +
            (hi > lo ? "-" + std::to_string(hi) : ""));
    // `before` holds level 1 at index 0, so the previous level sits at level - 2. Without an entry
    // for it, prev is -1 and the jump test is skipped.
    const int prev = level >= 2 && static_cast<int>(before.size()) >= level - 1
                         ? before[static_cast<std::size_t>(level - 2)]
                         : -1;
    // A relief level dips on purpose, so neither the step down to it nor the step back up is held
    // to the jump limit.
    if (prev > 0 && !reliefLevel(level) && !reliefLevel(level - 1) &&
        std::abs(taps - prev) > kMaxNeighbourJump)
        add(std::to_string(taps) + " taps after " + std::to_string(prev) + " on level " +
            std::to_string(level - 1) + " is a jump of more than " + std::to_string(kMaxNeighbourJump));
    // The finale must need strictly more taps than each of the nine levels before it; the first
    // one that breaks this is reported and the search stops.
    if (level == kHexaLevelCount)
        for (int l = std::max(1, level - 9); l < level && l <= static_cast<int>(before.size()); ++l)
            if (before[static_cast<std::size_t>(l - 1)] >= taps) {
                add("no more taps than level " + std::to_string(l) +
                    ": the last level must be the peak of the last ten");
                break;
            }
    return why;
}

}  // namespace

std::vector<LevelRecord> generateHexaPack(std::uint64_t seed) {
    std::vector<LevelRecord> pack;
    std::vector<int> optima;
    for (int level = 1; level <= kHexaLevelCount; ++level) {
        // Each level has its own random stream, so the number of draws one level takes does not
        // shift the next. An earlier optimum can still change which starts a later level accepts.
        Rng rng(seed * 1000003ull + static_cast<std::uint64_t>(level));
        const int target = plannedTaps(level);
        const int slack = tapSlack(level);
        bool done = false;
        for (int layoutTry = 0; layoutTry < 200 && !done; ++layoutTry) {
            const Layout lay = makeLayout(plannedNodes(level), rng);
            LevelRecord goal = recordFromLayout(level, lay, plannedEmpties(level, rng), rng);
            const Graph g = makeGraph(goal);
            const Arrangement solved = startArrangement(goal);
            // Random taps partly cancel out, so the walk starts at twice the target: 44 taps for a
            // planned 22.
            int walk = std::max(2, target * 2);
            for (int t = 0; t < 30 && !done; ++t) {
                const Arrangement start = scramble(g, solved, walk, rng);
                const SolveResult r = solve(g, start, 400'000);
                // The search is capped, so "not solved" can mean too large as well as unreachable.
                // In both cases a shorter walk is tried, for example 44, then 33.
                if (!r.solved) {
                    walk = std::max(2, walk - walk / 4);
                    continue;
                }
                // Too easy: the walk gets a quarter longer, 44 becoming 55. The branch after it
                // shortens the walk when the optimum is too high, so the length homes in on the
                // window.
                if (r.taps < target) {
                    walk += std::max(1, walk / 4);
                    continue;
                }
                if (r.taps > target + slack) {
                    walk = std::max(2, walk - walk / 4);
                    continue;
                }
                // Inside the window but at odds with the earlier levels; the same walk length is
                // tried again with new random taps.
                if (!curveMiss(level, r.taps, optima).empty()) continue;
                // The scrambled arrangement maps a node to a vehicle index; this turns it around
                // into a node per vehicle. The vehicles keep their order, so the indices used by
                // `start` still match the record.
                LevelRecord rec = goal;
                for (std::size_t v = 0; v < rec.vehicles.size(); ++v)
                    for (int node = 0; node < g.nodes; ++node)
                        if (start[static_cast<std::size_t>(node)] == static_cast<int>(v))
                            rec.vehicles[v].node = node;
                rec.optimal = r.taps;
                // Only level 1 carries a tutorial: the solver's own plan, which validateHexaPack
                // replays.
                if (level == 1) rec.tutorial = r.plan;
                optima.push_back(r.taps);
                pack.push_back(std::move(rec));
                done = true;
            }
        }
        if (!done)
            throw std::runtime_error("level " + std::to_string(level) + ": no layout reached the planned " +
                                     std::to_string(target) + " taps");
    }
    return pack;
}

HexaReport validateHexaPack(const std::vector<LevelRecord>& levels) {
    HexaReport rep;
    const auto t0 = std::chrono::steady_clock::now();
    if (levels.empty()) rep.problems.push_back("pack: no levels");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelRecord& rec = levels[i];
        HexaSummary s;
        // Numbered by position in the pack; a record that claims another number is reported below
        // but still judged as the level it stands for here.
        s.level = static_cast<int>(i) + 1;
        s.nodes = static_cast<int>(rec.nodes.size());
        s.vehicles = static_cast<int>(rec.vehicles.size());
        s.empties = s.nodes - s.vehicles;
        s.recorded = rec.optimal;
        for (const NodeRecord& n : rec.nodes) s.roads += static_cast<int>(n.links.size());
        // Each road is listed at both of its ends.
        s.roads /= 2;
        const std::string at = "level " + std::to_string(s.level) + ": ";
        if (rec.level != s.level) rep.problems.push_back(at + "numbered " + std::to_string(rec.level));
        const std::vector<std::string> problems = structuralProblems(rec);
        for (const std::string& p : problems) rep.problems.push_back(at + p);
        // The graph is built only from records without structural problems. The summary is still
        // added, so the report keeps one entry per level.
        if (!problems.empty()) {
            rep.levels.push_back(s);
            continue;
        }
        const Graph g = makeGraph(rec);
        const Arrangement start = startArrangement(rec);
        for (int v = 0; v < g.vehicles; ++v)
            s.misplaced +=
                rec.vehicles[static_cast<std::size_t>(v)].node != g.goalOf[static_cast<std::size_t>(v)];
        // No limit is passed here, unlike the generator's 400'000.
        const SolveResult r = solve(g, start);
        s.expanded = r.expanded;
        if (!r.solved) {
            rep.problems.push_back(at + (r.limitReached ? "search limit reached before the goal was found"
                                                        : "the goal cannot be reached from the start"));
        } else if (r.taps == 0) {
            rep.problems.push_back(at + "already solved at the start");
        } else {
            // Set only once an optimum of at least one tap is proven. `detours` is how far that
            // lies above the heuristic's estimate for the start.
            s.optimal = r.taps;
            s.detours = r.taps - heuristic(g, start);
            s.valid = true;
            if (rec.optimal != r.taps)
                rep.problems.push_back(at + "records " + std::to_string(rec.optimal) +
                                       " optimal taps, the solver proves " + std::to_string(r.taps));
        }
        if (!rec.tutorial.empty()) {
            Arrangement a = start;
            bool moves = true;
            // Once a tap moves nothing, the short circuit leaves out the remaining ones and the
            // tutorial counts as failed.
            for (int step : rec.tutorial) moves = moves && applyTap(g, a, step);
            if (!moves || !isGoal(g, a))
                rep.problems.push_back(at + "the tutorial's taps do not solve the level");
        }
        rep.levels.push_back(s);
    }
    rep.solveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return rep;
}

// Checks what a playable level may still get wrong: spots with fewer than two roads and optima off
// the planned curve. Only hexaValidateCommand calls it, so the stats and plot commands can succeed
// on a pack that validation rejects.
std::vector<std::string> curveProblems(const std::vector<LevelRecord>& levels, const HexaReport& rep) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelRecord& rec = levels[i];
        for (std::size_t n = 0; n < rec.nodes.size(); ++n)
            if (rec.nodes[n].links.size() < 2)
                out.push_back("level " + std::to_string(i + 1) + ": spot " + std::to_string(n) +
                              " keeps only " + std::to_string(rec.nodes[n].links.size()) + " road");
    }
    std::vector<int> optima;
    for (const HexaSummary& s : rep.levels) {
        if (s.optimal < 0) break;  // the proof failed here: the curve after it means nothing
        const std::string miss = curveMiss(s.level, s.optimal, optima);
        if (!miss.empty()) out.push_back("level " + std::to_string(s.level) + ": " + miss);
        // Added even after a miss, because curveMiss looks earlier levels up by position.
        optima.push_back(s.optimal);
    }
    return out;
}

std::string hexaStatsText(const HexaReport& rep) {
    std::string out = "level nodes roads vehicles empty misplaced optimal detours planned expanded\n";
    char line[256];
    int relief = 0;
    double lastTen = 0;
    int lastTenN = 0;
    for (const HexaSummary& s : rep.levels) {
        std::snprintf(line, sizeof line, "%5d %5d %5d %8d %5d %9d %7d %7d %7d %8llu\n", s.level, s.nodes, s.roads,
                      s.vehicles, s.empties, s.misplaced, s.optimal, s.detours, plannedTaps(s.level),
                      static_cast<unsigned long long>(s.expanded));
        out += line;
        relief += reliefLevel(s.level);
        // Counts the last ten positions, but only those with a proven optimum, so an unsolved
        // level does not pull the average down. With none proven the average prints as 0.0.
        if (s.level > static_cast<int>(rep.levels.size()) - 10 && s.optimal > 0)
            lastTen += s.optimal, ++lastTenN;
    }
    std::snprintf(line, sizeof line,
                  "%zu levels, %d relief levels, last ten average %.1f optimal taps, proven in %.3f s\n",
                  rep.levels.size(), relief, lastTenN ? lastTen / lastTenN : 0.0, rep.solveSeconds);
    out += line;
    return out;
}

void writeHexaPlot(const HexaReport& rep, const std::filesystem::path& png) {
    const int W = 1200, H = 520, left = 70, right = 20, top = 60, bottom = 70;
    Picture pic(W, H);
    int maxY = 10;
    for (const HexaSummary& s : rep.levels) maxY = std::max({maxY, s.optimal, s.vehicles});
    // Rounded up to a multiple of 5 so the top grid line is at or above the tallest value: 37
    // becomes 40. The start value of 10 keeps the scale usable for an empty report.
    maxY = (maxY + 4) / 5 * 5;
    const int n = std::max(1, static_cast<int>(rep.levels.size()));
    const double bw = static_cast<double>(W - left - right) / n;
    auto yOf = [&](double v) { return H - bottom - static_cast<int>(v / maxY * (H - top - bottom)); };
    pic.text(left, 18,
             "Hexa parking: optimal taps per level (bars; green = relief level), vehicles (dark dots)",
             {40, 40, 50}, 2);
    for (int v = 0; v <= maxY; v += 5) {
        pic.rect(left, yOf(v), W - right, yOf(v), {225, 228, 232});
        const std::string t = std::to_string(v);
        pic.text(left - 12 - Picture::textWidth(t), yOf(v) - 6, t, {90, 90, 100});
    }
    for (int i = 0; i < static_cast<int>(rep.levels.size()); ++i) {
        const HexaSummary& s = rep.levels[static_cast<std::size_t>(i)];
        // The insets leave a gap between bars: with 60 levels a slot is 18.5 pixels, so the first
        // bar covers 72 to 85 and the second starts at 90.
        const int x0 = left + static_cast<int>(i * bw) + 2, x1 = left + static_cast<int>((i + 1) * bw) - 3;
        const bool relief = reliefLevel(s.level);
        const Rgb bar = !s.valid ? Rgb{220, 60, 60} : relief ? Rgb{70, 180, 100} : Rgb{80, 120, 220};
        if (s.optimal > 0) pic.rect(x0, yOf(s.optimal), x1, yOf(0), bar);
        const int cx = (x0 + x1) / 2, cy = yOf(s.vehicles);
        pic.rect(cx - 2, cy - 2, cx + 2, cy + 2, {40, 40, 50});
        if (s.level == 1 || s.level % 5 == 0) {
            const std::string t = std::to_string(s.level);
            pic.text(cx - Picture::textWidth(t) / 2, H - bottom + 10, t, {90, 90, 100});
        }
    }
    // Drawn after the bars, which reach down to this same row and would cover it.
    pic.rect(left, yOf(0), W - right, yOf(0), {60, 60, 70});
    pic.text(W / 2 - 30, H - 30, "level", {60, 60, 70});
    pic.save(png);
}

// The whole pack is generated before anything is saved, so a level that cannot be made throws
// without touching the output file.
int hexaGenerateCommand(std::uint64_t seed, const std::string& out) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<LevelRecord> pack = generateHexaPack(seed);
    saveLevelPack(out, pack);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << "wrote " << pack.size() << " hexa levels to " << out << " in " << secs << " s\n";
    return 0;
}

int hexaValidateCommand(const std::string& pack) {
    const std::vector<LevelRecord> levels = readPack(pack);
    HexaReport rep = validateHexaPack(levels);
    // The curve's problems join the report before ok() is asked, so they are printed and counted
    // with the others.
    for (std::string& p : curveProblems(levels, rep)) rep.problems.push_back(std::move(p));
    for (const std::string& p : rep.problems) std::cerr << p << "\n";
    if (!rep.ok()) {
        std::cerr << rep.problems.size() << " problem(s) found\n";
        return 1;
    }
    std::string taps;
    for (const HexaSummary& s : rep.levels) {
        if (!taps.empty()) taps.push_back(' ');
        taps.append(std::to_string(s.optimal));
    }
    std::cout << pack << ": " << rep.levels.size()
              << " hexa levels valid, all solvable, on the curve; optimal taps: " << taps << "; proven in "
              << rep.solveSeconds << " s\n";
    return 0;
}

// Exits with 2 for a level number outside the pack, and with 1 for a record that is malformed or
// was not solved.
int hexaSolveCommand(const std::string& pack, int level) {
    const std::vector<LevelRecord> levels = readPack(pack);
    if (level < 1 || level > static_cast<int>(levels.size())) {
        std::cerr << "no such level\n";
        return 2;
    }
    const LevelRecord& rec = levels[static_cast<std::size_t>(level - 1)];
    const std::vector<std::string> problems = structuralProblems(rec);
    for (const std::string& p : problems) std::cerr << "level " << level << ": " << p << "\n";
    if (!problems.empty()) return 1;
    const Graph g = makeGraph(rec);
    Arrangement a = startArrangement(rec);
    const SolveResult r = solve(g, a);
    if (!r.solved) {
        std::cerr << "level " << level << ": " << (r.limitReached ? "search limit reached" : "unsolvable")
                  << "\n";
        return 1;
    }
    std::cout << "level " << level << ": " << r.taps << " taps (" << r.expanded
              << " arrangements expanded)\n";
    for (std::size_t i = 0; i < r.plan.size(); ++i) {
        const int from = r.plan[i];
        // The target and the vehicle's name are read from the arrangement as it stands before this
        // tap; applyTap at the end of the loop then prepares it for the next step.
        const int to = tapTarget(g, a, from);
        std::cout << "  " << i + 1 << ". tap node " << from << ": "
                  << rec.vehicles[static_cast<std::size_t>(a[static_cast<std::size_t>(from)])].vehicleID
                  << " drives to node " << to << "\n";
        applyTap(g, a, from);
    }
    return 0;
}

// The table is printed even when there are problems; these go to the error stream and make the
// exit code 1.
int hexaStatsCommand(const std::string& pack) {
    const HexaReport rep = validateHexaPack(readPack(pack));
    std::cout << hexaStatsText(rep);
    for (const std::string& p : rep.problems) std::cerr << p << "\n";
    return rep.ok() ? 0 : 1;
}

// The chart is written before the problems are listed, so a faulty pack still gets its picture
// along with exit code 1.
int hexaPlotCommand(const std::string& pack, const std::string& png) {
    const HexaReport rep = validateHexaPack(readPack(pack));
    writeHexaPlot(rep, png);
    std::cout << "wrote " << png << "\n";
    for (const std::string& p : rep.problems) std::cerr << p << "\n";
    return rep.ok() ? 0 : 1;
}

}  // namespace cs::levels::hexa
