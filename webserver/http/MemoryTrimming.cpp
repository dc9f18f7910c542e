#include "webserver/http/MemoryTrimming.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/dispatch/DispatchQueue.h"

namespace {

// Asked for by the server from its connections' queues.
std::atomic<bool> trimPending{false};
std::atomic<std::uint64_t> trims{0};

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
