// The parking-jam template lists as shipped (content/parkingjam/templates.json), read once per
// process, for the screens that show or check boards outside the parking-jam scene.
#pragma once
#include "parkingjam/data/Templates.h"

namespace cs::ui {

// Empty lists (and the reason in the log) when the file is broken.
const Templates& shippedBoardTemplates();

}  // namespace cs::ui
