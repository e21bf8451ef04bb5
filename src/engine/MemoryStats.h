// What the process holds in memory right now, for the long-session checks: resident pages as the
// kernel counts them and heap bytes in use as the allocator counts them (0 where not available).
#pragma once
#include <cstddef>

namespace cs {

struct MemoryStats {
    static std::size_t residentKb();
    static std::size_t heapInUseBytes();
    // Heap bytes the allocator holds free for reuse (0 where not available).
    static std::size_t heapFreeBytes();
    // Hands free heap pages back to the system, so resident memory follows what is in use.
    static void releaseFreeHeap();
};

}  // namespace cs
