/*
 * Reads process memory figures from the kernel's statm file and from glibc's allocator.
 */
#include "engine/MemoryStats.h"

#include <unistd.h>

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace cs {

std::size_t MemoryStats::residentKb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    if (n != 2) return 0;
    // statm counts pages: 2560 resident pages of 4096 bytes give 10240 KB.
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) / 1024;
}

std::size_t MemoryStats::heapInUseBytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 mi = ::mallinfo2();
    // uordblks leaves out blocks the allocator mapped separately with mmap; hblkhd adds them.
    return mi.uordblks + mi.hblkhd;
#else
    return 0;
#endif
}

std::size_t MemoryStats::heapFreeBytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return ::mallinfo2().fordblks;
#else
    return 0;
#endif
}

void MemoryStats::releaseFreeHeap() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace cs
