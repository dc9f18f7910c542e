#pragma once

// A thread's event loop. Each thread that asks gets its own (RunLoop::current()); the main
// thread's is RunLoop::main(), which also runs the main queue's blocks, in every mode.
//
// A loop runs in one mode at a time; timers, blocks, sources and observers added in a mode run
// only while the loop runs in that mode. NSRunLoopCommonModes stands for the default and the
// tracking mode together. Timers run by the program's time (ProgramTime: the test clock holds
// it); run durations are wall-clock seconds (they are waits, not the program's delays). A loop
// is run only by its own thread; other threads post to it, add timers and stop or wake it. A
// run loop lives as long as its thread (the main one for the whole process).
//
// One pass of a run: observers hear RunLoopBeforeTimers and RunLoopBeforeSources, then the
// queued blocks, the sources and the due timers run. When nothing ran the loop waits (after
// RunLoopBeforeWaiting, until RunLoopAfterWaiting); a run starts with RunLoopEntry and ends
// with RunLoopExit.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dispatch/RunLoopObserver.h"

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

    // Observers and sources, in a mode (NSRunLoopCommonModes for the default and tracking
    // modes). Adding one twice in a mode adds it once.
    void addObserver(const RunLoopObserverPtr& observer, const std::string& mode);
    void removeObserver(const RunLoopObserverPtr& observer, const std::string& mode);
    void addSource(const RunLoopSourcePtr& source, const std::string& mode);
    void removeSource(const RunLoopSourcePtr& source, const std::string& mode);

    // Runs turns in the default mode until the condition holds after one, or the wall seconds
    // pass; always at least one turn. Answers whether the condition held. Time-dependent
    // tests hold the program's time with the test clock and move it themselves.
    bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);
    // Lets the program's seconds (scaled) pass on the main loop: under the test clock by moving
    // it, else by running turns that long.
    void runFor(double programSeconds);
    // Runs until idle (see isIdle), after at least one turn: under the test clock by moving it
    // to each next due timer (up to a minute of the program's time), else for up to the wall
    // seconds. False, with what keeps the loop busy, when it does not get there.
    bool runUntilIdle(double timeoutSeconds, std::string* why = nullptr);

    // Idle: no block waits (main queue or performed in the mode), no timer of the mode is due,
    // for the main loop no work it started elsewhere is still out (PendingWork.h: a block on
    // another queue, a URL load) and no busy condition of a higher layer holds (an animation
    // running, a view awaiting layout). Asked on the loop's thread.
    bool isIdle(const std::string& mode = NSDefaultRunLoopMode) const;
    // What keeps the loop from idle ("a block is queued", "1 URL load in flight", "an animation
    // runs"); empty when idle.
    std::string busyReason(const std::string& mode = NSDefaultRunLoopMode) const;
    // The same, with what a waiter needs to know of it, all from one reading: a reply another
    // thread hands over meanwhile is seen either as work out or as a block queued.
    struct Busy {
        std::string reason;     // as busyReason; empty when idle
        bool runnable = false;  // a block is queued or a timer due: the next turn runs it
        bool workOut = false;   // the main loop's work on other threads is out (PendingWork.h)
    };
    Busy busy(const std::string& mode = NSDefaultRunLoopMode) const;
    // A higher layer's reason not to be idle, asked on the loop's thread; adding another under
    // the same words replaces it.
    void addBusyCondition(std::string what, std::function<bool()> holds);
    void removeBusyCondition(const std::string& what);
    // When the next timer of the mode falls due, in the program's time; none when no timer runs.
    std::optional<std::chrono::steady_clock::time_point> nextTimerFireTime(const std::string& mode = NSDefaultRunLoopMode) const;

    // The modes this loop has been run in or has had work added in, the default mode first.
    std::vector<std::string> allModes() const;

private:
    using SteadyClock = std::chrono::steady_clock;
    friend class MainQueue;
    friend class NSTimer;

    enum class Outcome { Ran, TimedOut, Stopped, Woken };
    // One run in progress, counted in depth_ while it lasts.
    class RunScope;

    struct PerformedBlock {
        std::vector<std::string> modes;
        std::function<void()> block;
    };
    struct ScheduledTimer {
        NSTimerPtr timer;
        std::string mode;
    };
    // An observer or a source in a mode.
    template <class T>
    struct Scheduled {
        std::shared_ptr<T> item;
        std::string mode;
    };
    using ScheduledObserver = Scheduled<RunLoopObserver>;
    using ScheduledSource = Scheduled<RunLoopSource>;
    struct BusyCondition {
        std::string what;
        std::function<bool()> holds;
    };

    explicit RunLoop(bool isMain);
    static bool modeMatches(const std::string& scheduled, const std::string& running);
    void requireOwnThread() const;
    Outcome runOnce(const std::string& mode, SteadyClock::time_point deadline, bool* ranSomething = nullptr);
    bool runPass(const std::string& mode);
    void notify(RunLoopActivity activity, const std::string& mode);
    std::vector<RunLoopSourcePtr> sourcesFor(const std::string& mode);
    bool hasWorkLocked(const std::string& mode) const;
    SteadyClock::time_point nextTimerLocked(const std::string& mode) const;
    SteadyClock::time_point wakeTimeLocked(const std::string& mode, SteadyClock::time_point deadline) const;
    static void noteTimeMoved();
    template <class T>
    bool addScheduledLocked(std::vector<Scheduled<T>>& list, const std::shared_ptr<T>& item, const std::string& mode);
    template <class T>
    void removeScheduled(std::vector<Scheduled<T>>& list, const std::shared_ptr<T>& item, const std::string& mode);
    void noteModeLocked(const std::string& mode);
    void wakeAfter(std::unique_lock<std::mutex>& lock);
    std::vector<int> descriptorsLocked(const std::string& mode) const;
    int wakeDescriptorLocked();
    void waitForDescriptors(std::unique_lock<std::mutex>& lock, const std::vector<int>& descriptors, SteadyClock::time_point until);
    // Wakes the waiting thread: through the counter when it waits in poll(), else the condition.
    void signalWaiter(bool polling);

    void postMainQueueBlock(std::function<void()> block);
    void removeTimer(const NSTimer* timer);

    const bool isMain_;
    const int ownerThread_;  // another loop's thread; the main loop's is the main thread

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable wakeCondition_;
    std::deque<std::function<void()>> mainQueueBlocks_;
    std::deque<PerformedBlock> blocks_;
    std::vector<ScheduledTimer> timers_;
    std::vector<ScheduledObserver> observers_;
    std::vector<ScheduledSource> sources_;
    std::vector<std::string> modes_;
    int depth_ = 0;  // nested runs in progress
    bool stopRequested_ = false;
    bool wakeRequested_ = false;
    bool timeMoved_ = false;  // the test clock moved while the loop waited
    bool waiting_ = false;
    bool pollingDescriptors_ = false;  // the wait is in poll(), woken through wakeDescriptor_
    int wakeDescriptor_ = -1;

    std::vector<BusyCondition> busyConditions_;  // the loop's thread only
};
