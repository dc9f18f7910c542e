#pragma once

#include <functional>

#include "platform/foundation/Clock.h"

// How long a wait may take before the test fails, in real seconds: a ceiling, not a guess at
// how long things take, since a wait ends as soon as its condition holds. Two minutes, grown
// by the time-out scale (TimeLimits.h).
double waitCeiling();

// Runs the main run loop (from the main thread) until the condition holds after a turn, or
// the timeout, in real seconds, has passed; always at least one turn. Answers whether the
// condition came true. Time-dependent tests hold time with the test clock
// (platform/dispatch/TestClock.h) instead of waiting.
[[nodiscard]] bool runUntil(const std::function<bool()>& condition, double timeoutSeconds = waitCeiling());

// Runs the main run loop until it is idle (RunLoop::isIdle) with the condition holding, such
// as a fake bridge having answered every request (FakeBridge::answeredAll): then whatever
// was going to happen has happened, and a test can check that something did not.
[[nodiscard]] bool runUntilIdle(const std::function<bool()>& condition = [] { return true; });

// Runs time at the given factor for as long as it lives (0.01: a second passes in 10 ms).
struct ScaledTime {
    explicit ScaledTime(double factor) { TimeScale::setFactor(factor); }
    ~ScaledTime() { TimeScale::setFactor(1); }
};
