// Scenes the front end provides: stand-ins for the mode scenes that are not built yet. Each is
// registered only while no real scene of that name exists, so a mode's own registration wins.
#pragma once

namespace cs {

void registerFrontendScenes();

}  // namespace cs
