#include "webserver/http/MemoryTrimming.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/dispatch/DispatchQueue.h"

namespace {

std::atomic<bool> trimPending{false};  // asked for from the connections' queues, cleared on a global one
std::atomic<std::uint64_t> trims{0};  // counted on a global queue, read by whoever asks

}  // namespace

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
