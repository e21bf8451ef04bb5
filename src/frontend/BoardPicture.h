// A parking-jam board drawn flat in the UI: the grid, vehicles as rounded bodies with a windscreen
// towards the nose, hurdles and water as tiles. The colours are shared by every screen that shows
// a board this way (the board editor, the daily board's card and screen).
#pragma once
#include <string>

#include "engine/Color.h"
#include "engine/UI.h"
#include "parkingjam/board/Board.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs::ui {

Color vehicleBodyColour(int templateIndex);
Color hurdleTileColour(const HurdleTemplate& h);

// Spans `rt` over cells c0..c1 x r0..r1 (exclusive ends) of a cols x rows grid, inset by `inset`.
void spanCells(RectTransform* rt, int cols, int rows, int c0, int r0, int c1, int r1, float inset);
// The windscreen of a vehicle body of `cells` cells facing `f`.
Image* addWindscreen(Transform* body, int cells, pj::Facing f, float radius);

// Draws the board into `parent` (stretched over it); false and nothing drawn for a record that is
// not a board.
bool drawBoardPicture(Transform* parent, const LevelData& level, const Templates& templates, float cellPixels);

}  // namespace cs::ui
