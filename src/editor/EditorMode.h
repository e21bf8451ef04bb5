// The board editor's entry in the mode registry: its card (with PLAY A CODE), its unlock after
// parking-jam level 10, its scene.
#pragma once
#include "core/ModeRegistry.h"

namespace cs::editor {

ModeEntry editorMode();

}  // namespace cs::editor
