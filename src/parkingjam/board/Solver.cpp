// A* over packed board states. A state is one nibble per vehicle: the lowest cell it covers along
// its own axis, or 15 once it has left. Per expansion the nibbles are unpacked into row and column
// bit masks, so finding where a slide stops is one shift and one bit scan.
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

namespace cs::pj {
namespace {

constexpr int kMaxVehicles = 48;
constexpr int kMaxCells = 15;  // positions 0..13 fit a nibble next to the "gone" marker
constexpr unsigned kGone = 15;

struct Lane {
    bool horizontal;
    std::uint8_t line;  // row of a horizontal vehicle, column of a vertical one
    std::uint8_t len;
    bool forwardUp;  // forwards runs towards higher indices
};

struct Setup {
    int vehicles = 0;
    std::array<std::uint16_t, 16> blockRow{}, blockCol{}, waterRow{}, waterCol{};
    std::array<Lane, kMaxVehicles> lanes{};
    int target = -1;
    bool targetUp = false, targetDown = false;  // exits the car-out vehicle can ever take
};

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
    std::uint64_t hash() const {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (int k = 0; k < W; ++k) {
            h ^= w[k] + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
            h *= 0xBF58476D1CE4E5B9ull;
        }
        return h ^ (h >> 31);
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

constexpr std::uint8_t kRefined = 0x80;

std::uint16_t spanBits(unsigned len, unsigned p) { return static_cast<std::uint16_t>(((1u << len) - 1u) << p); }

template <int W>
class Search {
public:
    Search(const Setup& s, Goal goal, const SolveOptions& o) : s_(s), goal_(goal), opt_(o) {}

    SolveResult run(const Key<W>& start) {
        SolveResult res;
        table_.assign(1u << 12, 0u);
        const std::uint8_t h0 = heuristic(start);
        addNode(start, UINT32_MAX, 0, h0, 0);
        pushOpen(0, h0);
        std::array<unsigned, kMaxVehicles> pos{};
        for (std::size_t f = h0; f < open_.size(); ++f) {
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
                    if (peelClears(node.key)) return finish(res, idx);
                    ++nodes_[idx].h;
                    pushOpen(idx, f + 1);
                    continue;
                }
                if (node.h == 0) return finish(res, idx);
                ++res.expanded;
                std::uint32_t goalIdx = expand(idx, node, pos, f);
                if (goalIdx != UINT32_MAX) return finish(res, goalIdx);
                if (nodes_.size() >= opt_.maxStates) {
                    res.limitReached = true;
                    res.stored = nodes_.size();
                    return res;
                }
            }
        }
        res.stored = nodes_.size();
        return res;
    }

private:
    const Setup& s_;
    Goal goal_;
    SolveOptions opt_;
    std::vector<Node<W>> nodes_;
    std::vector<std::uint32_t> table_;
    std::vector<std::vector<std::uint32_t>> open_;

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
        if (open_.size() <= f) open_.resize(f + 1);
        open_[f].push_back(idx);
    }

    void addNode(const Key<W>& k, std::uint32_t parent, std::uint16_t g, std::uint8_t h, std::uint8_t move) {
        nodes_.push_back(Node<W>{k, parent, g, h, move});
        if (nodes_.size() * 2 > table_.size()) grow();
        else insertSlot(static_cast<std::uint32_t>(nodes_.size() - 1));
    }

    void insertSlot(std::uint32_t idx) {
        const std::size_t mask = table_.size() - 1;
        std::size_t i = nodes_[idx].key.hash() & mask;
        while (table_[i] != 0) i = (i + 1) & mask;
        table_[i] = idx + 1;
    }

    void grow() {
        table_.assign(table_.size() * 2, 0u);
        for (std::uint32_t i = 0; i < nodes_.size(); ++i) insertSlot(i);
    }

    // Returns the node index or UINT32_MAX; `slot` receives the empty slot to insert at.
    std::uint32_t find(const Key<W>& k, std::size_t& slot) const {
        const std::size_t mask = table_.size() - 1;
        std::size_t i = k.hash() & mask;
        for (;;) {
            const std::uint32_t e = table_[i];
            if (e == 0) {
                slot = i;
                return UINT32_MAX;
            }
            if (nodes_[e - 1].key == k) return e - 1;
            i = (i + 1) & mask;
        }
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

    void consider(const Key<W>& child, std::uint32_t parent, std::uint16_t g, std::uint8_t h, std::uint8_t move) {
        std::size_t slot = 0;
        const std::uint32_t found = find(child, slot);
        if (found == UINT32_MAX) {
            nodes_.push_back(Node<W>{child, parent, g, h, move});
            const auto idx = static_cast<std::uint32_t>(nodes_.size() - 1);
            if (nodes_.size() * 2 > table_.size()) grow();
            else table_[slot] = idx + 1;
            pushOpen(idx, std::size_t{g} + h);
        } else if (g < nodes_[found].g) {
            Node<W>& n = nodes_[found];
            n.g = g;
            n.parent = parent;
            n.move = move;
            pushOpen(found, std::size_t{g} + n.h);
        }
    }

    using Masks = std::array<std::uint16_t, 16>;

    void decode(const Key<W>& key, std::array<unsigned, kMaxVehicles>& pos, Masks& row, Masks& col) const {
        row = s_.blockRow;
        col = s_.blockCol;
        for (int i = 0; i < s_.vehicles; ++i) {
            const unsigned p = key.get(i);
            pos[static_cast<std::size_t>(i)] = p;
            if (p != kGone) place(i, p, row, col, true);
        }
    }

    void place(int i, unsigned p, Masks& row, Masks& col, bool on) const {
        const Lane& l = s_.lanes[static_cast<std::size_t>(i)];
        const auto line = static_cast<std::uint16_t>(1u << l.line);
        const std::uint16_t span = spanBits(l.len, p);
        if (l.horizontal) {
            row[l.line] = on ? row[l.line] | span : row[l.line] & ~span;
            for (unsigned k = 0; k < l.len; ++k) col[p + k] = on ? col[p + k] | line : col[p + k] & ~line;
        } else {
            col[l.line] = on ? col[l.line] | span : col[l.line] & ~span;
            for (unsigned k = 0; k < l.len; ++k) row[p + k] = on ? row[p + k] | line : row[p + k] & ~line;
        }
    }

    // Greedy peel on the packed state: does "every vehicle that can leave, leaves" empty it?
    bool peelClears(const Key<W>& key) const {
        std::array<unsigned, kMaxVehicles> pos{};
        Masks row, col;
        decode(key, pos, row, col);
        std::uint64_t present = 0;
        for (int i = 0; i < s_.vehicles; ++i)
            if (pos[static_cast<std::size_t>(i)] != kGone) present |= std::uint64_t{1} << i;
        bool changed = true;
        while (present != 0 && changed) {
            changed = false;
            for (std::uint64_t rest = present; rest != 0; rest &= rest - 1) {
                const int i = std::countr_zero(rest);
                const unsigned p = pos[static_cast<std::size_t>(i)];
                const Lane& l = s_.lanes[static_cast<std::size_t>(i)];
                const unsigned water = l.horizontal ? s_.waterRow[l.line] : s_.waterCol[l.line];
                const unsigned m =
                    ((l.horizontal ? row[l.line] : col[l.line]) | water) & ~unsigned{spanBits(l.len, p)};
                if ((m >> (p + l.len)) != 0 && (m & ((1u << p) - 1u)) != 0) continue;
                place(i, p, row, col, false);
                present &= ~(std::uint64_t{1} << i);
                changed = true;
            }
        }
        return present == 0;
    }

    std::uint32_t expand(std::uint32_t idx, const Node<W>& node, std::array<unsigned, kMaxVehicles>& pos,
                         std::size_t f) {
        Masks row, col;
        decode(node.key, pos, row, col);
        const auto g = static_cast<std::uint16_t>(node.g + 1);
        // Lane counts of this state, so a child's car-out bound changes by one vehicle only.
        int laneUp = 0, laneDown = 0;
        const unsigned pt = goal_ == Goal::CarOut ? pos[static_cast<std::size_t>(s_.target)] : 0;
        if (goal_ == Goal::CarOut)
            for (int j = 0; j < s_.vehicles; ++j) {
                if (j == s_.target) continue;
                const int side = laneSide(j, pos[static_cast<std::size_t>(j)], pt);
                laneUp += side > 0;
                laneDown += side < 0;
            }
        for (int i = 0; i < s_.vehicles; ++i) {
            const unsigned p = pos[static_cast<std::size_t>(i)];
            if (p == kGone) continue;
            const Lane& l = s_.lanes[static_cast<std::size_t>(i)];
            const unsigned water = l.horizontal ? s_.waterRow[l.line] : s_.waterCol[l.line];
            const unsigned m = ((l.horizontal ? row[l.line] : col[l.line]) | water) & ~unsigned{spanBits(l.len, p)};
            unsigned targets[2];
            const unsigned above = m >> (p + l.len);
            if (above == 0) targets[0] = kGone;
            else {
                const unsigned b = p + l.len + static_cast<unsigned>(std::countr_zero(above));
                targets[0] = ((water >> b) & 1u) || b - l.len == p ? p : b - l.len;
            }
            const unsigned below = m & ((1u << p) - 1u);
            if (below == 0) targets[1] = kGone;
            else {
                const unsigned b = 31u - static_cast<unsigned>(std::countl_zero(below));
                targets[1] = ((water >> b) & 1u) || b + 1 == p ? p : b + 1;
            }
            for (int d = 0; d < 2; ++d) {
                const unsigned np = targets[d];
                if (np == p) continue;
                Key<W> child = node.key;
                child.set(i, np);
                std::uint8_t h;
                if (goal_ == Goal::AllOut) {
                    h = static_cast<std::uint8_t>(node.h - (np == kGone ? 1 : 0));
                } else if (i == s_.target) {
                    pos[static_cast<std::size_t>(i)] = np;
                    h = carOutHeuristic(pos);
                    pos[static_cast<std::size_t>(i)] = p;
                } else {
                    const int before = laneSide(i, p, pt), after = laneSide(i, np, pt);
                    h = fromCounts(laneUp - (before > 0) + (after > 0), laneDown - (before < 0) + (after < 0));
                }
                const bool forward = (d == 0) == l.forwardUp;
                const auto move = static_cast<std::uint8_t>(i * 2 + (forward ? 1 : 0));
                const std::size_t before = nodes_.size();
                consider(child, idx, g, h, move);
                // Nothing left in the open list is cheaper than f, so a goal reached at f is optimal.
                if (h == 0 && std::size_t{g} == f) {
                    std::size_t slot = 0;
                    const std::uint32_t gi = nodes_.size() > before ? static_cast<std::uint32_t>(before)
                                                                     : find(child, slot);
                    return gi;
                }
            }
        }
        return UINT32_MAX;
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
    for (int r = 0; r < board.rows; ++r)
        for (int c = 0; c < board.cols; ++c) {
            const Cell cell = board.cell(c, r);
            if (cell == Cell::Hurdle) {
                s.blockRow[static_cast<std::size_t>(r)] |= static_cast<std::uint16_t>(1u << c);
                s.blockCol[static_cast<std::size_t>(c)] |= static_cast<std::uint16_t>(1u << r);
            } else if (cell == Cell::Water) {
                s.waterRow[static_cast<std::size_t>(r)] |= static_cast<std::uint16_t>(1u << c);
                s.waterCol[static_cast<std::size_t>(c)] |= static_cast<std::uint16_t>(1u << r);
            }
        }
    Key<3> start3{};
    for (int i = 0; i < n; ++i) {
        const BoardVehicle& v = board.vehicles[static_cast<std::size_t>(i)];
        Lane& l = s.lanes[static_cast<std::size_t>(i)];
        l.horizontal = v.horizontal();
        l.line = static_cast<std::uint8_t>(v.horizontal() ? v.row : v.col);
        l.len = static_cast<std::uint8_t>(v.cells);
        l.forwardUp = forwardSign(v.facing) > 0;
        const int p = v.horizontal() ? v.col : v.row;
        start3.set(i, v.onBoard ? static_cast<unsigned>(p) : kGone);
        if (!v.onBoard) continue;
        // Hurdles and water never move, so a vehicle walled in on both sides can never leave.
        const unsigned statics = v.horizontal() ? (s.blockRow[l.line] | s.waterRow[l.line])
                                                : (s.blockCol[l.line] | s.waterCol[l.line]);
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
