#include "tests/support/RunLoopTesting.h"

#include "platform/dispatch/RunLoop.h"

bool runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    return RunLoop::main().runUntil(condition, timeoutSeconds);
}
