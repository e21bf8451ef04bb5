// Leak reports and the GL driver: the driver allocates a few hundred bytes it never frees and is
// unloaded before the leak check runs, so its frames come out as "<unknown module>" and cannot be
// told apart from ours. In sanitizer builds the driver's libraries stay loaded (pinned) once a
// context exists, so the suppressions in scripts/lsan.supp can name them. Elsewhere: nothing.
#pragma once

namespace cs {

void pinGlDriverModules();

}  // namespace cs
