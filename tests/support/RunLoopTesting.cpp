/*
 * Drives the main run loop on behalf of tests, with a ceiling that follows the time-out scale.
 */
#include "tests/support/RunLoopTesting.h"

#include "platform/dispatch/RunLoop.h"
#include "tests/support/TimeLimits.h"

double waitCeiling() { return scaledSeconds(120); }

bool runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    return RunLoop::main().runUntil(condition, timeoutSeconds);
}

bool runUntilIdle(const std::function<bool()>& condition) {
    RunLoop& loop = RunLoop::main();
    // Both must hold at the same check; idleness reached earlier does not count.
    return loop.runUntil([&] { return condition() && loop.isIdle(); }, waitCeiling());
}
