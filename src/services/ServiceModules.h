// The publisher SDK's modules and the remote-configuration holders, placed in the first scene of
// the process. Each one moves itself to the persistent set; placing them again (the first scene
// loaded twice) leaves exactly one of each.
#pragma once

namespace cs {

void installServiceModules();

}  // namespace cs
