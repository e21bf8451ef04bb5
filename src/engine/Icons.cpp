/*
 * Draws the icon set in code and packs it into one texture atlas. Each entry of the icon table is
 * a name and a function that, for a point in icon space, pushes layers of signed distance and
 * colour; the distances are negative inside a shape. build evaluates those functions at every
 * pixel centre, turns distances into antialiased coverage, blends the layers and records each
 * icon's texture rectangle. The public lookups for the atlas and its rectangles share a single
 * AtlasData, built on first use.
 */
#include "engine/Icons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <map>

namespace cs {
namespace {

using glm::vec2;

// Signed distances in icon space: [-1, 1] on both axes, y up.
float circle(vec2 p, vec2 c, float r) {
    return glm::length(p - c) - r;
}
// half is the outer half size, corners included: the box is shrunk by r and the distance then
// reduced by r. A half of 0.17 by 0.7 with r = 0.1 is an inner box of 0.07 by 0.6 grown by 0.1. r
// should not exceed the smaller half.
float roundBox(vec2 p, vec2 c, vec2 half, float r) {
    vec2 q = glm::abs(p - c) - half + vec2(r);
    return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// A stroke with round ends; w is half its thickness. h is the position of the nearest point along
// the line, clamped to the ends. a and b must differ, or the division is zero by zero.
float segment(vec2 p, vec2 a, vec2 b, float w) {
    vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - w;
}
// w is half the band's thickness: r = 0.38 with w = 0.1 covers radii from 0.28 to 0.48.
float ring(vec2 p, vec2 c, float r, float w) {
    return std::abs(glm::length(p - c) - r) - w;
}
// Convex polygon, counter-clockwise.
float polygon(vec2 p, const std::vector<vec2>& v) {
    // Holds the smallest squared distance to an edge; the root is taken once at the end. Reading
    // v[0] means the list must not be empty.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        vec2 e = v[j] - v[i], w = p - v[i];
        vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // The vertical test includes one end of the edge and excludes the other, so a vertex
        // shared by two edges is not counted twice. Each crossing flips the sign, and an odd
        // number of them leaves the point inside, with a negative result.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// inner is a fraction of r: with r = 0.42 and inner = 0.45 the notches lie at radius 0.189.
float star(vec2 p, vec2 c, float r, float inner) {
    std::vector<vec2> pts;
    for (int i = 0; i < 10; ++i) {
        // Starts at the top and steps 36 degrees, so even indices are tips and odd ones notches.
        float a = glm::half_pi<float>() + glm::pi<float>() * i / 5.0f;
        float rr = i % 2 == 0 ? r : r * inner;
        pts.push_back(c + vec2(std::cos(a), std::sin(a)) * rr);
    }
    // A star is not convex: union of the centre pentagon and five tip triangles.
    std::vector<vec2> pent;
    for (int i = 1; i < 10; i += 2) pent.push_back(pts[static_cast<size_t>(i)]);
    float d = polygon(p, pent);
    for (int i = 0; i < 10; i += 2) {
        // Each tip joins the notches on either side of it. Adding 9 modulo 10 steps back by one,
        // so tip 0 pairs with notches 9 and 1.
        vec2 tip = pts[static_cast<size_t>(i)], a = pts[static_cast<size_t>((i + 9) % 10)],
             b = pts[static_cast<size_t>(i + 1)];
        d = std::min(d, polygon(p, {a, b, tip}));
    }
    return d;
}
// The shape is defined at unit size, two circles over a four-cornered polygon. Multiplying by s at
// the end turns the result back into icon units, which the coverage step in build relies on.
float heart(vec2 p, vec2 c, float s) {
    vec2 q = (p - c) / s;
    float d = std::min(circle(q, {-0.5f, 0.25f}, 0.52f), circle(q, {0.5f, 0.25f}, 0.52f));
    d = std::min(d, polygon(q, {{-0.97f, 0.05f}, {0.0f, -0.95f}, {0.97f, 0.05f}, {0.0f, 0.45f}}));
    return d * s;
}
// Cuts b out of a: the result is negative only where the point is inside a and outside b.
float opSub(float a, float b) {
    return std::max(a, -b);
}

// Layers of (distance, colour), painted bottom first.
struct Layer {
    // In icon units, not pixels; build divides by the pixel size.
    float d;
    Color c;
};
using IconFn = std::function<void(vec2, std::vector<Layer>&)>;

const Color kWhite = Color::white();
const Color kInk = Color::rgb255(45, 52, 70);
const Color kGold = Color::rgb255(255, 198, 41);
const Color kGoldDark = Color::rgb255(224, 146, 10);
const Color kGoldLight = Color::rgb255(255, 230, 130);
const Color kGreen = Color::rgb255(76, 187, 96);
const Color kGreenDark = Color::rgb255(40, 130, 62);
const Color kFace = Color::rgb255(255, 205, 60);
const Color kFaceEdge = Color::rgb255(230, 150, 20);

// Pushes the two base discs, so it has to come before the features, which would otherwise be
// covered. The fill is smaller and shifted up, leaving a rim 0.05 wide at the top and 0.11 at the
// bottom.
void face(vec2 p, std::vector<Layer>& L, Color fill, Color edge) {
    L.push_back({circle(p, {0, 0}, 0.9f), edge});
    L.push_back({circle(p, {0, 0.03f}, 0.82f), fill});
}

// The position in this table decides an icon's cell in the atlas and its place in names(). Callers
// look rectangles up by name, so entries can move, but names must be unique: a repeated one would
// overwrite the earlier rectangle in build.
const std::vector<std::pair<std::string, IconFn>>& iconTable() {
    static const std::vector<std::pair<std::string, IconFn>> table = {
        {"coin", [](vec2 p, std::vector<Layer>& L) {
             // The dark disc sits lower than the gold one, which leaves a rim of 0.10 at the
             // bottom and gives the coin its thickness.
             L.push_back({circle(p, {0, -0.04f}, 0.9f), kGoldDark});
             L.push_back({circle(p, {0, 0.02f}, 0.86f), kGold});
             L.push_back({ring(p, {0, 0.02f}, 0.66f, 0.05f), kGoldDark});
             L.push_back({star(p, {0, 0.02f}, 0.42f, 0.45f), kGoldDark});
             L.push_back({star(p, {0, 0.06f}, 0.42f, 0.45f), kGoldLight});
         }},
        {"cash", [](vec2 p, std::vector<Layer>& L) {
             L.push_back({roundBox(p, {0.08f, -0.16f}, {0.82f, 0.5f}, 0.1f), kGreenDark});
             L.push_back({roundBox(p, {-0.04f, 0.06f}, {0.84f, 0.52f}, 0.1f), kGreenDark});
             // Shares its top edge at 0.58 with the dark box beneath but ends 0.08 higher at the
             // bottom, so the dark green shows there as a thick lower edge.
             L.push_back({roundBox(p, {-0.04f, 0.1f}, {0.8f, 0.48f}, 0.08f), kGreen});
             L.push_back({roundBox(p, {-0.04f, 0.1f}, {0.66f, 0.34f}, 0.06f) , Color::rgb255(120, 214, 132)});
             L.push_back({circle(p, {-0.04f, 0.1f}, 0.24f), kGreen});
             L.push_back({circle(p, {-0.04f, 0.1f}, 0.15f), Color::rgb255(200, 245, 200)});
         }},
        {"lock", [](vec2 p, std::vector<Layer>& L) {
             // The max with -(p.y - 0.1) keeps only the part of the ring above y = 0.1. The body
             // reaches up to 0.18, so the two overlap without a gap.
             float shackle = std::max(ring(p, {0, 0.22f}, 0.38f, 0.1f), -(p.y - 0.1f));
             L.push_back({shackle, kWhite});
             // The keyhole is a real hole, not a painted layer, and stays transparent because the
             // shackle beneath does not reach that far down.
             L.push_back({opSub(roundBox(p, {0, -0.32f}, {0.62f, 0.5f}, 0.14f),
                                std::min(circle(p, {0, -0.22f}, 0.13f), segment(p, {0, -0.25f}, {0, -0.55f}, 0.06f))),
                          kWhite});
         }},
        {"gear", [](vec2 p, std::vector<Layer>& L) {
             float a = std::atan2(p.y, p.x);
             // Eight teeth, one per period of the cosine. Multiplying by 3 before clamping
             // flattens tips and gaps and steepens the flanks; the result runs from 0 to 1, so the
             // radius goes from 0.66 to 0.88.
             float teeth = std::clamp(std::cos(a * 8.0f) * 3.0f, -1.0f, 1.0f) * 0.5f + 0.5f;
             float d = glm::length(p) - (0.66f + 0.22f * teeth);
             // On the flanks d is not a true distance, because the radius changes with the angle.
             // The factor 0.8 spreads the outer edge's fade over slightly more than a pixel.
             L.push_back({opSub(d * 0.8f, circle(p, {0, 0}, 0.3f)), kWhite});
         }},
        {"star", [](vec2 p, std::vector<Layer>& L) {
             L.push_back({star(p, {0, -0.06f}, 0.95f, 0.48f), kGoldDark});
             L.push_back({star(p, {0, 0.0f}, 0.92f, 0.48f), kGold});
         }},
        {"home", [](vec2 p, std::vector<Layer>& L) {
             // The base overlaps the body, whose top is at 0.12. Subtracting 0.04 below grows the
             // roof and rounds its corners.
             float roof = polygon(p, {{-0.9f, 0.05f}, {0.9f, 0.05f}, {0.0f, 0.85f}});
             float body = roundBox(p, {0, -0.38f}, {0.6f, 0.5f}, 0.06f);
             // The door spans -0.88 to -0.22 and the body also ends at -0.88, so the cut is open
             // at the bottom.
             L.push_back({opSub(std::min(roof - 0.04f, body), roundBox(p, {0, -0.55f}, {0.17f, 0.33f}, 0.06f)), kWhite});
         }},
        {"pause", [](vec2 p, std::vector<Layer>& L) {
             L.push_back({std::min(roundBox(p, {-0.32f, 0}, {0.17f, 0.7f}, 0.1f), roundBox(p, {0.32f, 0}, {0.17f, 0.7f}, 0.1f)), kWhite});
         }},
        {"play", [](vec2 p, std::vector<Layer>& L) {
             // Subtracting 0.1 grows the triangle and rounds its corners, so its tip reaches x =
             // 0.8 rather than 0.7.
             L.push_back({polygon(p, {{-0.45f, -0.65f}, {0.7f, 0.0f}, {-0.45f, 0.65f}}) - 0.1f, kWhite});
         }},
        {"close", [](vec2 p, std::vector<Layer>& L) {
             L.push_back({std::min(segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.15f), segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.15f)), kWhite});
         }},
        {"sound", [](vec2 p, std::vector<Layer>& L) {
             float spk = std::min(roundBox(p, {-0.58f, 0}, {0.18f, 0.24f}, 0.05f),
                                  polygon(p, {{-0.5f, -0.24f}, {-0.1f, -0.6f}, {-0.1f, 0.6f}, {-0.5f, 0.24f}}) - 0.02f);
             // A cone opening to the right from (-0.1, 0), the centre of both rings, and limited
             // to x above 0.02. Intersecting it with the rings leaves two arcs.
             float wedge = std::max(-(p.x - 0.02f), std::abs(p.y) - 0.9f * (p.x + 0.1f));
             float waves = std::max(std::min(ring(p, {-0.1f, 0}, 0.42f, 0.07f), ring(p, {-0.1f, 0}, 0.72f, 0.07f)), wedge);
             L.push_back({std::min(spk, waves), kWhite});
         }},
        {"sound_off", [](vec2 p, std::vector<Layer>& L) {
             float spk = std::min(roundBox(p, {-0.58f, 0}, {0.18f, 0.24f}, 0.05f),
                                  polygon(p, {{-0.5f, -0.24f}, {-0.1f, -0.6f}, {-0.1f, 0.6f}, {-0.5f, 0.24f}}) - 0.02f);
             float x = std::min(segment(p, {0.2f, -0.3f}, {0.75f, 0.3f}, 0.09f), segment(p, {0.2f, 0.3f}, {0.75f, -0.3f}, 0.09f));
             L.push_back({std::min(spk, x), kWhite});
         }},
        {"vibration", [](vec2 p, std::vector<Layer>& L) {
             float phone = opSub(roundBox(p, {0, 0}, {0.32f, 0.62f}, 0.1f), roundBox(p, {0, 0.02f}, {0.2f, 0.46f}, 0.04f));
             // Starts far outside everything, so the first min replaces it.
             float zig = 1e9f;
             for (float side : {-1.0f, 1.0f}) {
                 // The points describe the right-hand zigzag; multiplying x by side mirrors it to
                 // the left.
                 vec2 pts[4] = {{0.5f, 0.42f}, {0.66f, 0.14f}, {0.5f, -0.14f}, {0.66f, -0.42f}};
                 for (int i = 0; i < 3; ++i)
                     zig = std::min(zig, segment(p, pts[i] * vec2(side, 1), pts[i + 1] * vec2(side, 1), 0.055f));
             }
             L.push_back({std::min(phone, zig), kWhite});
         }},
        {"hand", [](vec2 p, std::vector<Layer>& L) {
             float palm = roundBox(p, {0.05f, -0.35f}, {0.36f, 0.32f}, 0.16f);
             float index = segment(p, {-0.14f, -0.1f}, {-0.14f, 0.72f}, 0.13f);
             float thumb = segment(p, {-0.34f, -0.38f}, {-0.62f, -0.05f}, 0.12f);
             float knuckles = std::min({segment(p, {0.08f, -0.1f}, {0.08f, 0.12f}, 0.12f),
                                        segment(p, {0.3f, -0.12f}, {0.3f, 0.06f}, 0.11f)});
             float hand = std::min({palm, index, thumb, knuckles});
             // The same distance grown by 0.07 and painted first gives an even ink outline around
             // the whole hand.
             L.push_back({hand - 0.07f, kInk});
             L.push_back({hand, kWhite});
         }},
        {"heart", [](vec2 p, std::vector<Layer>& L) {
             L.push_back({heart(p, {0, -0.05f}, 0.9f), Color::rgb255(200, 30, 60)});
             L.push_back({heart(p, {0, 0.0f}, 0.86f), Color::rgb255(255, 72, 102)});
             // Partly transparent, so the red below shows through the highlight.
             L.push_back({circle(p, {-0.42f, 0.36f}, 0.14f), Color(1, 1, 1, 0.55f)});
         }},
        {"angry", [](vec2 p, std::vector<Layer>& L) {
             face(p, L, Color::rgb255(255, 110, 60), Color::rgb255(215, 60, 30));
             L.push_back({std::min(segment(p, {-0.55f, 0.42f}, {-0.12f, 0.22f}, 0.07f), segment(p, {0.55f, 0.42f}, {0.12f, 0.22f}, 0.07f)), kInk});
             L.push_back({std::min(circle(p, {-0.3f, 0.06f}, 0.1f), circle(p, {0.3f, 0.06f}, 0.1f)), kInk});
             // Keeps the part of the ring above y = -0.42, an arch that reads as a frown. "happy"
             // does the reverse and keeps the part below -0.15.
             L.push_back({std::max(ring(p, {0, -0.62f}, 0.32f, 0.06f), -(p.y + 0.42f)), kInk});
         }},
        {"sweat", [](vec2 p, std::vector<Layer>& L) {
             float drop = std::min(circle(p, {0, -0.28f}, 0.55f), polygon(p, {{-0.48f, -0.02f}, {0.48f, -0.02f}, {0.0f, 0.9f}}));
             L.push_back({drop, Color::rgb255(40, 140, 230)});
             // Adding to the distance shrinks the shape, so the darker blue stays visible as a
             // rim.
             L.push_back({drop + 0.06f, Color::rgb255(90, 185, 255)});
             L.push_back({circle(p, {-0.2f, -0.32f}, 0.12f), Color(1, 1, 1, 0.7f)});
         }},
        {"happy", [](vec2 p, std::vector<Layer>& L) {
             face(p, L, kFace, kFaceEdge);
             L.push_back({std::min(circle(p, {-0.3f, 0.22f}, 0.11f), circle(p, {0.3f, 0.22f}, 0.11f)), kInk});
             L.push_back({std::max(ring(p, {0, 0.0f}, 0.5f, 0.07f), p.y + 0.15f), kInk});
         }},
        {"shock", [](vec2 p, std::vector<Layer>& L) {
             face(p, L, kFace, kFaceEdge);
             L.push_back({std::min(circle(p, {-0.3f, 0.2f}, 0.15f), circle(p, {0.3f, 0.2f}, 0.15f)), kWhite});
             L.push_back({std::min(circle(p, {-0.3f, 0.2f}, 0.08f), circle(p, {0.3f, 0.2f}, 0.08f)), kInk});
             // The corner radius equals the half width, which turns the box into an upright
             // capsule.
             L.push_back({roundBox(p, {0, -0.38f}, {0.16f, 0.22f}, 0.16f), kInk});
         }},
        {"check", [](vec2 p, std::vector<Layer>& L) {
             // Both strokes share the point (-0.18, -0.45), so their round ends form a closed
             // joint.
             L.push_back({std::min(segment(p, {-0.6f, 0.02f}, {-0.18f, -0.45f}, 0.14f), segment(p, {-0.18f, -0.45f}, {0.65f, 0.5f}, 0.14f)), kWhite});
         }},
        {"arrow", [](vec2 p, std::vector<Layer>& L) {
             L.push_back({std::min(segment(p, {-0.65f, 0}, {0.4f, 0}, 0.13f),
                                   std::min(segment(p, {0.62f, 0}, {0.15f, 0.47f}, 0.13f), segment(p, {0.62f, 0}, {0.15f, -0.47f}, 0.13f))),
                          kWhite});
         }},
        {"plus", [](vec2 p, std::vector<Layer>& L) {
             L.push_back({std::min(segment(p, {-0.6f, 0}, {0.6f, 0}, 0.16f), segment(p, {0, -0.6f}, {0, 0.6f}, 0.16f)), kWhite});
         }},
        {"trophy", [](vec2 p, std::vector<Layer>& L) {
             float cup = std::min(polygon(p, {{-0.5f, 0.75f}, {-0.5f, 0.2f}, {0.0f, -0.25f}, {0.5f, 0.2f}, {0.5f, 0.75f}}),
                                  circle(p, {0, 0.22f}, 0.5f));
             cup = std::max(cup, p.y - 0.75f);
             float handles = std::min(ring(p, {-0.52f, 0.42f}, 0.22f, 0.07f), ring(p, {0.52f, 0.42f}, 0.22f, 0.07f));
             float stem = std::min(roundBox(p, {0, -0.42f}, {0.1f, 0.2f}, 0.03f), roundBox(p, {0, -0.72f}, {0.38f, 0.12f}, 0.06f));
             L.push_back({std::min({cup, handles, stem}), kGoldDark});
             // Leaves the handles out, so they stay dark gold, and shrinks the cup and stem by
             // 0.05 to show a dark rim.
             L.push_back({std::min(cup, stem) + 0.05f, kGold});
         }},
        {"puff", [](vec2 p, std::vector<Layer>& L) {
             // Soft edge: a wide fade instead of a crisp outline.
             float d = std::min({circle(p, {0, 0}, 0.55f), circle(p, {-0.35f, -0.15f}, 0.42f), circle(p, {0.38f, -0.1f}, 0.45f),
                                 circle(p, {0.05f, 0.38f}, 0.42f)});
             // Scaling d by 0.12 stretches the one-pixel edge to about eight pixels. The alpha
             // falls as well: 0.9 up to d = -0.4, 0.42 at d = 0 and nothing from d = 0.35
             // outwards.
             L.push_back({d * 0.12f, Color(1, 1, 1, std::clamp(0.9f - std::max(0.0f, d + 0.4f) * 1.2f, 0.0f, 0.9f))});
         }},
        {"square", [](vec2 p, std::vector<Layer>& L) { L.push_back({roundBox(p, {0, 0}, {0.8f, 0.55f}, 0.06f), kWhite}); }},
    };
    return table;
}

struct AtlasData {
    std::shared_ptr<Texture> texture;
    std::map<std::string, IconUV> uvs;
};

// Renders the table into a grid eight cells wide, filled row by row.
AtlasData build() {
    AtlasData out;
    const auto& table = iconTable();
    const int cols = 8;
    // Rounds up, so a partly filled last row still gets its space: 24 icons need 3 rows, 25 would
    // need 4.
    const int rows = static_cast<int>((table.size() + cols - 1) / cols);
    const int cell = Icons::kCell;
    out.texture = std::make_shared<Texture>(cols * cell, rows * cell);
    // The extra 1.08 makes a cell span -1.08 to 1.08, a margin of 0.08 around the icon so that its
    // edges do not touch the neighbouring cell.
    const float px = 2.0f / static_cast<float>(cell) * 1.08f;  // icon units per pixel
    std::vector<Layer> layers;
    for (size_t k = 0; k < table.size(); ++k) {
        const int cx = static_cast<int>(k) % cols, cy = static_cast<int>(k) / cols;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                // Samples at the pixel's centre. Rows count downwards while icon space has y up,
                // hence the reversed sign.
                vec2 p((x + 0.5f) * px - 1.08f, 1.08f - (y + 0.5f) * px);
                layers.clear();
                table[k].second(p, layers);
                float r = 0, g = 0, b = 0, a = 0;  // premultiplied
                for (const Layer& l : layers) {
                    // Coverage is one half on the outline and reaches 0 or 1 half a pixel to
                    // either side, which gives a one-pixel soft edge.
                    float cov = std::clamp(0.5f - l.d / px, 0.0f, 1.0f) * l.c.a;
                    r = l.c.r * cov + r * (1 - cov);
                    g = l.c.g * cov + g * (1 - cov);
                    b = l.c.b * cov + b * (1 - cov);
                    a = cov + a * (1 - cov);
                }
                // Divides the alpha back out: a white layer at half coverage accumulates 0.5 in
                // each channel and is stored as white with alpha 0.5. Empty pixels are transparent
                // white, which also avoids a division by zero.
                Color c = a > 0 ? Color(r / a, g / a, b / a, a) : Color(1, 1, 1, 0);
                out.texture->setPixel(cx * cell + x, cy * cell + y, c);
            }
        const float W = static_cast<float>(out.texture->width()),
                    H = static_cast<float>(out.texture->height());
        out.uvs[table[k].first] =
            IconUV{cx * cell / W, cy * cell / H, (cx + 1) * cell / W, (cy + 1) * cell / H, true};
    }
    // Called once, after the last pixel has been written.
    out.texture->markChanged();
    return out;
}

AtlasData& data() {
    // A function-local static is initialised once, on the first call, even with several threads.
    // That first call pays for drawing every icon.
    static AtlasData d = build();
    return d;
}

}  // namespace

std::shared_ptr<Texture> Icons::atlas() {
    return data().texture;
}

// An unknown name returns a default IconUV instead of failing; has tells the two cases apart.
IconUV Icons::uv(const std::string& name) {
    auto& uvs = data().uvs;
    auto it = uvs.find(name);
    return it == uvs.end() ? IconUV{} : it->second;
}

bool Icons::has(const std::string& name) {
    return data().uvs.count(name) > 0;
}

const std::vector<std::string>& Icons::names() {
    // Built from the table alone, so listing the names does not trigger drawing the atlas.
    static const std::vector<std::string> n = [] {
        std::vector<std::string> v;
        for (auto& [k, f] : iconTable()) v.push_back(k);
        return v;
    }();
    return n;
}

}  // namespace cs
