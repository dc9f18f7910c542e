#pragma once

#include <functional>

#include "platform/foundation/Clock.h"

// Runs the main run loop (from the main thread) until the condition holds after a turn, or
// the timeout, in real seconds, has passed; always at least one turn. Answers whether the
// condition came true. Time-dependent tests hold time with the test clock
// (platform/dispatch/TestClock.h) instead of waiting.
bool runUntil(const std::function<bool()>& condition, double timeoutSeconds = 5.0);

// Runs time at the given factor for as long as it lives (0.01: a second passes in 10 ms).
struct ScaledTime {
    explicit ScaledTime(double factor) { TimeScale::setFactor(factor); }
    ~ScaledTime() { TimeScale::setFactor(1); }
};
