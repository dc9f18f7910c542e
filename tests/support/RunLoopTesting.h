#pragma once

#include <functional>

// Runs the main run loop (from the main thread) until the condition holds after a turn, or
// the timeout, in real seconds, has passed; always at least one turn. Answers whether the
// condition came true. Time-dependent tests hold time with the test clock
// (platform/dispatch/TestClock.h) instead of waiting.
bool runUntil(const std::function<bool()>& condition, double timeoutSeconds = 5.0);
