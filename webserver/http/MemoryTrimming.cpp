#include "webserver/http/MemoryTrimming.h"

#include <atomic>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/dispatch/DispatchQueue.h"

namespace {

std::atomic<bool> trimPending{false};  // asked for from the connections' queues, cleared on a global one
std::atomic<std::uint64_t> trims{0};  // counted on a global queue, read by whoever asks

}  // namespace

void MemoryTrimming::keepLargeBlocksApart() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Fixed bounds: setting them ends the allocator's own adjusting of both.
        ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 20);
#endif
    });
}

void MemoryTrimming::trimSoon() {
    if (trimPending.exchange(true)) return;
    DispatchQueue::global(DispatchQueue::Priority::Background)->async([] {
        trimPending = false;
        trim();
    });
}

void MemoryTrimming::trim() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
    ++trims;
}

std::uint64_t MemoryTrimming::trimCount() { return trims; }
