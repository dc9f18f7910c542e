#pragma once

// A thread's event loop. Each thread that asks gets its own (RunLoop::current()); the main
// thread's is RunLoop::main(), which also runs the main queue's blocks, in every mode.
//
// A loop runs in one mode at a time; timers and blocks added in a mode run only while the loop
// runs in that mode. NSRunLoopCommonModes stands for the default and the tracking mode together.
// Run durations are wall-clock seconds (they are waits, not the program's delays). A loop is run
// only by its own thread; other threads post to it, add timers and stop or wake it. A run loop
// lives as long as its thread (the main one for the whole process).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class NSTimer;
using NSTimerPtr = std::shared_ptr<NSTimer>;

inline constexpr const char* NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
inline constexpr const char* NSRunLoopCommonModes = "kCFRunLoopCommonModes";
inline constexpr const char* UITrackingRunLoopMode = "UITrackingRunLoopMode";
inline constexpr const char* kCFRunLoopDefaultMode = NSDefaultRunLoopMode;
inline constexpr const char* kCFRunLoopCommonModes = NSRunLoopCommonModes;

class RunLoop {
public:
    static RunLoop& main();
    static RunLoop& current();

    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Runs in the default mode until stop().
    void run();
    // Runs in the default mode for the seconds, or until stop().
    void runUntil(double seconds);
    // Runs in the mode until something has run, the loop is stopped or woken, or the seconds
    // are over; answers whether something ran. Loops nest: a block may run the loop again.
    bool runMode(const std::string& mode, double seconds);
    // Makes the innermost running call return; does nothing when the loop is not running.
    void stop();
    // Makes a waiting runMode return (at once, if it is not waiting yet).
    void wakeUp();

    // Runs the block on this loop's thread, in the common modes or in the modes given.
    void performBlock(std::function<void()> block);
    void performBlock(std::vector<std::string> modes, std::function<void()> block);

    // Schedules the timer in the mode (NSRunLoopCommonModes for the default and tracking modes).
    // A timer belongs to one run loop; it may be added in several modes.
    void addTimer(const NSTimerPtr& timer, const std::string& mode);

    // The modes this loop has been run in or has had work added in, the default mode first.
    std::vector<std::string> allModes() const;

private:
    using SteadyClock = std::chrono::steady_clock;
    friend class MainQueue;
    friend class NSTimer;

    enum class Outcome { Ran, TimedOut, Stopped, Woken };

    struct PerformedBlock {
        std::vector<std::string> modes;
        std::function<void()> block;
    };
    struct ScheduledTimer {
        NSTimerPtr timer;
        std::string mode;
    };

    explicit RunLoop(bool isMain);
    static bool modeMatches(const std::string& scheduled, const std::string& running);
    void requireOwnThread() const;
    Outcome runOnce(const std::string& mode, SteadyClock::time_point deadline, bool* ranSomething = nullptr);
    bool runPass(const std::string& mode);
    bool hasWorkLocked(const std::string& mode) const;
    SteadyClock::time_point nextTimerLocked(const std::string& mode) const;
    void noteModeLocked(const std::string& mode);
    void wakeAfter(std::unique_lock<std::mutex>& lock);

    void postMainQueueBlock(std::function<void()> block);
    void removeTimer(const NSTimer* timer);

    const bool isMain_;
    const int ownerThread_;

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable wakeCondition_;
    std::deque<std::function<void()>> mainQueueBlocks_;
    std::deque<PerformedBlock> blocks_;
    std::vector<ScheduledTimer> timers_;
    std::vector<std::string> modes_;
    int depth_ = 0;  // nested runs in progress
    bool stopRequested_ = false;
    bool wakeRequested_ = false;
    bool waiting_ = false;
};
