// The second analytics service module: forwards every hub event one to one to the service, which
// needs its own object in the scene and the game's keys.
#pragma once
#include "services/LMAnalyticsAbstract.h"
#include "services/LocalAnalyticsServices.h"
