// The smallest mode, the one docs/ADDING-A-MODE.md builds: one car to tap, 10 coins, home again.
// It lives in this folder alone and is listed once, in the mode table; players see it only with the
// setting "showExampleModes".
#pragma once
#include "core/ModeRegistry.h"

namespace cs {

ModeEntry tapCarMode();

}  // namespace cs
