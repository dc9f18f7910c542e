#pragma once

// Watches a run loop's activities: it is called on the loop's thread when a run enters the
// loop, before the timers and the sources of each pass, before the loop waits, after it
// woke, and when the run leaves the loop. It is called in every mode it was added in and in
// nested runs alike (a run inside a block of an outer run enters and leaves on its own).
// Observers of one activity are called in ascending order; one that does not repeat is
// invalidated after its first call.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

enum RunLoopActivity : unsigned {
    RunLoopEntry = 1u << 0,
    RunLoopBeforeTimers = 1u << 1,
    RunLoopBeforeSources = 1u << 2,
    RunLoopBeforeWaiting = 1u << 5,
    RunLoopAfterWaiting = 1u << 6,
    RunLoopExit = 1u << 7,
    RunLoopAllActivities = 0x0FFFFFFFu,
};

class RunLoopObserver;
using RunLoopObserverPtr = std::shared_ptr<RunLoopObserver>;

class RunLoopObserver {
public:
    using Callout = std::function<void(RunLoopObserver& observer, RunLoopActivity activity)>;

    // `activities` is a mask of RunLoopActivity values.
    static RunLoopObserverPtr make(unsigned activities, bool repeats, int order, Callout callout);

    unsigned activities() const { return activities_; }
    bool repeats() const { return repeats_; }
    int order() const { return order_; }
    bool isValid() const { return valid_.load(); }
    // Never called again; run loops drop it at their next look.
    void invalidate() { valid_ = false; }

private:
    friend class RunLoop;
    RunLoopObserver(unsigned activities, bool repeats, int order, Callout callout)
        : activities_(activities), repeats_(repeats), order_(order), callout_(std::move(callout)) {}

    const unsigned activities_;
    const bool repeats_;
    const int order_;
    const Callout callout_;
    std::atomic<bool> valid_{true};
};

// Input a run loop handles itself: every pass of a run in one of the source's modes asks it
// to handle what waits. A source fed through a descriptor (a display connection) names it: a
// waiting loop also wakes when it turns readable. A source read by polling names how long the
// loop may wait before it asks again.
class RunLoopSource {
public:
    virtual ~RunLoopSource() = default;
    // Handles what waits; answers whether anything was handled (the run then returns).
    virtual bool perform() = 0;
    // Wall seconds the loop may wait between two asks; none: the source does not need asking
    // until something else wakes the loop.
    virtual std::optional<double> pollInterval() const { return std::nullopt; }
    // The descriptor whose input the source reads; -1 for none. Asked under the loop's lock.
    virtual int descriptor() const { return -1; }
};
using RunLoopSourcePtr = std::shared_ptr<RunLoopSource>;
