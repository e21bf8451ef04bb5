// Board building. Random placement alone almost never needs a repositioning slide, so boards that
// should need one get the interlock motif (nothing can leave until one vehicle slides part-way
// against another) at a random place and symmetry, and the solver decides whether the filled board
// still asks for it. Boards with no slide wanted are filled vehicle by vehicle, each addition kept
// only if the board still peels to empty, and graded by peel depth.
#include "parkingjam/board/Generator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "parkingjam/board/Walks.h"

namespace cs::levels {
namespace {

using pj::Board;
using pj::BoardVehicle;
using pj::Cell;
using pj::Facing;

// SplitMix64: small, fast, and the same sequence on every platform and library.
struct Rng {
    std::uint64_t s;
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
};

struct TemplateLists {
    std::vector<int> cars2, cars3, blockers, water;
    int train = -1;
};

TemplateLists listsOf(const Templates& t) {
    TemplateLists l;
    for (const VehicleTemplate& v : t.vehicles) {
        if (v.isCarOutVehicle) continue;
        (v.cells == 2 ? l.cars2 : l.cars3).push_back(v.index);
    }
    for (const HurdleTemplate& h : t.hurdles) {
        if (h.tag == "Hurdle") l.blockers.push_back(h.index);
        if (h.tag == "stream") l.water.push_back(h.index);
        if (h.tag == "train" && l.train < 0) l.train = h.index;
    }
    if (l.cars2.empty() || l.cars3.empty() || l.blockers.empty() || l.water.empty() || l.train < 0)
        throw std::runtime_error("templates lack 2- or 3-cell vehicles, hurdles, water or a train marker");
    return l;
}

int carOutTemplateFor(const Templates& t, int challenge) {
    static const char* kinds[3] = {"police van", "ambulance", "police car"};
    const std::string want = kinds[challenge % 3];
    for (const VehicleTemplate& v : t.vehicles)
        if (v.isCarOutVehicle && v.kind == want) return v.index;
    throw std::runtime_error("templates have no car-out vehicle of kind " + want);
}

// The board being built: the solver's board plus what the record needs beyond it.
struct Draft {
    Board board;
    std::vector<int> owner;     // vehicle index per cell, -1 free
    std::vector<int> hurdleAt;  // hurdle template per cell, -1 none
    std::vector<bool> reserved;  // kept free for a pedestrian lane or the train track
    int fixedVehicles = 0;       // motif and car-out vehicles: never removed by the climb
    std::vector<pj::Move> unlocks;  // the slide that opens each placed motif

    Draft(int cols, int rows) {
        board.cols = cols;
        board.rows = rows;
        const auto n = static_cast<std::size_t>(cols * rows);
        board.cells.assign(n, Cell::Free);
        owner.assign(n, -1);
        hurdleAt.assign(n, -1);
        reserved.assign(n, false);
    }
    std::size_t at(int c, int r) const { return static_cast<std::size_t>(r * board.cols + c); }
    bool isFree(int c, int r) const {
        return board.inside(c, r) && board.cell(c, r) == Cell::Free && owner[at(c, r)] < 0 && !reserved[at(c, r)];
    }
    bool fits(const BoardVehicle& v) const {
        for (int k = 0; k < v.cells; ++k)
            if (!(v.horizontal() ? isFree(v.col + k, v.row) : isFree(v.col, v.row + k))) return false;
        return true;
    }
    void mark(const BoardVehicle& v, int who) {
        for (int k = 0; k < v.cells; ++k) owner[v.horizontal() ? at(v.col + k, v.row) : at(v.col, v.row + k)] = who;
    }
    void add(const BoardVehicle& v) {
        mark(v, static_cast<int>(board.vehicles.size()));
        board.vehicles.push_back(v);
        if (v.isCarOutVehicle) {
            board.carOutVehicle = static_cast<int>(board.vehicles.size()) - 1;
            board.carOutCount = 1;
        }
    }
    void removeLast() {
        mark(board.vehicles.back(), -1);
        board.vehicles.pop_back();
    }
    void remove(std::size_t i) {
        for (std::size_t k = i; k < board.vehicles.size(); ++k) mark(board.vehicles[k], -1);
        board.vehicles.erase(board.vehicles.begin() + static_cast<std::ptrdiff_t>(i));
        for (std::size_t k = i; k < board.vehicles.size(); ++k) mark(board.vehicles[k], static_cast<int>(k));
        if (board.carOutVehicle > static_cast<int>(i)) --board.carOutVehicle;
    }
    void putStatic(int c, int r, Cell kind, int tmpl) {
        board.cells[at(c, r)] = kind;
        hurdleAt[at(c, r)] = tmpl;
    }
};

Facing facingFor(bool horizontal, bool up) {
    if (horizontal) return up ? Facing::PosX : Facing::NegX;
    return up ? Facing::PosZ : Facing::NegZ;
}

BoardVehicle randomVehicle(Rng& rng, const Draft& d, double threeCellShare, const TemplateLists& lists) {
    BoardVehicle v;
    v.cells = rng.chance(threeCellShare) ? 3 : 2;
    const bool horizontal = rng.chance(0.5);
    v.facing = facingFor(horizontal, rng.chance(0.5));
    v.col = rng.below(d.board.cols - (horizontal ? v.cells - 1 : 0));
    v.row = rng.below(d.board.rows - (horizontal ? 0 : v.cells - 1));
    const std::vector<int>& pool = v.cells == 2 ? lists.cars2 : lists.cars3;
    v.templateIndex = pool[static_cast<std::size_t>(rng.below(static_cast<int>(pool.size())))];
    return v;
}

// The interlock, in a 6 x 6 frame (column, row from the bottom left): hurdles at (2,0) (5,1)
// (1,4) (4,5); V on (2,1)-(2,2); H on (3,1)-(4,1); B on (2,4)-(3,4); W on (4,3)-(4,4). V slides
// up against B, then H, W, B and V leave: one slide more than the vehicle count.
struct MotifCell {
    int c, r;
};
const MotifCell kMotifHurdles[] = {{2, 0}, {5, 1}, {1, 4}, {4, 5}};
const MotifCell kMotifVehicles[][2] = {{{2, 1}, {2, 2}}, {{3, 1}, {4, 1}}, {{2, 4}, {3, 4}}, {{4, 3}, {4, 4}}};

MotifCell transform(MotifCell p, int sym) {
    if (sym & 4) p.c = 5 - p.c;
    for (int k = 0; k < (sym & 3); ++k) p = {5 - p.r, p.c};
    return p;
}

// Solvable by construction: the motifs' opening slides still move one cell each, and after them the
// board peels to empty.
bool opensAndPeels(const Draft& d) {
    if (d.unlocks.empty()) return pj::greedyPeel(d.board).cleared;
    Board b = d.board;
    for (const pj::Move& m : d.unlocks) {
        const pj::SlideOutcome o = pj::slideOutcome(b, m);
        if (o.kind != pj::SlideKind::Slide || o.cells != 1) return false;
        pj::applyMove(b, m);
    }
    return pj::greedyPeel(b).cleared;
}

bool placeMotif(Rng& rng, Draft& d, const TemplateLists& lists) {
    if (d.board.cols < 6 || d.board.rows < 6) return false;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int sym = rng.below(8);
        const int ox = rng.below(d.board.cols - 5), oy = rng.below(d.board.rows - 5);
        bool ok = true;
        for (const MotifCell& h : kMotifHurdles) {
            const MotifCell p = transform(h, sym);
            ok = ok && d.isFree(ox + p.c, oy + p.r);
        }
        std::vector<BoardVehicle> vs;
        for (const auto& cells : kMotifVehicles) {
            const MotifCell a = transform(cells[0], sym), b = transform(cells[1], sym);
            BoardVehicle v;
            v.cells = 2;
            const bool horizontal = a.r == b.r;
            v.facing = facingFor(horizontal, rng.chance(0.5));
            v.col = ox + std::min(a.c, b.c);
            v.row = oy + std::min(a.r, b.r);
            v.templateIndex = lists.cars2[static_cast<std::size_t>(rng.below(static_cast<int>(lists.cars2.size())))];
            ok = ok && d.fits(v);
            vs.push_back(v);
        }
        if (!ok) continue;
        const Draft before = d;
        for (const MotifCell& h : kMotifHurdles) {
            const MotifCell p = transform(h, sym);
            d.putStatic(ox + p.c, oy + p.r, Cell::Hurdle,
                        lists.blockers[static_cast<std::size_t>(rng.below(static_cast<int>(lists.blockers.size())))]);
        }
        // V (the first motif vehicle) opens the motif by sliding from (2,1) towards (2,3).
        const MotifCell from = transform({2, 1}, sym), to = transform({2, 3}, sym);
        const int dir = vs[0].horizontal() ? (to.c > from.c ? 1 : -1) : (to.r > from.r ? 1 : -1);
        d.unlocks.push_back(pj::Move{static_cast<int>(d.board.vehicles.size()), dir == pj::forwardSign(vs[0].facing)});
        for (const BoardVehicle& v : vs) d.add(v);
        if (opensAndPeels(d)) return true;
        d = before;  // it walled in, or was walled in by, what is already there
    }
    return false;
}


// A car-out chain: the car-out vehicle's far end is walled (a hurdle or an earlier link), and right
// at its nose stands the next link across its lane, itself walled behind and blocked at its nose
// by the next, and so on. No link can move before the one at its nose has gone, and each exit
// lane stays clear of hurdles and earlier links, so the answer is one swipe per link.
struct Link {
    int vehicle;
    int dir;  // exit direction along the vehicle's axis: +1 towards higher indices
};

std::vector<std::pair<int, int>> laneCells(const BoardVehicle& v, int dir, const Board& b) {
    std::vector<std::pair<int, int>> out;
    const int dc = v.horizontal() ? dir : 0, dr = v.horizontal() ? 0 : dir;
    int c = dir > 0 ? (v.horizontal() ? v.col + v.cells : v.col) : (v.horizontal() ? v.col - 1 : v.col);
    int r = dir > 0 ? (v.horizontal() ? v.row : v.row + v.cells) : (v.horizontal() ? v.row : v.row - 1);
    for (; b.inside(c, r); c += dc, r += dr) out.emplace_back(c, r);
    return out;
}

std::pair<int, int> behind(const BoardVehicle& v, int dir) {
    if (v.horizontal()) return {dir > 0 ? v.col - 1 : v.col + v.cells, v.row};
    return {v.col, dir > 0 ? v.row - 1 : v.row + v.cells};
}

bool buildChain(Rng& rng, Draft& d, BoardVehicle target, int length, const TemplateLists& lists) {
    const Board& b = d.board;
    std::vector<Link> chain;
    auto wallOk = [&](std::pair<int, int> cell, bool& needsHurdle) {
        if (!b.inside(cell.first, cell.second)) return false;
        const int o = d.owner[d.at(cell.first, cell.second)];
        if (o >= 0) {
            needsHurdle = false;
            return true;
        }
        if (!d.isFree(cell.first, cell.second)) return b.cell(cell.first, cell.second) == Cell::Hurdle && (needsHurdle = false, true);
        for (const Link& l : chain)
            for (const auto& lc : laneCells(b.vehicles[static_cast<std::size_t>(l.vehicle)], l.dir, b))
                if (lc == cell) return false;
        needsHurdle = true;
        return true;
    };
    auto laneClear = [&](const BoardVehicle& v, int dir) {
        for (const auto& [c, r] : laneCells(v, dir, b))
            if (!d.isFree(c, r)) return false;
        return true;
    };
    auto addLink = [&](const BoardVehicle& v, int dir, bool needsHurdle) {
        if (needsHurdle) {
            const auto [c, r] = behind(v, dir);
            d.putStatic(c, r, Cell::Hurdle,
                        lists.blockers[static_cast<std::size_t>(rng.below(static_cast<int>(lists.blockers.size())))]);
        }
        chain.push_back(Link{static_cast<int>(b.vehicles.size()), dir});
        d.add(v);
    };
    const int tdir = rng.chance(0.5) ? 1 : -1;
    bool hurdle = false;
    if (!d.fits(target) || !wallOk(behind(target, tdir), hurdle)) return false;
    addLink(target, tdir, hurdle);
    while (static_cast<int>(chain.size()) < length) {
        const BoardVehicle x = b.vehicles[static_cast<std::size_t>(chain.back().vehicle)];
        const auto lane = laneCells(x, chain.back().dir, b);
        if (lane.empty()) return false;
        const auto [nc, nr] = lane.front();
        const bool last = static_cast<int>(chain.size()) + 1 == length;
        struct Option {
            BoardVehicle v;
            int dir;
            bool hurdle;
        };
        std::vector<Option> options;
        for (int len : {2, 3})
            for (int off = 0; off < len; ++off)
                for (int dir : {1, -1}) {
                    BoardVehicle v;
                    v.cells = len;
                    v.facing = facingFor(!x.horizontal(), rng.chance(0.5));
                    v.col = v.horizontal() ? nc - off : nc;
                    v.row = v.horizontal() ? nr : nr - off;
                    const std::vector<int>& pool = len == 2 ? lists.cars2 : lists.cars3;
                    v.templateIndex = pool[static_cast<std::size_t>(rng.below(static_cast<int>(pool.size())))];
                    if (!d.fits(v) || !laneClear(v, dir)) continue;
                    if (!last && laneCells(v, dir, b).empty()) continue;
                    bool h = false;
                    if (!wallOk(behind(v, dir), h)) continue;
                    options.push_back({v, dir, h});
                }
        if (options.empty()) return false;
        const Option& o = options[static_cast<std::size_t>(rng.below(static_cast<int>(options.size())))];
        addLink(o.v, o.dir, o.hurdle);
    }
    return true;
}

void placeStatics(Rng& rng, Draft& d, int count, Cell kind, const std::vector<int>& pool) {
    for (int tries = 0; count > 0 && tries < 400; ++tries) {
        const int c = rng.below(d.board.cols), r = rng.below(d.board.rows);
        if (!d.isFree(c, r)) continue;
        d.putStatic(c, r, kind, pool[static_cast<std::size_t>(rng.below(static_cast<int>(pool.size())))]);
        if (!opensAndPeels(d)) {
            d.putStatic(c, r, Cell::Free, -1);
            continue;
        }
        --count;
    }
}

// Adds random vehicles up to `target`, keeping an addition only while the board stays solvable by
// construction (so each added vehicle costs one swipe on top of what the board needed before).
void fillPeelable(Rng& rng, Draft& d, int target, double threeCellShare, const TemplateLists& lists,
                  bool checkPeel) {
    for (int tries = 0; static_cast<int>(d.board.vehicles.size()) < target && tries < 3000; ++tries) {
        const BoardVehicle v = randomVehicle(rng, d, threeCellShare, lists);
        if (!d.fits(v)) continue;
        d.add(v);
        if (checkPeel && !opensAndPeels(d)) d.removeLast();
    }
}

struct Verdict {
    bool solved = false;
    int optimal = 0;
    int rounds = 0;
};

Verdict judge(const Draft& d, pj::Goal goal, std::uint64_t maxStates) {
    Verdict v;
    const pj::SolveResult r = pj::solve(d.board, goal, pj::SolveOptions{maxStates});
    v.solved = r.solved;
    v.optimal = r.moves;
    v.rounds = pj::greedyPeel(d.board).rounds;
    return v;
}

LevelData toRecord(const LevelPlan& plan, const Draft& d, const Templates& t, const std::vector<WaypointInfo>& routes,
                   int trainRow, const TemplateLists& lists) {
    const PatchTemplate& patch = t.patches[static_cast<std::size_t>(plan.patch)];
    const int cols = d.board.cols, rows = d.board.rows;
    LevelData rec;
    rec.dataAlreadyStored = true;
    rec.gridSize = std::to_string(cols) + "x" + std::to_string(rows);
    rec.envPatchIndex = plan.patch;
    rec.envNum = plan.envNum;
    rec.isCarOutLevel = plan.challenge;
    rec.isAllSidesLevel = plan.allSides;
    rec.isWaterLevel = plan.water > 0;
    rec.isBossLevel = plan.boss;
    rec.CameraPosition = patch.camera.position;
    rec.CameraRotation = patch.camera.rotation;
    for (const BoardVehicle& v : d.board.vehicles) {
        rec.vehiclePrefabIndexArr.push_back(v.templateIndex);
        rec.vehiclePOSArr.push_back(pj::vehicleCentre(cols, rows, v.col, v.row, v.cells, v.facing));
        rec.vehicleROTArr.push_back(pj::rotationOf(v.facing));
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int tmpl = d.hurdleAt[d.at(c, r)];
            if (tmpl < 0) continue;
            rec.hurdlePrefabIndexArr.push_back(tmpl);
            rec.hurdlePOSArr.push_back(pj::cellCentre(cols, rows, c, r));
            rec.hurdleROTArr.push_back({0.0f, static_cast<float>(90 * ((c + 2 * r) % 4)), 0.0f});
            rec.hurdleSCLArr.push_back({1.0f, 1.0f, 1.0f});
        }
    if (trainRow >= 0) {
        // Off the board beyond the -X road: decoration for the solver, the track for the game.
        rec.hurdlePrefabIndexArr.push_back(lists.train);
        rec.hurdlePOSArr.push_back(pj::trainMarkerPosition(cols, rows, trainRow));
        rec.hurdleROTArr.push_back({0.0f, pj::kTrainMarkerYaw, 0.0f});
        rec.hurdleSCLArr.push_back({1.0f, 1.0f, 1.0f});
    }
    rec.hasCharactersInIt = !routes.empty();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        rec.characterPrefabIndexArr.push_back(plan.pedestrianKinds[i]);
        rec.characterPOSArr.push_back(routes[i].waypointPOSArr.front());
        rec.characterROTArr.push_back(routes[i].waypointROTArr.front());
        rec.characterWPArr.push_back(routes[i]);
    }
    return rec;
}

double baseMoves(int level) {
    if (level <= 10) return 3.0 + 2.0 * (level - 1) / 9.0;
    if (level <= 100) return 6.0 + 9.0 * (level - 11) / 89.0;
    return 15.0 + 15.0 * (level - 100) / 200.0;
}

}  // namespace

int bossSlack(int level) { return std::max(2, 8 - (level / 11 - 1) / 4); }

LevelPlan planLevel(int record, const Templates& t) {
    LevelPlan p;
    p.record = record;
    const TemplateLists lists = listsOf(t);
    (void)lists;
    if (record >= kRegularLevelCount) {
        const int n = record - kRegularLevelCount + 1;
        p.challenge = true;
        p.level = n;
        p.patch = n <= 10 ? 7 : 8;
        p.envNum = (n * 3) % kPatchVariantCount;
        p.vehicles = 20 + n / 2;
        p.hurdles = 0;  // the chain brings its own
        p.carOutTemplate = carOutTemplateFor(t, n);
        p.minCarOutMoves = 12;
        // 12 at the first challenge up to 20 at the last, never falling: about the longest chain
        // of blockers a 10 x 12 board holds.
        p.carOutMoves = 12 + 8 * (n - 1) / (kChallengeLevelCount - 1);
        return p;
    }
    const int L = record + 1;
    p.level = L;
    p.boss = L % 11 == 0;
    const int k = (L - 1) % 11;
    double saw = k == 0 ? 0.8 : 0.88 + 0.025 * k;
    if (p.boss) saw = 1.22;
    int moves = static_cast<int>(std::lround(baseMoves(L) * (L <= 10 ? 1.0 : saw)));
    if (L <= 10) moves = std::clamp(moves, 3, 5);
    if (L >= 12) {
        if (p.boss) p.slides = 1 + (L >= 99) + (L >= 198);
        else if ((k == 4 || k == 8) && L >= 14) p.slides = 1;
        else if (L > 150 && k == 6) p.slides = 1;
    }
    p.vehicles = moves - p.slides;
    p.hurdles = L < 8 ? 0 : std::min(8, 1 + (L - 8) / 45 + (p.boss ? 1 : 0));
    p.water = (L >= 12 && L % 9 == 3) ? 2 + L / 100 : 0;
    p.allSides = L >= 20 && L % 13 == 6 && !p.boss;
    p.train = L > 200 && L % 6 == 1 && !p.boss;
    const bool intro = L == 16 || L == 26 || L == 32;
    if (L >= 16 && (intro || L % 4 == 0 || L % 5 == 1)) {
        const int kinds = L >= 32 ? 3 : L >= 26 ? 2 : 1;
        const int count = L > 120 && L % 3 == 0 ? 2 : 1;
        for (int i = 0; i < count; ++i) p.pedestrianKinds.push_back(intro && i == 0 ? kinds - 1 : (L + i) % kinds);
        p.pedestrianLane = L % 2 == 0;
    }
    // Smallest patch that holds the vehicles at about 60% cover, then cycled one or two sizes up.
    const int reservedRows = (p.train ? 1 : 0) + (p.pedestrianLane ? 1 : 0);
    const double need = p.vehicles * (L > 150 ? 2.45 : 2.3) + p.hurdles + p.water + 4.0 * p.slides;
    int patch = 0;
    while (patch + 1 < static_cast<int>(t.patches.size())) {
        const PatchTemplate& pt = t.patches[static_cast<std::size_t>(patch)];
        const double usable = (pt.rows - reservedRows) * pt.cols * (L > 150 ? 0.72 : 0.66);
        if (usable >= need && (p.slides == 0 || (pt.cols >= 6 && pt.rows - reservedRows >= 6))) break;
        ++patch;
    }
    p.patch = std::min(patch + (L > 10 && !p.boss ? (L / 3) % 2 : 0), static_cast<int>(t.patches.size()) - 1);
    p.envNum = (L - 1 + (L - 1) / 10) % kPatchVariantCount;
    return p;
}

GeneratedLevel generateLevel(const LevelPlan& plan, const Templates& t, std::uint64_t seed) {
    const TemplateLists lists = listsOf(t);
    const PatchTemplate& patch = t.patches.at(static_cast<std::size_t>(plan.patch));
    Rng rng{seed ^ (0xD1B54A32D192ED03ull * static_cast<std::uint64_t>(plan.record + 1))};
    const double threeCells = 0.2 + 0.2 * std::min(1.0, plan.level / 200.0);
    const pj::Goal goal = plan.challenge ? pj::Goal::CarOut : pj::Goal::AllOut;
    constexpr std::uint64_t kJudgeStates = 400'000;

    GeneratedLevel best;
    int bestScore = -1'000'000;
    Draft bestDraft(patch.cols, patch.rows);
    int bestTrainRow = -1, bestLaneRow = -1;
    const int attempts = plan.challenge ? 2 : (plan.slides > 0 ? 8 : 5);
    // Keep trying past the planned attempts until one board is found, up to a hard limit; a
    // challenge also keeps trying until its optimum is the planned one (up to one limit) and at
    // least its floor (up to a higher one).
    constexpr int kChallengeAttempts = 16, kChallengeFloorAttempts = 48;
    auto challengeShort = [&](int attempt) {
        if (!plan.challenge) return false;
        if (best.optimal < plan.minCarOutMoves) return attempt < kChallengeFloorAttempts;
        return best.optimal != plan.carOutMoves && attempt < kChallengeAttempts;
    };
    for (int attempt = 0;
         attempt < attempts || (bestScore == -1'000'000 && attempt < 4 * attempts + 8) || challengeShort(attempt);
         ++attempt) {
        Draft d(patch.cols, patch.rows);
        int trainRow = -1, laneRow = -1;
        if (plan.train) {
            trainRow = 1 + rng.below(patch.rows - 2);
            for (int c = 0; c < patch.cols; ++c) d.reserved[d.at(c, trainRow)] = true;
        }
        if (plan.pedestrianLane && !plan.pedestrianKinds.empty()) {
            for (int tries = 0; tries < 10 && laneRow < 0; ++tries) {
                const int r = 1 + rng.below(patch.rows - 2);
                if (r != trainRow) laneRow = r;
            }
            for (int c = 0; laneRow >= 0 && c < patch.cols; ++c) d.reserved[d.at(c, laneRow)] = true;
        }
        if (plan.challenge) {
            BoardVehicle target;
            const VehicleTemplate& vt = t.vehicles[static_cast<std::size_t>(plan.carOutTemplate)];
            target.templateIndex = vt.index;
            target.cells = vt.cells;
            target.isCarOutVehicle = true;
            bool built = false;
            for (int tries = 0; tries < 400 && !built; ++tries) {
                Draft trial = d;
                const bool horizontal = rng.chance(0.5);
                target.facing = facingFor(horizontal, rng.chance(0.5));
                target.col = rng.below(patch.cols - (horizontal ? vt.cells - 1 : 0));
                target.row = rng.below(patch.rows - (horizontal ? 0 : vt.cells - 1));
                // Long chains rarely fit; shorter ones are tried as the tries run out and the filler
                // makes up the rest.
                const int length = std::max(8, plan.carOutMoves - tries / 40);
                if (buildChain(rng, trial, target, length, lists)) {
                    d = std::move(trial);
                    built = true;
                }
            }
            if (!built) continue;
        }
        for (int m = 0; m < plan.slides; ++m) placeMotif(rng, d, lists);
        d.fixedVehicles = static_cast<int>(d.board.vehicles.size());
        int motifHurdles = 0;
        for (int h : d.hurdleAt) motifHurdles += h >= 0;
        placeStatics(rng, d, plan.water, Cell::Water, lists.water);
        placeStatics(rng, d, std::max(0, plan.hurdles - motifHurdles), Cell::Hurdle, lists.blockers);

        Verdict v;
        if (plan.slides == 0 && !plan.challenge) {
            fillPeelable(rng, d, plan.vehicles, threeCells, lists, true);
            v = {true, static_cast<int>(d.board.vehicles.size()), pj::greedyPeel(d.board).rounds};
        } else if (plan.challenge) {
            // Filler around the chain, each kept only while the car-out vehicle can still get out.
            v = judge(d, goal, kJudgeStates);
            for (int tries = 0; v.solved && static_cast<int>(d.board.vehicles.size()) < plan.vehicles && tries < 150;
                 ++tries) {
                const BoardVehicle f = randomVehicle(rng, d, threeCells, lists);
                if (!d.fits(f)) continue;
                Draft trial = d;
                trial.add(f);
                // Small cap: a filler that lets the search wander far is not worth the proof cost.
                const Verdict tv = judge(trial, goal, 30'000);
                // Up to the planned optimum, not past it: the ramp needs the count it asked for.
                if (tv.solved && tv.optimal >= v.optimal && (tv.optimal <= plan.carOutMoves || tv.optimal == v.optimal)) {
                    d = std::move(trial);
                    v = tv;
                }
            }
        } else {
            if (!opensAndPeels(d)) continue;  // no motif found room
            fillPeelable(rng, d, plan.vehicles, threeCells, lists, true);
            v = judge(d, goal, kJudgeStates);
            for (int step = 0; step < 40 && (!v.solved || v.optimal - static_cast<int>(d.board.vehicles.size()) < plan.slides); ++step) {
                Draft trial = d;
                if (static_cast<int>(trial.board.vehicles.size()) > trial.fixedVehicles)
                    trial.remove(static_cast<std::size_t>(trial.fixedVehicles +
                                                          rng.below(static_cast<int>(trial.board.vehicles.size()) - trial.fixedVehicles)));
                fillPeelable(rng, trial, plan.vehicles, threeCells, lists, true);
                const Verdict tv = judge(trial, goal, kJudgeStates);
                const int gain = tv.solved ? tv.optimal - static_cast<int>(trial.board.vehicles.size()) : -100;
                const int have = v.solved ? v.optimal - static_cast<int>(d.board.vehicles.size()) : -100;
                if (gain >= have) {
                    d = std::move(trial);
                    v = tv;
                }
            }
        }
        if (!v.solved) continue;
        const int n = static_cast<int>(d.board.vehicles.size());
        int score = 0;
        if (plan.challenge) {
            score = -std::abs(v.optimal - plan.carOutMoves) * 10 + std::min(n, plan.vehicles);
            if (v.optimal < plan.minCarOutMoves) score -= 1000;
        } else {
            const int extra = v.optimal - n;
            score = -std::abs(n - plan.vehicles) * 20 - std::abs(extra - plan.slides) * 50;
            // Harder levels of a block prefer deep peels; the relief level prefers a shallow one.
            const int k = (plan.level - 1) % 11;
            score += (k == 0 ? -v.rounds : v.rounds) * 2;
        }
        if (score > bestScore) {
            bestScore = score;
            bestDraft = d;
            best.optimal = v.optimal;
            best.peelRounds = v.rounds;
            bestTrainRow = trainRow;
            bestLaneRow = laneRow;
        }
    }
    if (bestScore == -1'000'000) throw std::runtime_error("record " + std::to_string(plan.record) + ": no solvable board");

    Draft& d = bestDraft;
    if (plan.record == 0) {
        // The tutorial points at vehicles 0, 1, 2 in turn: list them in the order they can leave.
        const pj::PeelResult peel = pj::greedyPeel(d.board);
        std::vector<BoardVehicle> ordered;
        for (const pj::Move& m : peel.order) ordered.push_back(d.board.vehicles[static_cast<std::size_t>(m.vehicle)]);
        d.board.vehicles = ordered;
    }
    // Pedestrian routes: across the board along the kept-free row, or along the margin between
    // the board and the exit road.
    std::vector<WaypointInfo> routes;
    for (std::size_t i = 0; i < plan.pedestrianKinds.size(); ++i) {
        if (i == 0 && bestLaneRow >= 0) routes.push_back(pj::laneWalk(patch.cols, patch.rows, bestLaneRow));
        else routes.push_back(pj::marginWalk(patch.cols, patch.rows, (plan.level + static_cast<int>(i)) % 4));
    }
    best.data = toRecord(plan, d, t, routes, bestTrainRow, lists);
    if (plan.boss) best.data.totalMoves = best.optimal + bossSlack(plan.level);
    return best;
}

std::vector<LevelData> generatePack(const Templates& t, std::uint64_t seed) {
    std::vector<LevelData> pack;
    std::vector<int> optimum;
    int floor = 0;
    for (int rec = 0; rec < kLevelRecordCount; ++rec) {
        LevelPlan plan = planLevel(rec, t);
        if (plan.challenge) {
            // Never easier than the challenge before it, whatever that one reached.
            plan.minCarOutMoves = std::max(plan.minCarOutMoves, floor);
            plan.carOutMoves = std::max(plan.carOutMoves, floor);
        }
        GeneratedLevel g = generateLevel(plan, t, seed);
        if (plan.challenge) floor = std::max(floor, g.optimal);
        pack.push_back(std::move(g.data));
        optimum.push_back(g.optimal);
    }
    // Challenge levels get harder along the list: within each car-out kind (challenge number mod
    // 3) the boards are handed out shortest answer first (a no-op when every floor was met).
    for (int kind = 0; kind < 3; ++kind) {
        std::vector<int> recs;
        for (int rec = kRegularLevelCount; rec < kLevelRecordCount; ++rec)
            if ((rec - kRegularLevelCount + 1) % 3 == kind) recs.push_back(rec);
        std::vector<int> byOptimum = recs;
        std::stable_sort(byOptimum.begin(), byOptimum.end(),
                         [&](int a, int b) { return optimum[static_cast<std::size_t>(a)] < optimum[static_cast<std::size_t>(b)]; });
        std::vector<LevelData> boards;
        for (int rec : byOptimum) boards.push_back(pack[static_cast<std::size_t>(rec)]);
        for (std::size_t i = 0; i < recs.size(); ++i) {
            const int rec = recs[i];
            const LevelPlan plan = planLevel(rec, t);
            boards[i].envNum = plan.envNum;  // the board keeps its patch (its size); the slot gives the look
            pack[static_cast<std::size_t>(rec)] = boards[i];
        }
    }
    return pack;
}

}  // namespace cs::levels
