// The engine floor must not see the floors above it: this include has to fail to compile.
#include "core/SaveData.h"
