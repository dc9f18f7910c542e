#pragma once

#include <functional>

// Runs the main run loop (from the main thread) until the condition holds or the timeout, in
// real seconds, has passed; answers whether the condition came true.
bool runUntil(const std::function<bool()>& condition, double timeoutSeconds = 5.0);
