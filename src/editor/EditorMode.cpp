/*
 * Describes the board editor to the mode registry: its scene, its texts, a callback that draws the
 * card and a second action that opens the code panel. editorMode() only fills in and returns the
 * entry; the drawing and the panel happen when the callbacks are called.
 */
#include "editor/EditorMode.h"

#include "core/SaveData.h"
#include "editor/CodePanel.h"
#include "editor/EditorScreen.h"
#include "engine/Widgets.h"
#include "frontend/BoardPicture.h"

namespace cs::editor {
namespace {

// A little grid being filled in: two vehicles placed, a third one on its way in.
void drawEditorCard(Transform* tile) {
    RectTransform* grid = ui::node(tile, "Grid", {0.14f, 0.14f}, {0.86f, 0.86f});
    Transform* g = grid->transform();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            Image* cell = ui::fill(g, "Cell", {0, 0}, {1, 1}, Color(1, 1, 1, 0.22f), 6);
            ui::spanCells(cell->GetComponent<RectTransform>(), 4, 4, c, r, c + 1, r + 1, 3);
        }
    Image* a = ui::fill(g, "CarA", {0, 0}, {1, 1}, ui::vehicleBodyColour(0), 10);
    // Spans run from the first cell to one past the last: columns 0 to 1 and rows 1 to 3 make a
    // two-cell upright car. The length given to addWindscreen must match, here 2 and below 3.
    ui::spanCells(a->GetComponent<RectTransform>(), 4, 4, 0, 1, 1, 3, 5);
    ui::addWindscreen(a->transform(), 2, pj::Facing::PosZ, 4);
    Image* b = ui::fill(g, "CarB", {0, 0}, {1, 1}, ui::vehicleBodyColour(1), 10);
    ui::spanCells(b->GetComponent<RectTransform>(), 4, 4, 1, 3, 4, 4, 5);
    ui::addWindscreen(b->transform(), 3, pj::Facing::PosX, 4);
    ui::box(tile, "Plus", {0.78f, 0.24f}, {56, 56}, Color::white(), 28);
    ui::label(tile, "PlusSign", "+", {0.78f, 0.245f}, {56, 56}, 50, ui::palette::violet);
}

}  // namespace

ModeEntry editorMode() {
    ModeEntry e;
    e.id = "editor";
    e.scene = kEditorScene;
    e.cardName = "EditorCard";
    e.title = "BOARD EDITOR";
    e.blurb = "Build a board, share its code";
    e.colour = ui::palette::violet;
    e.drawCard = drawEditorCard;
    e.unlockAfter = 10;
    e.actionCaption = "PLAY A CODE";
    // Captures nothing, so the entry can be copied and kept freely.
    e.action = [] { openCodePanel("MainMenu"); };
    e.analyticsPrefix = "pj_board_";
    return e;
}

}  // namespace cs::editor
