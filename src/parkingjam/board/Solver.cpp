// A* over packed board states. A state is one nibble per vehicle: the lowest cell it covers along
// its own axis, or 15 once it has left. Per expansion the nibbles are turned into row and column
// bit masks by OR-ing one precomputed cover per vehicle, hurdles and water included, so finding
// where a slide stops is one shift and one bit scan; with the masks each decoded state keeps where
// every vehicle stops either way. When the parent's decode is still in a cache that grows with the
// search, a child is decoded from it instead: the moved vehicle's cover swapped, and the stops
// worked out again only for the vehicles in its lane or in a lane crossing its cells before or
// after, so generating the children reads them off. States are hashed Zobrist-style (one random
// word per vehicle and nibble), so a child's hash is its parent's with two words swapped, and they
// live in an open-addressing table that keeps the key and its best swipe count in the slot: a
// duplicate, by far the most common outcome of a move, is settled without touching the node list,
// and a child's car-out bound is only worked out once it proves new. The children of one expansion
// are hashed first and their slots prefetched before any is probed.
//
// Two slides that commute (neither's lane is crossed by the other's cells, before or after) reach
// the same state in either order, and the search makes only one of them: after a vehicle's slide,
// the commuting slides of higher-numbered vehicles are passed over. That halves the children, most
// of which were duplicates; why no optimal plan is lost is told where it is done.
//
// Heuristics are admissible and consistent, so the first time a goal is taken from the open list
// its swipe count is optimal: for "every vehicle out" h = vehicles still on the board (each needs
// a swipe); for the car-out goal h = 1 + the vehicles standing in the car-out vehicle's cheaper
// exit lane (each must be moved out of it), counting a parallel vehicle once.
#include "parkingjam/board/Solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace cs::pj {
namespace {

constexpr int kMaxVehicles = 48;
constexpr int kMaxCells = 15;  // positions 0..13 fit a nibble next to the "gone" marker
constexpr unsigned kGone = 15;

// Occupancy as sixteen 16-bit rows (words 0-3) and sixteen 16-bit columns (words 4-7).
struct alignas(64) Grid {
    std::uint64_t w[8];
    // Spelled out word by word: as a loop the compiler keeps the grid in memory and every
    // vehicle's OR waits on the store before it.
    void orWith(const Grid& o) {
        w[0] |= o.w[0], w[1] |= o.w[1], w[2] |= o.w[2], w[3] |= o.w[3];
        w[4] |= o.w[4], w[5] |= o.w[5], w[6] |= o.w[6], w[7] |= o.w[7];
    }
    void xorWith(const Grid& o) {
        w[0] ^= o.w[0], w[1] ^= o.w[1], w[2] ^= o.w[2], w[3] ^= o.w[3];
        w[4] ^= o.w[4], w[5] ^= o.w[5], w[6] ^= o.w[6], w[7] ^= o.w[7];
    }
    void setRow(unsigned r, unsigned c) { w[r >> 2] |= std::uint64_t{1} << ((r & 3) * 16 + c); }
    void setCol(unsigned c, unsigned r) { w[4 + (c >> 2)] |= std::uint64_t{1} << ((c & 3) * 16 + r); }
    // Lane k: row k below 16, column k - 16 from there.
    unsigned lane(unsigned k) const {
        if constexpr (std::endian::native == std::endian::little) {
            std::uint16_t v;
            std::memcpy(&v, reinterpret_cast<const unsigned char*>(w) + 2 * k, sizeof v);
            return v;
        } else {
            return static_cast<unsigned>(w[k >> 2] >> ((k & 3) * 16)) & 0xFFFFu;
        }
    }
};

struct Lane {
    bool horizontal;
    std::uint8_t line;  // row of a horizontal vehicle, column of a vertical one
    std::uint8_t len;
    bool forwardUp;      // forwards runs towards higher indices
    std::uint8_t lane;   // which of a Grid's 32 lanes
    std::uint16_t water;   // water cells along the lane
    std::uint16_t noStop;  // positions whose cells cover the train's row: no slide may stop there
    std::uint16_t span;    // the vehicle's cells at position 0
    // Car-out bookkeeping: positions at which the vehicle takes a cell of the car-out vehicle's
    // lane, and where along that lane it then stands (its own line when it crosses the lane).
    std::uint16_t inTargetLane;
    bool alongTargetLane;  // parallel in the same lane: it stands at its position
    std::uint8_t crossAt;
    unsigned bits(const Grid& g) const { return g.lane(lane); }
};

struct Setup {
    int vehicles = 0;
    Grid statics{};  // hurdles and water: no vehicle ever stands there
    std::array<Lane, kMaxVehicles> lanes{};
    std::vector<Grid> cover;  // cover[i * 16 + p]: the cells vehicle i takes at position p
    int target = -1;
    std::vector<int> sameLine;  // vehicles parallel to the car-out vehicle in its own lane
    bool targetUp = false, targetDown = false;  // exits the car-out vehicle can ever take
    // Vehicle sets below are laid out like a key: bit 4j of word k for vehicle 16k + j.
    std::array<std::uint64_t, 3> forwardUp{};  // forwards runs towards higher indices
    std::array<std::uint64_t, 3> horizontal{};  // lies along a row
    // crossersOf(i, p): the vehicles whose stops can change when vehicle i arrives at or leaves
    // position p, those in its own lane and those whose lanes cross its cells there.
    std::vector<std::array<std::uint64_t, 3>> crossers;
    const Grid& coverOf(int i, unsigned p) const { return cover[static_cast<std::size_t>(i) * 16 + p]; }
    const std::array<std::uint64_t, 3>& crossersOf(int i, unsigned p) const {
        return crossers[static_cast<std::size_t>(i) * 16 + p];
    }
};

constexpr std::uint64_t splitMix(std::uint64_t& s) {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct Zobrist {
    std::uint64_t z[kMaxVehicles][16];
};

constexpr Zobrist makeZobrist() {
    Zobrist t{};
    std::uint64_t s = 0x5EED0F5A11CE5ull;
    for (auto& row : t.z)
        for (std::uint64_t& v : row) v = splitMix(s);
    return t;
}

constexpr Zobrist kZobrist = makeZobrist();

template <int W>
struct Key {
    std::uint64_t w[W];
    unsigned get(int i) const { return static_cast<unsigned>(w[i >> 4] >> ((i & 15) * 4)) & 15u; }
    void set(int i, unsigned v) {
        const int s = (i & 15) * 4;
        w[i >> 4] = (w[i >> 4] & ~(std::uint64_t{15} << s)) | (std::uint64_t{v} << s);
    }
    bool operator==(const Key& o) const {
        for (int k = 0; k < W; ++k)
            if (w[k] != o.w[k]) return false;
        return true;
    }
    // One bit per vehicle still on the board (bit 4j for nibble j of word k), for the first n:
    // walking these skips the vehicles that left without a branch on each.
    std::uint64_t present(int k, int n) const {
        constexpr std::uint64_t kLow = 0x1111111111111111ull;
        const int here = std::clamp(n - 16 * k, 0, 16);
        const std::uint64_t valid = here == 16 ? kLow : ((std::uint64_t{1} << (4 * here)) - 1) & kLow;
        const std::uint64_t gone = w[k] & (w[k] >> 1) & (w[k] >> 2) & (w[k] >> 3);
        return ~gone & valid;
    }
    std::uint64_t hash(int vehicles) const {
        std::uint64_t h = 0;
        for (int i = 0; i < vehicles; ++i) h ^= kZobrist.z[i][get(i)];
        return h;
    }
};

template <int W>
struct Node {
    Key<W> key;
    std::uint32_t parent;
    std::uint16_t g;
    std::uint8_t h;
    std::uint8_t move;  // vehicle * 2 + forward, plus kRefined
};

template <int W>
struct Slot {
    Key<W> key;
    std::uint32_t node;  // node index + 1; 0 marks an empty slot
    std::uint16_t g;     // the node's swipe count, mirrored so duplicates need no node lookup
    std::uint16_t tag;   // the hash's top bits: enough to re-place the slot when small tables grow
};

// A recently decoded state, kept so a child can be decoded from its parent by moving one
// vehicle instead of rebuilding the grid from every vehicle: the occupancy, and where each vehicle
// stops when it slides, which a move changes only for the vehicles whose lanes it crosses. The
// grids sit in one array, a cache line each, and the rest of an entry in another, so a lookup
// touches a line and a half rather than two and a bit.
template <int W>
struct alignas(W == 1 ? 32 : 16) DecodedStops {
    std::uint64_t hash;
    std::uint32_t node;  // UINT32_MAX when empty
    // Where each vehicle stops sliding up and down, laid out like the key: a nibble equal to the
    // key's own is no slide, so the vehicles that have one are a few word operations away.
    std::uint64_t up[W], down[W];
};
// The cache starts small and grows with the table up to this size: direct-mapped on the node
// index, so while a search has fewer nodes than entries every parent is still there.
constexpr int kFirstDecodedBits = 10;
constexpr int kMaxDecodedBits = 13;

constexpr std::uint8_t kRefined = 0x80;
constexpr int kFirstTableBits = 12;

constexpr std::uint64_t kNibbleLow = 0x1111111111111111ull;

// Bit 4j set where nibble j of x is 15.
constexpr std::uint64_t allInNibble(std::uint64_t x) { return x & x >> 1 & x >> 2 & x >> 3 & kNibbleLow; }

// Bit 4j set where nibble j of x is not zero.
constexpr std::uint64_t anyInNibble(std::uint64_t x) { return (x | x >> 1 | x >> 2 | x >> 3) & kNibbleLow; }

unsigned spanBits(unsigned len, unsigned p) { return ((1u << len) - 1u) << p; }

// Taken cells of a 16-bit lane, spelled out: the build targets no popcount instruction, and
// std::popcount then calls into the runtime library twice per expansion.
constexpr int laneCount(unsigned x) {
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return static_cast<int>((x + (x >> 8)) & 0x1Fu);
}
static_assert(laneCount(0) == 0 && laneCount(0xFFFFu) == 16 && laneCount(0x8421u) == 4);

// Buffers kept per thread from one search to the next, so solving many boards in a row (the level
// tool, the benchmark) does not map and fault in fresh pages for every board.
template <int W>
struct Workspace {
    std::vector<Node<W>> nodes;
    std::vector<Slot<W>> table, spare;
    std::vector<std::vector<std::uint32_t>> open;
    std::vector<DecodedStops<W>> tags;
    std::vector<Grid> decoded;
};

template <int W>
Workspace<W>& workspace() {
    thread_local Workspace<W> w;
    return w;
}

// Past this many nodes the buffers are handed back after the search instead of kept.
constexpr std::size_t kKeptNodes = std::size_t{1} << 20;

template <int W>
class Search {
public:
    Search(const Setup& s, Goal goal, const SolveOptions& o)
        : s_(s), goal_(goal), opt_(o), nodes_(workspace<W>().nodes), table_(workspace<W>().table),
          spare_(workspace<W>().spare), open_(workspace<W>().open), tags_(workspace<W>().tags),
          decoded_(workspace<W>().decoded) {}

    ~Search() {
        if (nodes_.capacity() <= kKeptNodes) return;
        nodes_ = {};
        table_ = {};
        spare_ = {};
        open_ = {};
        tags_ = {};
        decoded_ = {};
    }

    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    SolveResult run(const Key<W>& start) {
        SolveResult res;
        nodes_.clear();
        for (std::vector<std::uint32_t>& level : open_) level.clear();
        levels_ = 0;
        table_.assign(std::size_t{1} << kFirstTableBits, Slot<W>{});
        // Reserved whole at once: growing within the reservation never moves the cache, and the
        // heap sees one size rather than a ladder of them.
        tags_.reserve(std::size_t{1} << kMaxDecodedBits);
        decoded_.reserve(std::size_t{1} << kMaxDecodedBits);
        tags_.assign(std::size_t{1} << kFirstDecodedBits, DecodedStops<W>{0, UINT32_MAX, {}, {}});
        decoded_.resize(tags_.size());
        shift_ = 64 - kFirstTableBits;
        const std::uint8_t h0 = heuristic(start);
        std::uint32_t first = 0;
        consider(start, start.hash(s_.vehicles), UINT32_MAX, 0, h0, 0, first);
        for (std::size_t f = h0; f < levels_; ++f) {
            while (!open_[f].empty()) {
                const std::uint32_t idx = open_[f].back();
                open_[f].pop_back();
                const Node<W> node = nodes_[idx];
                if (node.g + node.h != f) continue;  // superseded by a cheaper path
                if (goal_ == Goal::AllOut && !(node.move & kRefined)) {
                    // h = vehicles left is exact when the rest peels; otherwise one slide more is
                    // needed, and the node waits one level. Checked on taking, not on making, so
                    // only states that reach the front of the queue pay for the peel.
                    nodes_[idx].move |= kRefined;
                    std::uint64_t hash;
                    if (peelClears(node.key, stateOf(idx, node, hash))) return finish(res, idx);
                    ++nodes_[idx].h;
                    pushOpen(idx, f + 1);
                    continue;
                }
                if (node.h == 0) return finish(res, idx);
                ++res.expanded;
                const std::uint32_t goalIdx = goal_ == Goal::AllOut ? expand<true>(idx, node, f) : expand<false>(idx, node, f);
                if (goalIdx != UINT32_MAX) return finish(res, goalIdx);
                if (nodes_.size() >= opt_.maxStates) {
                    res.limitReached = true;
                    res.stored = nodes_.size();
                    return res;
                }
                if (opt_.cancel && (res.expanded & 1023u) == 0 && opt_.cancel->load(std::memory_order_relaxed)) {
                    res.limitReached = res.cancelled = true;
                    res.stored = nodes_.size();
                    return res;
                }
            }
        }
        res.stored = nodes_.size();
        return res;
    }

private:
    // The car-out vehicle's position, the lane's cells other vehicles take, and how many stand
    // ahead of it and behind it.
    struct LaneState {
        unsigned pt = 0, occ = 0;
        int up = 0, down = 0;
    };

    struct Slide {
        int vehicle;
        unsigned from, to;
        std::uint8_t code;  // vehicle * 2 + forward, as a node keeps its move
    };

    // The slide that made node from its parent (a node differs from its parent in the vehicle its
    // move names, whichever parent last improved it).
    Slide lastSlide(const Node<W>& node) const {
        const int i = (node.move & 0x7f) >> 1;
        return {i, nodes_[node.parent].key.get(i), node.key.get(i), static_cast<std::uint8_t>(node.move & 0x7f)};
    }

    // The vehicles whose stops a slide can change: those in the slid vehicle's lane and those
    // whose lanes cross its cells before or after.
    void crossedBy(const Slide& m, std::uint64_t* which) const {
        const std::array<std::uint64_t, 3>&a = s_.crossersOf(m.vehicle, m.from), &b = s_.crossersOf(m.vehicle, m.to);
        for (int w = 0; w < W; ++w) which[w] = a[static_cast<std::size_t>(w)] | b[static_cast<std::size_t>(w)];
    }

    struct Child {
        Key<W> key;
        std::uint64_t hash;
        // Which slide of the parent it is (its bit in the children's layout, and the key word) and
        // the bound: word sized, as a byte store may alias anything and the lanes would be read
        // again after it.
        std::uint32_t info;
    };

    // The car-out bound of this state's child that moves vehicle i from p to np, given the lane
    // counts of this state.
    std::uint8_t carOutChild(const Key<W>& key, int i, unsigned p, unsigned np, const LaneState& ls) const {
        if (i == s_.target) {
            if (np == kGone) return 0;
            int up = 0, down = 0;
            laneCounts(key, ls.occ, np, up, down);
            return fromCounts(up, down);
        }
        // In the lane before and after, and whether ahead of the car-out vehicle.
        const Lane& l = s_.lanes[static_cast<std::size_t>(i)];
        const unsigned inBefore = (l.inTargetLane >> p) & 1u, inAfter = (l.inTargetLane >> np) & 1u;
        const unsigned aheadBefore = (l.alongTargetLane ? p : l.crossAt) > ls.pt;
        const unsigned aheadAfter = (l.alongTargetLane ? np : l.crossAt) > ls.pt;
        const int up = ls.up - static_cast<int>(inBefore & aheadBefore) + static_cast<int>(inAfter & aheadAfter);
        const int down = ls.down - static_cast<int>(inBefore & ~aheadBefore & 1u) +
                         static_cast<int>(inAfter & ~aheadAfter & 1u);
        return fromCounts(up, down);
    }

    const Setup& s_;
    Goal goal_;
    SolveOptions opt_;
    std::vector<Node<W>>& nodes_;
    std::vector<Slot<W>>& table_;
    std::vector<Slot<W>>& spare_;
    std::vector<std::vector<std::uint32_t>>& open_;  // one LIFO list per f; the first levels_ in use
    std::vector<DecodedStops<W>>& tags_;             // direct-mapped on the node index
    std::vector<Grid>& decoded_;                     // the grids, indexed alike
    std::size_t levels_ = 0;
    int shift_ = 64;

    SolveResult& finish(SolveResult& res, std::uint32_t idx) {
        res.solved = true;
        res.moves = nodes_[idx].g;
        for (std::uint32_t i = idx; nodes_[i].parent != UINT32_MAX; i = nodes_[i].parent)
            res.plan.push_back(Move{(nodes_[i].move & 0x7f) >> 1, (nodes_[i].move & 1) != 0});
        std::reverse(res.plan.begin(), res.plan.end());
        res.stored = nodes_.size();
        return res;
    }

    void pushOpen(std::uint32_t idx, std::size_t f) {
        if (levels_ <= f) {
            levels_ = f + 1;
            if (open_.size() < levels_) open_.resize(levels_);
        }
        open_[f].push_back(idx);
    }

    void grow() {
        // Four times the size: a long search rehashes half as many slots on its way up, and a
        // table that has grown at all is likely to grow again.
        spare_.assign(table_.size() * 4, Slot<W>{});
        spare_.swap(table_);
        shift_ -= 2;
        const std::size_t mask = table_.size() - 1;
        for (const Slot<W>& s : spare_) {
            if (s.node == 0) continue;
            std::size_t i = shift_ >= 48 ? std::size_t{s.tag} >> (shift_ - 48)
                                         : static_cast<std::size_t>(s.key.hash(s_.vehicles) >> shift_);
            while (table_[i].node != 0) i = (i + 1) & mask;
            table_[i] = s;
        }
        while (tags_.size() < (std::size_t{1} << kMaxDecodedBits) && tags_.size() * 2 <= table_.size()) growDecoded();
    }

    // Doubles the decode cache in place, keeping what it holds: an entry stays or moves up by the
    // old size, as the next bit of its node index says. Growing within the capacity a previous
    // search left keeps the pages already faulted in.
    void growDecoded() {
        const std::size_t old = tags_.size();
        tags_.resize(old * 2, DecodedStops<W>{0, UINT32_MAX, {}, {}});
        decoded_.resize(old * 2);
        for (std::size_t k = 0; k < old; ++k) {
            if (tags_[k].node == UINT32_MAX || (tags_[k].node & old) == 0) continue;
            tags_[k + old] = tags_[k];
            decoded_[k + old] = decoded_[k];
            tags_[k].node = UINT32_MAX;
        }
    }

    // Stores a new state or improves a known one; `idx` receives its node. Returns true when the
    // state was new.
    bool consider(const Key<W>& child, std::uint64_t hash, std::uint32_t parent, std::uint16_t g, std::uint8_t h,
                  std::uint8_t move, std::uint32_t& idx) {
        const std::size_t mask = (std::size_t{1} << (64 - shift_)) - 1;
        std::size_t i = static_cast<std::size_t>(hash >> shift_);
        for (;;) {
            Slot<W>& s = table_[i];
            if (s.node == 0) break;
            if (s.key == child) {
                idx = s.node - 1;
                if (g < s.g) improve(s, idx, parent, g, move);
                return false;
            }
            i = (i + 1) & mask;
        }
        idx = insert(i, child, hash, parent, g, h, move);
        return true;
    }

    void improve(Slot<W>& s, std::uint32_t idx, std::uint32_t parent, std::uint16_t g, std::uint8_t move) {
        s.g = g;
        Node<W>& n = nodes_[idx];
        n.g = g;
        n.parent = parent;
        n.move = move;
        pushOpen(idx, std::size_t{g} + n.h);
    }

    // Stores a new state in the empty slot `at` of its probe run.
    std::uint32_t insert(std::size_t at, const Key<W>& key, std::uint64_t hash, std::uint32_t parent, std::uint16_t g,
                         std::uint8_t h, std::uint8_t move) {
        const auto idx = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(Node<W>{key, parent, g, h, move});
        table_[at] = Slot<W>{key, idx + 1, g, static_cast<std::uint16_t>(hash >> 48)};
        if (nodes_.size() * 2 > table_.size()) grow();
        pushOpen(idx, std::size_t{g} + h);
        return idx;
    }

    std::uint8_t heuristic(const Key<W>& k) const {
        if (goal_ == Goal::AllOut) {
            int n = 0;
            for (int i = 0; i < s_.vehicles; ++i) n += k.get(i) != kGone;
            return static_cast<std::uint8_t>(n);
        }
        std::array<unsigned, kMaxVehicles> pos{};
        for (int i = 0; i < s_.vehicles; ++i) pos[static_cast<std::size_t>(i)] = k.get(i);
        return carOutHeuristic(pos);
    }

    // Which side of the car-out vehicle's lane vehicle j stands in: +1 ahead (higher indices),
    // -1 behind, 0 not in the lane.
    int laneSide(int j, unsigned pj, unsigned pt) const {
        if (pj == kGone) return 0;
        const Lane& tl = s_.lanes[static_cast<std::size_t>(s_.target)];
        const Lane& l = s_.lanes[static_cast<std::size_t>(j)];
        unsigned at;
        if (l.horizontal == tl.horizontal) {
            if (l.line != tl.line) return 0;
            at = pj;
        } else {
            if (tl.line < pj || tl.line >= pj + l.len) return 0;
            at = l.line;
        }
        return at > pt ? 1 : -1;
    }

    std::uint8_t fromCounts(int up, int down) const {
        int best = 255;
        if (s_.targetUp) best = std::min(best, up);
        if (s_.targetDown) best = std::min(best, down);
        return static_cast<std::uint8_t>(1 + best);
    }

    std::uint8_t carOutHeuristic(const std::array<unsigned, kMaxVehicles>& pos) const {
        const unsigned pt = pos[static_cast<std::size_t>(s_.target)];
        if (pt == kGone) return 0;
        int up = 0, down = 0;
        for (int j = 0; j < s_.vehicles; ++j) {
            if (j == s_.target) continue;
            const int side = laneSide(j, pos[static_cast<std::size_t>(j)], pt);
            up += side > 0;
            down += side < 0;
        }
        return fromCounts(up, down);
    }

    // The car-out vehicle's lane counts with it standing at pt: `occ` is the lane's cells taken by
    // other vehicles, one per crossing vehicle and a parallel one's whole length, which is
    // counted once.
    void laneCounts(const Key<W>& key, unsigned occ, unsigned pt, int& up, int& down) const {
        const Lane& tl = s_.lanes[static_cast<std::size_t>(s_.target)];
        up = laneCount(occ >> (pt + tl.len));
        down = laneCount(occ & ((1u << pt) - 1u));
        for (int j : s_.sameLine) {
            const unsigned q = key.get(j);
            if (q == kGone) continue;
            (q > pt ? up : down) -= s_.lanes[static_cast<std::size_t>(j)].len - 1;
        }
    }

    // Occupancy and hash of a packed state.
    std::uint64_t decode(const Key<W>& key, Grid& grid) const {
        const Grid& st = s_.statics;
        std::uint64_t a0 = st.w[0], a1 = st.w[1], a2 = st.w[2], a3 = st.w[3];
        std::uint64_t a4 = st.w[4], a5 = st.w[5], a6 = st.w[6], a7 = st.w[7];
        std::uint64_t hash = 0;
        const int n = s_.vehicles;
        const Grid* cover = s_.cover.data();
        for (int i = 0; i < n; ++i) {
            const unsigned p = key.get(i);
            hash ^= kZobrist.z[i][p];
            const std::uint64_t* c = cover[i * 16 + static_cast<int>(p)].w;  // empty once gone
            a0 |= c[0], a1 |= c[1], a2 |= c[2], a3 |= c[3];
            a4 |= c[4], a5 |= c[5], a6 |= c[6], a7 |= c[7];
        }
        grid = Grid{{a0, a1, a2, a3, a4, a5, a6, a7}};
        return hash;
    }

    // Where vehicle i (bit `bit` of key word w) at p stops sliding up and down, p itself where it
    // cannot go: short of the first taken cell, in place when that cell is water (no swipe drives
    // into it), off the board when there is none, and never on the train's row.
    void stopsOf(DecodedStops<W>& d, const Grid& grid, unsigned i, int w, unsigned bit, unsigned p) const {
        const Lane& l = s_.lanes[i];
        // The vehicle's own cells lie between the two ends looked at.
        const unsigned m = l.bits(grid);
        const unsigned above = m >> (p + l.len);
        unsigned up = kGone;
        if (above != 0) {
            const unsigned b = p + l.len + static_cast<unsigned>(std::countr_zero(above));
            up = (l.water >> b) & 1u ? p : b - l.len;
        }
        const unsigned below = m & ((1u << p) - 1u);
        unsigned down = kGone;
        if (below != 0) {
            const unsigned b = 31u - static_cast<unsigned>(std::countl_zero(below));
            down = (l.water >> b) & 1u ? p : b + 1;
        }
        // noStop has no bit for kGone.
        up = (l.noStop >> up) & 1u ? p : up;
        down = (l.noStop >> down) & 1u ? p : down;
        // The caller has set both nibbles to p.
        d.up[w] ^= std::uint64_t{up ^ p} << bit;
        d.down[w] ^= std::uint64_t{down ^ p} << bit;
    }

    // The stops of the vehicles in `which` that are on the board; the others have none, which
    // their nibbles say by copying the key's.
    void stopsOf(DecodedStops<W>& d, const Grid& grid, const Key<W>& key, const std::uint64_t* which) const {
        for (int w = 0; w < W; ++w) {
            const std::uint64_t kw = key.w[w];
            const std::uint64_t nibbles = (which[w] & kNibbleLow) * 15u;
            d.up[w] = (d.up[w] & ~nibbles) | (kw & nibbles);
            d.down[w] = (d.down[w] & ~nibbles) | (kw & nibbles);
            for (std::uint64_t rest = which[w] & key.present(w, s_.vehicles); rest != 0; rest &= rest - 1) {
                const auto bit = static_cast<unsigned>(std::countr_zero(rest));
                stopsOf(d, grid, static_cast<unsigned>(w * 16) + bit / 4, w, bit, static_cast<unsigned>(kw >> bit) & 15u);
            }
        }
    }

    struct DecodedRef {
        const Grid& grid;
        const DecodedStops<W>& stops;
    };

    // The decoded state of node idx, and its hash: from its own earlier decode, or from its
    // parent's with the moved vehicle's footprint swapped and the stops of the vehicles whose
    // lanes it crosses worked out again, or from scratch.
    DecodedRef stateOf(std::uint32_t idx, const Node<W>& node, std::uint64_t& hash) {
        const std::size_t mask = tags_.size() - 1;
        DecodedStops<W>& self = tags_[idx & mask];
        Grid& d = decoded_[idx & mask];
        if (self.node == idx) {
            hash = self.hash;
            return {d, self};
        }
        const std::uint32_t parent = node.parent;
        if (parent != UINT32_MAX && tags_[parent & mask].node == parent) {
            const Slide m = lastSlide(node);
            const int i = m.vehicle;
            const unsigned was = m.from, now = m.to;
            const DecodedStops<W>& fromStops = tags_[parent & mask];
            hash = fromStops.hash ^ kZobrist.z[i][was] ^ kZobrist.z[i][now];
            if (&fromStops != &self) {
                d = decoded_[parent & mask];
                for (int w = 0; w < W; ++w) self.up[w] = fromStops.up[w], self.down[w] = fromStops.down[w];
            }
            d.xorWith(s_.coverOf(i, was));
            d.xorWith(s_.coverOf(i, now));
            std::uint64_t which[W];
            crossedBy(m, which);
            stopsOf(self, d, node.key, which);
        } else {
            hash = decode(node.key, d);
            std::uint64_t all[W];
            for (int w = 0; w < W; ++w) all[w] = ~std::uint64_t{0};
            stopsOf(self, d, node.key, all);
        }
        self.node = idx;
        self.hash = hash;
        return {d, self};
    }

    // Greedy peel on the packed state: does "every vehicle that can leave, leaves" empty it?
    // Leaving only frees lanes, so the vehicles are visited round and round and the peel fails
    // once every one left has been found blocked since the last one left. The first round is read
    // off the decoded stops, a stop off the board being a free lane, so a state where nothing can
    // leave is settled without looking at a lane.
    bool peelClears(const Key<W>& key, DecodedRef d) const {
        Grid grid = d.grid;
        std::array<unsigned, kMaxVehicles> pos;
        std::uint64_t present = 0;
        int left = 0;
        bool freed = false;
        for (int w = 0; w < W; ++w) {
            const std::uint64_t kw = key.w[w];
            for (std::uint64_t rest = key.present(w, s_.vehicles); rest != 0; rest &= rest - 1) {
                const auto bit = static_cast<unsigned>(std::countr_zero(rest));
                const unsigned i = static_cast<unsigned>(w * 16) + bit / 4, p = static_cast<unsigned>(kw >> bit) & 15u;
                if (((d.stops.up[w] >> bit) & 15u) == kGone || ((d.stops.down[w] >> bit) & 15u) == kGone) {
                    grid.xorWith(s_.coverOf(static_cast<int>(i), p));
                    freed = true;
                    continue;
                }
                pos[i] = p;
                present |= std::uint64_t{1} << i;
                ++left;
            }
        }
        if (left == 0) return true;
        if (!freed) return false;
        int blocked = 0;
        while (present != 0) {
            for (std::uint64_t rest = present; rest != 0; rest &= rest - 1) {
                const int i = std::countr_zero(rest);
                const unsigned p = pos[static_cast<std::size_t>(i)];
                const Lane& l = s_.lanes[static_cast<std::size_t>(i)];
                // The vehicle's own cells lie between the two ends looked at.
                const unsigned m = l.bits(grid);
                if ((m >> (p + l.len)) != 0 && (m & ((1u << p) - 1u)) != 0) {
                    if (++blocked == left) return false;
                    continue;
                }
                grid.xorWith(s_.coverOf(i, p));
                present &= ~(std::uint64_t{1} << i);
                --left;
                blocked = 0;
            }
        }
        return true;
    }

    template <bool AllOut>
    std::uint32_t expand(std::uint32_t idx, const Node<W>& node, std::size_t f) {
        std::uint64_t hash;
        const DecodedRef d = stateOf(idx, node, hash);
        const Grid& grid = d.grid;
        const auto g = static_cast<std::uint16_t>(node.g + 1);
        // Lane counts of this state, so a child's car-out bound changes by one vehicle only.
        LaneState ls;
        if constexpr (!AllOut) {
            const Lane& tl = s_.lanes[static_cast<std::size_t>(s_.target)];
            ls.pt = node.key.get(s_.target);
            ls.occ = tl.bits(grid) & ~tl.bits(s_.statics) & ~(unsigned{tl.span} << ls.pt);
            laneCounts(node.key, ls.occ, ls.pt, ls.up, ls.down);
        }
        // The vehicle that just moved is passed over: its lane is as it was, so sliding it on is
        // blocked, and sliding it back stops where the same slide from the parent stops, a state
        // the parent's expansion already stored at no more swipes than this one.
        const int justMoved = node.parent == UINT32_MAX ? -1 : (node.move & 0x7f) >> 1;
        const std::uint64_t skip = justMoved >= 0 ? std::uint64_t{3} << ((justMoved & 15) * 4) : 0;
        const int skipWord = justMoved >> 4;
        // Commuting slides, the higher vehicle's first. Here vehicle a has just slid, from the
        // parent P; a slide of a higher vehicle b that commutes with it is passed over, as its
        // state is also P's child by b followed by a's slide, in as many swipes. Why that child
        // is made: P was expanded, and made it unless b was passed over there too, because P was
        // reached by a commuting slide of a vehicle c below b; then P's parent made the child by
        // b, or the same holds one step further back, which ends at the start. And where the
        // child by b was reached by some other slide c at the same count and passes a over, c is
        // below a and commutes with it, and the same argument runs one vehicle lower, which ends
        // as well. b's slide commutes with a's when b's stops are P's (b is not among the
        // vehicles a's move crosses) and a's stops are untouched by b's move (a is not among the
        // vehicles b's move crosses). Higher first, as the open list takes the last child made,
        // the highest vehicle's: the order it dives in is then one the search keeps.
        std::uint64_t passed[W] = {}, mayPass[W] = {};  // vehicle sets laid out like the key
        unsigned lastWord = 0, lastBit = 0;
        if (justMoved >= 0) {
            std::uint64_t crossed[W];
            crossedBy(lastSlide(node), crossed);
            lastWord = static_cast<unsigned>(justMoved >> 4);
            lastBit = static_cast<unsigned>(justMoved & 15) * 4;
            const bool horizontal = s_.lanes[static_cast<std::size_t>(justMoved)].horizontal;
            for (int w = 0; w < W; ++w) {
                std::uint64_t higher = 0;
                if (w > static_cast<int>(lastWord)) higher = kNibbleLow;
                if (w == static_cast<int>(lastWord)) higher = kNibbleLow & ~((std::uint64_t{2} << lastBit) - 1);
                const auto k = static_cast<std::size_t>(w);
                const std::uint64_t candidates = higher & ~crossed[w];
                // A parallel vehicle in another lane never crosses a's lane, whatever it does; a
                // crossing one is looked at slide by slide.
                const std::uint64_t parallel = horizontal ? s_.horizontal[k] : ~s_.horizontal[k];
                passed[w] = candidates & parallel;
                mayPass[w] = candidates & ~parallel;
            }
        }
        // A child's bound as packed: all-out, one less when the move takes a vehicle off; car-out,
        // 0 marks the goal and the bound itself is worked out for new states.
        const unsigned hStay = AllOut ? node.h : 1u;
        const int targetWord = AllOut ? -1 : s_.target >> 4;
        const unsigned targetBit = AllOut ? 0u : static_cast<unsigned>(s_.target & 15) * 4;
        const Slot<W>* table = table_.data();
        int shift = shift_;
        // Two passes over the children: each written out from the decoded stops, its table slot
        // prefetched; then the probes.
        std::array<Child, 2 * kMaxVehicles> children;
        int count = 0;
        // One key word at a time, the word's index known to the compiler: the child's key is
        // the parent's with that word changed, the other words copied from registers.
        const auto emitWord = [&]<int K>(std::integral_constant<int, K>) {
            const std::uint64_t kw = node.key.w[K], upTo = d.stops.up[K], downTo = d.stops.down[K];
            // One bit per child: bit 4j for vehicle j's slide up, the next for its slide down.
            std::uint64_t moves = anyInNibble(upTo ^ kw) | anyInNibble(downTo ^ kw) << 1;
            moves &= ~(skipWord == K ? skip : 0);
            moves &= ~(passed[K] * 3);  // both slides
            // The slides that take a vehicle off: all of them count for all-out, only the car-out
            // vehicle's for car-out.
            std::uint64_t leaves = allInNibble(upTo) | allInNibble(downTo) << 1;
            if constexpr (!AllOut) leaves &= targetWord == K ? std::uint64_t{3} << targetBit : 0;
            const std::uint64_t* z = &kZobrist.z[K * 16][0];
            for (; moves != 0; moves &= moves - 1) {
                const auto at = static_cast<unsigned>(std::countr_zero(moves));
                const unsigned bit = at & ~3u;
                // A mask rather than a choice: which way a slide goes is a coin toss to a branch.
                const std::uint64_t stopWord = upTo ^ ((upTo ^ downTo) & (std::uint64_t{0} - (at & 1u)));
                const std::size_t p = (kw >> bit) & 15u, to = (stopWord >> bit) & 15u;
                if ((mayPass[K] >> bit) & 1u) {
                    const auto i = static_cast<int>(K * 16 + bit / 4);
                    const std::array<std::uint64_t, 3>&from = s_.crossersOf(i, static_cast<unsigned>(p)),
                                                   &onto = s_.crossersOf(i, static_cast<unsigned>(to));
                    if ((((from[lastWord] | onto[lastWord]) >> lastBit) & 1u) == 0) continue;
                }
                Child& c = children[static_cast<std::size_t>(count++)];
                const std::uint64_t changed = kw ^ ((kw ^ stopWord) & (std::uint64_t{15} << bit));
                for (int k = 0; k < W; ++k) c.key.w[k] = k == K ? changed : node.key.w[k];
                const std::uint64_t* zv = z + std::size_t{bit} * 4;
                c.hash = hash ^ zv[p] ^ zv[to];
                // Off the board: one less for all-out, the goal when it is the car-out vehicle.
                const unsigned bound = hStay - (static_cast<unsigned>(leaves >> at) & 1u);
                c.info = at | K << 8 | bound << 16;
                __builtin_prefetch(&table[static_cast<std::size_t>(c.hash >> shift)]);
            }
        };
        [&]<int... K>(std::integer_sequence<int, K...>) {
            (emitWord(std::integral_constant<int, K>{}), ...);
        }(std::make_integer_sequence<int, W>{});
        std::size_t mask = (std::size_t{1} << (64 - shift)) - 1;
        for (int k = 0; k < count; ++k) {
            const Child& c = children[static_cast<std::size_t>(k)];
            // A duplicate reached no cheaper, most children, is settled here without a call.
            std::size_t at = static_cast<std::size_t>(c.hash >> shift);
            while (table[at].node != 0 && !(table[at].key == c.key)) at = (at + 1) & mask;
            const unsigned bound = c.info >> 16;
            std::uint32_t ci;
            if (table[at].node == 0) {
                const Slide mv = slideOf(node.key, c);
                const std::uint8_t h =
                    AllOut ? static_cast<std::uint8_t>(bound) : carOutChild(node.key, mv.vehicle, mv.from, mv.to, ls);
                ci = insert(at, c.key, c.hash, idx, g, h, mv.code);
                // The table may have grown.
                table = table_.data();
                shift = shift_;
                mask = (std::size_t{1} << (64 - shift)) - 1;
            } else {
                ci = table[at].node - 1;
                if (g < table[at].g) improve(table_[at], ci, idx, g, slideOf(node.key, c).code);
            }
            // Nothing left in the open list is cheaper than f, so a goal reached at f is optimal.
            if (bound == 0 && std::size_t{g} == f) return ci;
        }
        return UINT32_MAX;
    }

    // The slide that makes child c of the state with this key: read back only for the children
    // that prove new or cheaper.
    Slide slideOf(const Key<W>& key, const Child& c) const {
        const unsigned at = c.info & 63u, word = (c.info >> 8) & 3u, bit = at & ~3u;
        const unsigned i = word * 16 + bit / 4;
        const unsigned forward = static_cast<unsigned>(s_.forwardUp[word] >> bit) & 1u;
        return {static_cast<int>(i), static_cast<unsigned>(key.w[word] >> bit) & 15u,
                static_cast<unsigned>(c.key.w[word] >> bit) & 15u,
                static_cast<std::uint8_t>((i * 2 + forward) ^ (at & 1u))};
    }
};

}  // namespace

PeelResult greedyPeel(const Board& board) {
    PeelResult res;
    Board b = board;
    // Cell owners kept by hand: the board's own lookup scans every vehicle per cell.
    std::vector<int> owner(static_cast<std::size_t>(b.cols * b.rows), -1);
    auto mark = [&](const BoardVehicle& v, int who) {
        for (int k = 0; k < v.cells; ++k) {
            const int c = v.horizontal() ? v.col + k : v.col;
            const int r = v.horizontal() ? v.row : v.row + k;
            owner[static_cast<std::size_t>(r * b.cols + c)] = who;
        }
    };
    for (std::size_t i = 0; i < b.vehicles.size(); ++i)
        if (b.vehicles[i].onBoard) mark(b.vehicles[i], static_cast<int>(i));
    auto laneFree = [&](const BoardVehicle& v, int dir) {
        const int dc = v.horizontal() ? dir : 0, dr = v.horizontal() ? 0 : dir;
        int c = dir > 0 ? (v.horizontal() ? v.col + v.cells : v.col) : (v.horizontal() ? v.col - 1 : v.col);
        int r = dir > 0 ? (v.horizontal() ? v.row : v.row + v.cells) : (v.horizontal() ? v.row : v.row - 1);
        for (; b.inside(c, r); c += dc, r += dr)
            if (b.cell(c, r) != Cell::Free || owner[static_cast<std::size_t>(r * b.cols + c)] >= 0) return false;
        return true;
    };
    for (;;) {
        std::vector<Move> round;
        for (std::size_t i = 0; i < b.vehicles.size(); ++i) {
            const BoardVehicle& v = b.vehicles[i];
            if (!v.onBoard) continue;
            const int sign = forwardSign(v.facing);
            if (laneFree(v, sign))
                round.push_back(Move{static_cast<int>(i), true});
            else if (laneFree(v, -sign))
                round.push_back(Move{static_cast<int>(i), false});
        }
        if (round.empty()) break;
        if (res.rounds == 0) res.freeAtStart = static_cast<int>(round.size());
        ++res.rounds;
        for (const Move& m : round) {
            BoardVehicle& v = b.vehicles[static_cast<std::size_t>(m.vehicle)];
            mark(v, -1);
            v.onBoard = false;
            res.order.push_back(m);
        }
    }
    res.cleared = b.vehiclesLeft() == 0;
    return res;
}

void releaseSearchBuffers() {
    workspace<1>() = {};
    workspace<2>() = {};
    workspace<3>() = {};
}

SolveResult solve(const Board& board, Goal goal, const SolveOptions& options) {
    SolveResult res;
    if (goal == Goal::CarOut && (board.carOutVehicle < 0 || !board.vehicles[static_cast<std::size_t>(board.carOutVehicle)].onBoard)) {
        res.solved = board.carOutVehicle >= 0;
        res.moves = res.solved ? 0 : -1;
        return res;
    }
    const int n = static_cast<int>(board.vehicles.size());
    if (n > kMaxVehicles || board.cols > kMaxCells - 1 || board.rows > kMaxCells - 1) {
        res.limitReached = true;  // outside what the packed state can hold
        return res;
    }
    if (goal == Goal::AllOut) {
        PeelResult peel = greedyPeel(board);
        if (peel.cleared) {
            res.solved = true;
            res.moves = static_cast<int>(peel.order.size());
            res.plan = std::move(peel.order);
            res.stored = 1;
            return res;
        }
    }
    Setup s;
    s.vehicles = n;
    std::array<std::uint16_t, 16> waterRow{}, waterCol{};
    for (int r = 0; r < board.rows; ++r)
        for (int c = 0; c < board.cols; ++c) {
            const Cell cell = board.cell(c, r);
            if (cell == Cell::Hurdle) {
                s.statics.setRow(static_cast<unsigned>(r), static_cast<unsigned>(c));
                s.statics.setCol(static_cast<unsigned>(c), static_cast<unsigned>(r));
            } else if (cell == Cell::Water) {
                s.statics.setRow(static_cast<unsigned>(r), static_cast<unsigned>(c));
                s.statics.setCol(static_cast<unsigned>(c), static_cast<unsigned>(r));
                waterRow[static_cast<std::size_t>(r)] |= static_cast<std::uint16_t>(1u << c);
                waterCol[static_cast<std::size_t>(c)] |= static_cast<std::uint16_t>(1u << r);
            }
        }
    s.cover.assign(static_cast<std::size_t>(n) * 16, Grid{});
    Key<3> start3{};
    for (int i = 0; i < n; ++i) {
        const BoardVehicle& v = board.vehicles[static_cast<std::size_t>(i)];
        Lane& l = s.lanes[static_cast<std::size_t>(i)];
        l.horizontal = v.horizontal();
        l.line = static_cast<std::uint8_t>(v.horizontal() ? v.row : v.col);
        l.len = static_cast<std::uint8_t>(v.cells);
        l.forwardUp = forwardSign(v.facing) > 0;
        l.lane = static_cast<std::uint8_t>((l.horizontal ? 0 : 16) + l.line);
        l.water = l.horizontal ? waterRow[l.line] : waterCol[l.line];
        const unsigned track = !l.horizontal && board.trackRow >= 0 ? 1u << board.trackRow : 0u;
        l.span = static_cast<std::uint16_t>((1u << l.len) - 1u);
        const int along = v.horizontal() ? board.cols : board.rows;
        for (int q = 0; q + v.cells <= along; ++q) {
            if ((spanBits(l.len, static_cast<unsigned>(q)) & track) != 0) l.noStop |= static_cast<std::uint16_t>(1u << q);
            Grid& g = s.cover[static_cast<std::size_t>(i) * 16 + static_cast<std::size_t>(q)];
            for (int k = 0; k < v.cells; ++k) {
                const auto at = static_cast<unsigned>(q + k);
                if (l.horizontal) {
                    g.setRow(l.line, at);
                    g.setCol(at, l.line);
                } else {
                    g.setCol(l.line, at);
                    g.setRow(at, l.line);
                }
            }
        }
        const int p = v.horizontal() ? v.col : v.row;
        start3.set(i, v.onBoard ? static_cast<unsigned>(p) : kGone);
        if (!v.onBoard) continue;
        // Hurdles and water never move, so a vehicle walled in on both sides can never leave.
        const unsigned statics = l.bits(s.statics) | l.water;
        const bool up = (statics >> (p + v.cells)) == 0;
        const bool down = (statics & ((1u << p) - 1u)) == 0;
        if (i == board.carOutVehicle) {
            s.target = i;
            s.targetUp = up;
            s.targetDown = down;
        }
        const bool mustLeave = goal == Goal::AllOut || i == board.carOutVehicle;
        if (mustLeave && !up && !down) return res;  // proven unsolvable
    }
    // Vehicle i as a bit of a key-shaped set.
    auto member = [](int i) { return std::pair{static_cast<std::size_t>(i >> 4), std::uint64_t{1} << ((i & 15) * 4)}; };
    std::array<std::array<std::uint64_t, 3>, 32> inLane{};
    for (int i = 0; i < n; ++i) {
        const Lane& l = s.lanes[static_cast<std::size_t>(i)];
        const auto [w, bit] = member(i);
        inLane[l.lane][w] |= bit;
        if (l.forwardUp) s.forwardUp[w] |= bit;
        if (l.horizontal) s.horizontal[w] |= bit;
    }
    s.crossers.assign(static_cast<std::size_t>(n) * 16, {});
    for (int i = 0; i < n; ++i) {
        const Lane& l = s.lanes[static_cast<std::size_t>(i)];
        for (unsigned q = 0; q < 16; ++q) {
            std::array<std::uint64_t, 3>& c = s.crossers[static_cast<std::size_t>(i) * 16 + q];
            c = inLane[l.lane];
            if (q == kGone) continue;
            for (unsigned k = q; k < q + l.len && k < 16; ++k)
                for (std::size_t w = 0; w < 3; ++w) c[w] |= inLane[(l.horizontal ? 16 : 0) + k][w];
        }
    }
    if (s.target >= 0) {
        const Lane& tl = s.lanes[static_cast<std::size_t>(s.target)];
        for (int j = 0; j < n; ++j) {
            const Lane& l = s.lanes[static_cast<std::size_t>(j)];
            if (j != s.target && l.horizontal == tl.horizontal && l.line == tl.line) s.sameLine.push_back(j);
        }
        // Where each other vehicle takes a cell of the car-out vehicle's lane, for the bound's
        // per-move update; positions only up to 13, so kGone is never in the lane.
        for (int j = 0; j < n; ++j) {
            Lane& l = s.lanes[static_cast<std::size_t>(j)];
            if (j == s.target) continue;
            if (l.horizontal == tl.horizontal) {
                if (l.line != tl.line) continue;
                l.alongTargetLane = true;
                l.inTargetLane = static_cast<std::uint16_t>((1u << (kMaxCells - 1)) - 1u);
            } else {
                for (unsigned q = 0; q < kMaxCells - 1; ++q)
                    if (q <= tl.line && tl.line < q + l.len) l.inTargetLane |= static_cast<std::uint16_t>(1u << q);
                l.crossAt = l.line;
            }
        }
    }
    if (n <= 16) {
        Key<1> k{{start3.w[0]}};
        res = Search<1>(s, goal, options).run(k);
    } else if (n <= 32) {
        Key<2> k{{start3.w[0], start3.w[1]}};
        res = Search<2>(s, goal, options).run(k);
    } else {
        res = Search<3>(s, goal, options).run(start3);
    }
    if (res.solved && goal == Goal::AllOut) {
        // The search stops at the first state that peels to empty; the peel is the rest of the plan.
        Board b = board;
        for (const Move& m : res.plan) applyMove(b, m);
        const PeelResult tail = greedyPeel(b);
        res.plan.insert(res.plan.end(), tail.order.begin(), tail.order.end());
        res.moves = static_cast<int>(res.plan.size());
    }
    return res;
}

}  // namespace cs::pj
