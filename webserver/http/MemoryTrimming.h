#pragma once

// Gives the allocator's free memory back to the system. After a crowd of connections has come
// and gone, the allocator keeps the pages they used (spread over the arenas of the threads
// that served them), so the resident size stays at its peak although the live heap is small
// again; trimming returns those pages.

#include <cstdint>

class MemoryTrimming {
public:
    // Trims on a background queue, soon; calls made while a trim waits add nothing.
    static void trimSoon();
    // Trims now, on the calling thread.
    static void trim();
    // Trims done so far in this process.
    static std::uint64_t trimCount();
};
