/*
 * Turns a level record into a flat picture made of UI images. drawBoardPicture first has the
 * record converted to a pj::Board, then lays down a tile for each cell, a second tile on cells
 * that are not free, and the vehicles last. Positions are anchor fractions of the parent, so the
 * picture stretches with it, while the cell size passed in only sets insets and corner radii.
 */
#include "frontend/BoardPicture.h"

#include <cmath>
#include <iterator>

#include "engine/Widgets.h"

namespace cs::ui {

Color vehicleBodyColour(int t) {
    static const Color kColors[] = {Color::rgb255(235, 72, 72),   Color::rgb255(56, 132, 240),
                                    Color::rgb255(255, 200, 40),  Color::rgb255(60, 60, 72),
                                    Color::rgb255(72, 190, 110),  Color::rgb255(255, 140, 40),
                                    Color::rgb255(250, 180, 20),  Color::rgb255(0, 170, 170),
                                    Color::rgb255(245, 245, 245), Color::rgb255(40, 90, 220),
                                    Color::rgb255(30, 40, 70)};
    // A negative index takes the first colour and a large one wraps round: with eleven entries, 11
    // gives the first again and 13 the third.
    return kColors[static_cast<std::size_t>(t < 0 ? 0 : t) % std::size(kColors)];
}

Color hurdleTileColour(const HurdleTemplate& h) {
    if (h.tag == "stream") return h.index % 2 ? Color::rgb255(60, 170, 230) : Color::rgb255(70, 140, 235);
    static const Color kColors[] = {Color::rgb255(255, 130, 30), Color::rgb255(230, 60, 60),
                                    Color::rgb255(90, 170, 80), Color::rgb255(150, 155, 165)};
    return kColors[static_cast<std::size_t>(h.index < 0 ? 0 : h.index) % std::size(kColors)];
}

void spanCells(RectTransform* rt, int cols, int rows, int c0, int r0, int c1, int r1, float inset) {
    const float fc = static_cast<float>(cols), fr = static_cast<float>(rows);
    // Anchors are fractions of the parent: on a grid of 6 columns, c0 = 2 and c1 = 4 run from
    // 0.333 to 0.667. The grid needs at least one column and one row, since both are divisors.
    rt->anchorMin = {static_cast<float>(c0) / fc, static_cast<float>(r0) / fr};
    rt->anchorMax = {static_cast<float>(c1) / fc, static_cast<float>(r1) / fr};
    rt->offsetMin = {inset, inset};
    rt->offsetMax = {-inset, -inset};
}

Image* addWindscreen(Transform* body, int cells, pj::Facing f, float radius) {
    Image* glass = fill(body, "Nose", {0, 0}, {1, 1}, Color(0.85f, 0.93f, 1.0f, 0.95f), radius);
    glass->raycastTarget = false;
    RectTransform* g = glass->GetComponent<RectTransform>();
    const float n = static_cast<float>(cells);
    // For two cells a is 0.31 and z is 0.43, so a PosZ body has its glass from 0.57 to 0.74 along
    // its length. Dividing by the length keeps the glass close to the nose on longer bodies.
    const float a = 0.62f / n, z = 0.86f / n;  // from the nose, in body lengths
    switch (f) {
        case pj::Facing::PosZ: g->anchorMin = {0.18f, 1 - z}; g->anchorMax = {0.82f, 1 - a + 0.05f}; break;
        case pj::Facing::NegZ: g->anchorMin = {0.18f, a - 0.05f}; g->anchorMax = {0.82f, z}; break;
        case pj::Facing::PosX: g->anchorMin = {1 - z, 0.18f}; g->anchorMax = {1 - a + 0.05f, 0.82f}; break;
        case pj::Facing::NegX: g->anchorMin = {a - 0.05f, 0.18f}; g->anchorMax = {z, 0.82f}; break;
    }
    g->offsetMin = g->offsetMax = {0, 0};
    return glass;
}

bool drawBoardPicture(Transform* parent, const LevelData& level, const Templates& t, float cell) {
    pj::Board b;
    try {
        // The conversion comes before the first image is made, so a record that throws leaves the
        // parent untouched.
        b = pj::boardFromLevel(level, t);
    } catch (const pj::BoardError&) {
        return false;
    }
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < b.cols; ++c) {
            Image* img = fill(parent, "Cell", {0, 0}, {1, 1}, (c + r) % 2 ? palette::asphalt : palette::asphaltLight, cell * 0.12f);
            img->raycastTarget = false;
            // The gap is 3% of the cell but at least 1, which takes over for cells smaller than
            // about 33.
            spanCells(img->GetComponent<RectTransform>(), b.cols, b.rows, c, r, c + 1, r + 1, std::max(1.0f, cell * 0.03f));
            const pj::Cell kind = b.cell(c, r);
            if (kind == pj::Cell::Free) continue;
            // The tile's template: the hurdle record standing on this cell.
            Color colour = kind == pj::Cell::Water ? Color::rgb255(70, 140, 235) : Color::rgb255(255, 130, 30);
            // Records are matched by position, within 0.01 on x and z, and the last match wins.
            // With no match, or a template index outside the list, the default colour above stays.
            // The index array runs parallel to the positions and must be as long.
            for (std::size_t k = 0; k < level.hurdlePOSArr.size(); ++k) {
                const glm::vec3 centre = pj::cellCentre(b.cols, b.rows, c, r);
                if (std::fabs(level.hurdlePOSArr[k].x - centre.x) < 0.01f && std::fabs(level.hurdlePOSArr[k].z - centre.z) < 0.01f) {
                    const int ti = level.hurdlePrefabIndexArr[k];
                    if (ti >= 0 && ti < static_cast<int>(t.hurdles.size())) colour = hurdleTileColour(t.hurdles[static_cast<std::size_t>(ti)]);
                }
            }
            Image* h = fill(parent, "Hurdle", {0, 0}, {1, 1}, colour, cell * 0.4f);
            h->raycastTarget = false;
            spanCells(h->GetComponent<RectTransform>(), b.cols, b.rows, c, r, c + 1, r + 1, cell * 0.18f);
        }
    for (const pj::BoardVehicle& v : b.vehicles) {
        // A vehicle extends from its own cell towards higher columns or rows: a horizontal one of
        // 3 cells at column 1 ends at 4, exclusive.
        const int c1 = v.horizontal() ? v.col + v.cells : v.col + 1;
        const int r1 = v.horizontal() ? v.row + 1 : v.row + v.cells;
        Image* body = fill(parent, "Vehicle", {0, 0}, {1, 1}, vehicleBodyColour(v.templateIndex), cell * 0.22f);
        body->raycastTarget = false;
        spanCells(body->GetComponent<RectTransform>(), b.cols, b.rows, v.col, v.row, c1, r1, cell * 0.1f);
        addWindscreen(body->transform(), v.cells, v.facing, cell * 0.08f);
    }
    return true;
}

}  // namespace cs::ui
