// The one main() of every test program.

#include <chrono>
#include <csignal>

#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/dispatch/ThreadPool.h"
#include "tests/support/RunLoopTesting.h"

// What the leak checker must not count at exit, for every test program:
// - fontconfig keeps its configuration and font caches for the whole process by design;
// - OpenSSL's exit clean-up drops the key of its per-thread random state, orphaning the state
//   of pool threads still alive at exit (any thread that made a UUID or nonce);
// - FreeXL 1.0 drops, without freeing, what it read of a damaged .xls it gives up on (the
//   previewer's tests of broken files).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libcrypto.so\n"
           "leak:libfreexl.so\n";
}

// What the address checker does by default in every test program: it reads no thread-local
// storage through its hook on the C library's lookup of it. For a block of a module loaded
// after start that the C library took from the heap at 16 bytes into a page, the hook reads
// the block's bounds from the 16 bytes before it, as an older C library laid them out; here
// those are the heap's own bookkeeping, and the leak checker then reads an address near zero
// and ends the program. Those blocks are still found, through the thread's table of them.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

int main(int argc, char** argv) {
    // A peer closing a socket must surface as an error, not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    testing::InitGoogleTest(&argc, argv);
    // Settling under the test clock waits for other threads' work as long as any wait may last.
    TestClock::setWallLimit(waitCeiling());
    const int result = RUN_ALL_TESTS();
    // The leak checker holds every thread still at exit while it reads them; a pool thread
    // leaving just then can bring the checker down. Stopped, the pool's threads park for good.
    ThreadPool::shared().stop(std::chrono::steady_clock::now() + std::chrono::seconds(2));
    return result;
}
