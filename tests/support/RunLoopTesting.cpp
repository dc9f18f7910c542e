#include "tests/support/RunLoopTesting.h"

#include <algorithm>
#include <chrono>

#include "platform/dispatch/RunLoop.h"

bool runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        if (condition()) return true;
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // Short turns, so a condition changed by another thread without waking the loop is seen.
        RunLoop::main().runMode(NSDefaultRunLoopMode, std::min(left, 0.005));
    }
}
