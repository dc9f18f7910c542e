#pragma once

// Gives the allocator's free memory back to the system. After a crowd of connections has come
// and gone, the allocator keeps the pages they used (spread over the arenas of the threads
// that served them), so the resident size stays at its peak although the live heap is small
// again; trimming returns those pages.

#include <cstdint>

class MemoryTrimming {
public:
    // Large blocks (1 MiB and more: request bodies collected whole, their copies) each get
    // pages of their own, returned to the system when freed. Left to itself the allocator
    // raises that bound to the largest block freed so far (up to 32 MiB), after which such
    // blocks come from the arenas of the threads that serve connections; an arena other than
    // the main one never shrinks below twice that bound, and a trim does not reach the free
    // space at its end, so one burst of 16 MiB bodies stayed resident for good. Once per
    // process; the first server to start asks for it.
    static void keepLargeBlocksApart();
    // Trims on a background queue, soon; calls made while a trim waits add nothing.
    static void trimSoon();
    // Trims now, on the calling thread.
    static void trim();
    // Trims done so far in this process.
    static std::uint64_t trimCount();
};
