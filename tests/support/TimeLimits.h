#pragma once

// The time limits tests set: ceilings that tell something hung, never a pace. On a slow or busy
// machine everything takes longer, so every limit grows by one factor,
// STELVANE_TEST_TIMEOUT_SCALE (scripts/test raises it when the machine is busy as a run starts).

#include <cstdint>

// The factor; 1 when unset or not a number above 0.
double timeOutScale();

// What a limit of that many seconds on a quiet machine grows to here: a request's time-out
// against a server on this machine, the run of another program, a wait for a condition. A test
// whose verdict is a time-out itself keeps its seconds, and its reply never comes in time.
double scaledSeconds(double seconds);
// The same in whole seconds, rounded up, where a limit is kept whole (a saved bridge's
// time-out, the `timeout` command's).
std::int64_t scaledWholeSeconds(std::int64_t seconds);
