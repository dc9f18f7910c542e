#pragma once

// The test clock: one switch for a test. While a TestClock lives the program's time stands
// still: run-loop timers, delayed blocks, timer sources, animations and display links move
// only when the test moves the clock, and the wall clock (Clock::now) moves with it. The time
// scale is 1 meanwhile, so delays are counted in the program's own seconds. Made, used and
// destroyed on the main thread, one at a time.
//
//   TestClock clock;           // time stands still from here
//   clock.advance(0.15);       // half of a 0.3 s fade: what is drawn is exactly half-way
//   EXPECT_TRUE(clock.settle());  // every animation and timer run out, the main loop idle

#include <chrono>
#include <functional>
#include <string>

class TestClock {
public:
    TestClock();
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    // Moves the time on by the seconds, stopping at each timer and delayed block that falls
    // due on the way: at each stop the main run loop turns until nothing more is due then.
    // Ends with a turn at the new time.
    void advance(double seconds);
    // Turns the main run loop, moving the time to each next due timer, until the loop is
    // idle. False (with what keeps it busy) when it is not idle within the seconds of the
    // program's time. While work of other threads is out the time stands: that work is waited
    // for on the wall clock, up to the wall limit, so a slow machine never moves it.
    bool settle(double seconds = 60, std::string* why = nullptr);
    // How long settling waits on the wall clock for other threads' work: a ceiling that tells
    // hung work, not a pace. The test main gives it the tests' wait ceiling, which a loaded
    // machine raises. Set on the main thread.
    static void setWallLimit(double seconds);
    // Where settling reads the wall time: the steady clock, unless a test of settling gives a
    // clock of its own (one that jumps, as a loaded machine's seems to between two looks); an
    // empty one gives the steady clock back. Set on the main thread.
    static void setWallClock(std::function<std::chrono::steady_clock::time_point()> now);
    // The seconds the clock was moved since it was made.
    double elapsed() const;

    // The clock in force, or nullptr.
    static TestClock* current();

private:
    void turnUntilNothingIsDue();
    void moveTo(std::chrono::steady_clock::time_point point);

    double savedScale_;
    bool pinnedWallClock_;
    long long startTicks_;
};
