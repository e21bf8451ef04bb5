// A mode must not see another mode: this include has to fail to compile.
#include "parkingjam/SwipeManager.h"
