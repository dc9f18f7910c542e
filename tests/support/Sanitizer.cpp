#include "tests/support/Sanitizer.h"

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STELVANE_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define STELVANE_UNDER_SANITIZER 1
#endif
#endif

#ifdef STELVANE_UNDER_SANITIZER
// The sanitizer runtime's count of what its allocator holds for the program (the compiler
// ships the runtime without its headers).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// The test support library is compiled in each tree with that tree's flags.
bool underSanitizer() {
#ifdef STELVANE_UNDER_SANITIZER
    return true;
#else
    return false;
#endif
}

std::uint64_t heapBytesInUse() {
#ifdef STELVANE_UNDER_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

std::uint64_t memoryInUse() {
    if (underSanitizer()) return heapBytesInUse();
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    std::uint64_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}
