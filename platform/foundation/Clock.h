#pragma once

// Time as the program sees it. Three knobs for tests and benchmarks:
// - the time scale multiplies every delay (timers, animations, "1.0 s later"): at 0.01 a
//   one-second timer fires after 10 ms of wall time; 0 makes delays fire on the next turn;
// - the program's steady time, which timers, delayed blocks, animations and display links
//   run by, can be held and moved by hand (the test clock, platform/dispatch/TestClock.h);
// - the wall clock can be pinned and moved by hand, for code that counts days.

#include <chrono>
#include <functional>
#include <optional>

#include "platform/foundation/Value.h"

class TimeScale {
public:
    static double factor();
    static void setFactor(double factor);
    // A delay in the program's seconds turned into wall-clock time.
    static std::chrono::steady_clock::duration scaled(double seconds);
};

// The program's steady time: the steady clock, or, while it is manual, a time that stands
// still and moves only by advance(). It never goes back: after manual time it goes on from
// where the manual time stood. Read from any thread.
class ProgramTime {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    static TimePoint now();
    // now() in seconds, as event and touch timestamps count them.
    static double nowInSeconds() { return std::chrono::duration<double>(now().time_since_epoch()).count(); }
    // The steady-clock moment at which the program's time reaches the point, for waits on
    // real clocks; TimePoint::max() under manual time (only advance() gets there).
    static TimePoint steadyTimeFor(TimePoint programTime);

    static bool isManual();
    // Manual time starts at the present; leaving it, the time runs on from where it stood.
    static void setManual(bool manual);
    // Moves manual time on (nothing otherwise) and tells the observers, on this thread.
    static void advance(Duration by);
    // Sets manual time forward to the point (never back).
    static void advanceTo(TimePoint point);
    // Called after manual time moved or ended: run loops and the reactor look at their timers
    // again.
    static void addAdvanceObserver(std::function<void()> observer);

    // Holds the calling thread for the program's seconds (scaled); under manual time the
    // time moves on by them at once instead.
    static void sleepFor(double seconds);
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
