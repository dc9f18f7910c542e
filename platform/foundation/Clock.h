#pragma once

// Time as the program sees it. Two knobs for tests and benchmarks:
// - the time scale multiplies every delay (timers, animations, "1.0 s later"): at 0.01 a
//   one-second timer fires after 10 ms of wall time; 0 makes delays fire on the next turn;
// - the wall clock can be pinned and moved by hand, for code that counts days.

#include <chrono>
#include <optional>

#include "platform/foundation/Value.h"

class TimeScale {
public:
    static double factor();
    static void setFactor(double factor);
    // A delay in the program's seconds turned into wall-clock time.
    static std::chrono::steady_clock::duration scaled(double seconds);
};

class Clock {
public:
    // Now, as NSDate would give it: the pinned time when one is set, else the system clock.
    static Date now();
    static void pin(Date date);
    static void advance(double seconds);
    static void unpin();
    static bool isPinned();
};
