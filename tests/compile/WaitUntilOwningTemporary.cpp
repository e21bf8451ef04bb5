// Must not compile: a lambda temporary that owns state (here a string) handed to WaitUntil inside a
// co_await, the form g++ 12 may destroy twice. The build checks the refusal message.
#include <string>

#include "engine/Sequence.h"

namespace cs {

Sequence waitsOnAnOwningTemporary() {
    std::string name = "board";
    co_await WaitUntil([name] { return name.empty(); });
}

}  // namespace cs
