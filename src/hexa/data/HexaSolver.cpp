/*
 * Finds the fewest taps that solve a level by an A* search over arrangements of vehicles on nodes.
 * makeGraph and startArrangement turn a record into a graph and a start, and solve explores from
 * there with tapTarget, which follows the rule of the board: a vehicle leaves by the first listed
 * road whose far node is empty. In an arrangement a vehicle is its index and -1 is an empty node.
 * The record must already have passed structuralProblems, because its node numbers are used here
 * as indices without a test.
 */
#include "hexa/data/HexaSolver.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

namespace cs::hexa {

namespace {

// Five bits per node: the vehicle index, or 31 for an empty node.
constexpr unsigned kEmptyCode = 31;

struct Key {
    std::uint64_t lo = 0, hi = 0;
    bool operator==(const Key&) const = default;
};

// Mixes both halves and folds high bits into low ones. Unequal keys may still collide; Key's own
// comparison decides, so a collision costs time and not correctness.
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::uint64_t h =
            k.lo * 0x9E3779B97F4A7C15ull ^ (k.hi + 0x632BE59BD9B4E019ull + (k.lo << 6) + (k.lo >> 2));
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// The old five bits are cleared before the new code goes in, because an OR alone would blend the
// two. Node 11 takes bits 55 to 59 of lo and node 12 starts at bit 0 of hi, so neither is split
// between the words.
void setCode(Key& k, int node, unsigned code) {
    const unsigned bit = static_cast<unsigned>(node) * 5;
    if (bit < 60) {
        k.lo = (k.lo & ~(31ull << bit)) | (static_cast<std::uint64_t>(code) << bit);
    } else {
        const unsigned b = bit - 60;
        k.hi = (k.hi & ~(31ull << b)) | (static_cast<std::uint64_t>(code) << b);
    }
}

unsigned getCode(const Key& k, int node) {
    const unsigned bit = static_cast<unsigned>(node) * 5;
    return bit < 60 ? static_cast<unsigned>((k.lo >> bit) & 31)
                    : static_cast<unsigned>((k.hi >> (bit - 60)) & 31);
}

// An empty node turns from -1 into 31, so vehicle indices must stay below 31.
Key encode(const Arrangement& a) {
    Key k;
    for (int i = 0; i < static_cast<int>(a.size()); ++i)
        setCode(k, i,
                a[static_cast<std::size_t>(i)] < 0 ? kEmptyCode
                                                   : static_cast<unsigned>(a[static_cast<std::size_t>(i)]));
    return k;
}

struct Entry {
    Key key;
    int parent;
    int g;
    int h;
    int tapped;
};

// The g kept here is the one at queueing time, which lets solve tell an outdated item from a
// current one.
struct Open {
    int f;
    int g;
    int index;
    // Lowest f first; among equals the deeper node, which is closer to a goal.
    bool operator<(const Open& o) const { return f != o.f ? f > o.f : g < o.g; }
};

}  // namespace

// Replaces names by indices: wantedAt leads from node to vehicle and goalOf from vehicle to node,
// with -1 where no name matches, so a node that must end up empty keeps -1.
Graph makeGraph(const LevelRecord& level) {
    Graph g;
    g.nodes = static_cast<int>(level.nodes.size());
    g.vehicles = static_cast<int>(level.vehicles.size());
    g.links.resize(static_cast<std::size_t>(g.nodes));
    g.wantedAt.assign(static_cast<std::size_t>(g.nodes), -1);
    g.goalOf.assign(static_cast<std::size_t>(g.vehicles), -1);
    for (int i = 0; i < g.nodes; ++i) {
        const NodeRecord& n = level.nodes[static_cast<std::size_t>(i)];
        for (const LinkRecord& l : n.links) g.links[static_cast<std::size_t>(i)].push_back(l.node);
        for (int v = 0; v < g.vehicles; ++v)
            if (level.vehicles[static_cast<std::size_t>(v)].vehicleID == n.nodeID) {
                g.wantedAt[static_cast<std::size_t>(i)] = v;
                g.goalOf[static_cast<std::size_t>(v)] = i;
            }
    }
    // Breadth-first from every node: vehicles drive roads in the direction they are listed.
    g.dist.assign(static_cast<std::size_t>(g.nodes),
                  std::vector<int>(static_cast<std::size_t>(g.nodes), kUnreachable));
    for (int s = 0; s < g.nodes; ++s) {
        std::vector<int>& d = g.dist[static_cast<std::size_t>(s)];
        std::vector<int> queue{s};
        d[static_cast<std::size_t>(s)] = 0;
        // The queue grows while it is read, so it is walked by index; an iterator would not
        // survive push_back. For roads 0 to 1 to 2, the distances from node 0 come out as 0, 1 and
        // 2.
        for (std::size_t q = 0; q < queue.size(); ++q)
            for (int nb : g.links[static_cast<std::size_t>(queue[q])])
                if (d[static_cast<std::size_t>(nb)] == kUnreachable) {
                    d[static_cast<std::size_t>(nb)] = d[static_cast<std::size_t>(queue[q])] + 1;
                    queue.push_back(nb);
                }
    }
    return g;
}

Arrangement startArrangement(const LevelRecord& level) {
    Arrangement a(level.nodes.size(), -1);
    for (std::size_t v = 0; v < level.vehicles.size(); ++v)
        a[static_cast<std::size_t>(level.vehicles[v].node)] = static_cast<int>(v);
    return a;
}

// Gives -1 for a bad number, an empty node or a boxed-in vehicle, so callers need one test for a
// tap that does nothing.
int tapTarget(const Graph& g, const Arrangement& a, int node) {
    if (node < 0 || node >= g.nodes || a[static_cast<std::size_t>(node)] < 0) return -1;
    for (int nb : g.links[static_cast<std::size_t>(node)])
        if (a[static_cast<std::size_t>(nb)] < 0) return nb;
    return -1;
}

bool applyTap(const Graph& g, Arrangement& a, int node) {
    const int to = tapTarget(g, a, node);
    if (to < 0) return false;
    a[static_cast<std::size_t>(to)] = a[static_cast<std::size_t>(node)];
    a[static_cast<std::size_t>(node)] = -1;
    return true;
}

// Comparing every node covers the empty ones too, since both tables mark them with -1.
bool isGoal(const Graph& g, const Arrangement& a) {
    for (int i = 0; i < g.nodes; ++i)
        if (a[static_cast<std::size_t>(i)] != g.wantedAt[static_cast<std::size_t>(i)]) return false;
    return true;
}

// A tap moves one vehicle over one road, so the sum of road distances, with other vehicles
// ignored, cannot exceed the taps still needed. Each vehicle must have a goal node, as goalOf is
// used as an index.
int heuristic(const Graph& g, const Arrangement& a) {
    int h = 0;
    for (int i = 0; i < g.nodes; ++i) {
        const int v = a[static_cast<std::size_t>(i)];
        if (v >= 0)
            h += g.dist[static_cast<std::size_t>(i)]
                       [static_cast<std::size_t>(g.goalOf[static_cast<std::size_t>(v)])];
    }
    return h;
}

// entries holds each arrangement once, index finds it by key and open orders the work. A tap
// lowers h by at most 1, so the first solved arrangement taken from the queue has the fewest taps.
SolveResult solve(const Graph& g, const Arrangement& start, std::uint64_t maxExpanded) {
    SolveResult r;
    const int h0 = heuristic(g, start);
    if (h0 >= kUnreachable) return r;  // some vehicle can never reach its node
    std::vector<Entry> entries;
    std::unordered_map<Key, int, KeyHash> index;
    std::priority_queue<Open> open;
    entries.push_back({encode(start), -1, 0, h0, -1});
    index.emplace(entries[0].key, 0);
    open.push({h0, 0, 0});
    Arrangement a(static_cast<std::size_t>(g.nodes));
    while (!open.empty()) {
        const Open top = open.top();
        open.pop();
        // Copied, because a push_back below may move the entries and leave a reference dangling.
        const Entry e = entries[static_cast<std::size_t>(top.index)];
        if (top.g != e.g) continue;  // a cheaper way here was found after this was queued
        if (e.h == 0) {
            // h is 0 only when every vehicle stands on its own node, which leaves the rest empty.
            r.solved = true;
            r.taps = e.g;
            for (int at = top.index; entries[static_cast<std::size_t>(at)].parent >= 0;
                 at = entries[static_cast<std::size_t>(at)].parent)
                r.plan.push_back(entries[static_cast<std::size_t>(at)].tapped);
            std::reverse(r.plan.begin(), r.plan.end());
            return r;
        }
        // The goal test comes first, so a limit of 0 still recognizes a start that is already
        // solved.
        if (++r.expanded > maxExpanded) {
            r.limitReached = true;
            return r;
        }
        for (int i = 0; i < g.nodes; ++i) {
            const unsigned c = getCode(e.key, i);
            a[static_cast<std::size_t>(i)] = c == kEmptyCode ? -1 : static_cast<int>(c);
        }
        for (int node = 0; node < g.nodes; ++node) {
            const int to = tapTarget(g, a, node);
            if (to < 0) continue;
            const int v = a[static_cast<std::size_t>(node)];
            const int goal = g.goalOf[static_cast<std::size_t>(v)];
            // Only the moved vehicle's share changes: if h is 7 and the vehicle goes from 3 roads
            // away to 2, the new h is 7 - 3 + 2 = 6.
            const int h = e.h - g.dist[static_cast<std::size_t>(node)][static_cast<std::size_t>(goal)] +
                          g.dist[static_cast<std::size_t>(to)][static_cast<std::size_t>(goal)];
            if (h >= kUnreachable) continue;
            Key k = e.key;
            setCode(k, to, static_cast<unsigned>(v));
            setCode(k, node, kEmptyCode);
            const int ng = e.g + 1;
            // The index offered is the slot that push_back fills below, so nothing may be added to
            // entries in between.
            auto [it, fresh] = index.try_emplace(k, static_cast<int>(entries.size()));
            if (!fresh) {
                Entry& old = entries[static_cast<std::size_t>(it->second)];
                // An equal or cheaper way is kept. Otherwise the entry gets the new parent and is
                // queued again; its h depends on the arrangement alone and stands.
                if (old.g <= ng) continue;
                old.g = ng;
                old.parent = top.index;
                old.tapped = node;
                open.push({ng + old.h, ng, it->second});
                continue;
            }
            entries.push_back({k, top.index, ng, h, node});
            open.push({ng + h, ng, it->second});
        }
    }
    return r;  // every reachable arrangement seen: the goal is not among them
}

}  // namespace cs::hexa
