// The control case: a mode sees its own folder and every floor below it.
#include "core/SaveData.h"
#include "engine/Scene.h"
#include "frontend/DelayedCounter.h"
#include "hexa/Node.h"
#include "services/GSF_AdsManager.h"
int main() {}
