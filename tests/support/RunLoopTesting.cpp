#include "tests/support/RunLoopTesting.h"

#include <cstdlib>

#include "platform/dispatch/RunLoop.h"

double waitCeiling() {
    static const double ceiling = [] {
        const char* scale = std::getenv("STELVANE_TEST_TIMEOUT_SCALE");
        const double factor = scale ? std::atof(scale) : 1;
        return 120 * (factor > 0 ? factor : 1);
    }();
    return ceiling;
}

bool runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    return RunLoop::main().runUntil(condition, timeoutSeconds);
}

bool runUntilIdle(const std::function<bool()>& condition) {
    RunLoop& loop = RunLoop::main();
    return loop.runUntil([&] { return condition() && loop.isIdle(); }, waitCeiling());
}
