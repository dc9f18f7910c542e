#include "platform/dispatch/RunLoop.h"

#include <algorithm>

#include <unistd.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/QueueFrame.h"
#include "platform/dispatch/UncaughtException.h"
#include "platform/foundation/NSException.h"

namespace {

// "Forever" for a wait: far enough, and safe to hand to the condition variable.
constexpr auto longestRun = std::chrono::hours(24 * 365);

int currentThreadId() {
    static thread_local const int id = gettid();
    return id;
}

std::chrono::steady_clock::time_point deadlineAfter(double seconds) {
    const auto now = std::chrono::steady_clock::now();
    if (!(seconds > 0)) return now;
    if (seconds >= std::chrono::duration<double>(longestRun).count()) return now + longestRun;
    return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

RunLoop& RunLoop::main() {
    // Never destroyed: other threads post to it until the process is gone.
    static RunLoop* loop = new RunLoop(true);
    return *loop;
}

RunLoop& RunLoop::current() {
    if (DispatchQueue::isMainThread()) return main();
    thread_local std::unique_ptr<RunLoop> loop(new RunLoop(false));
    return *loop;
}

RunLoop::RunLoop(bool isMain) : isMain_(isMain), ownerThread_(isMain ? getpid() : currentThreadId()) {
    modes_.push_back(NSDefaultRunLoopMode);
}

RunLoop::~RunLoop() {
    for (auto& scheduled : timers_) {
        RunLoop* self = this;
        scheduled.timer->runLoop_.compare_exchange_strong(self, nullptr);
    }
}

void RunLoop::requireOwnThread() const {
    if (currentThreadId() != ownerThread_)
        NSException::raise(NSInternalInconsistencyException, "a run loop can only be run by its own thread");
}

bool RunLoop::modeMatches(const std::string& scheduled, const std::string& running) {
    return scheduled == running ||
           (scheduled == NSRunLoopCommonModes && (running == NSDefaultRunLoopMode || running == UITrackingRunLoopMode));
}

void RunLoop::run() {
    while (runOnce(NSDefaultRunLoopMode, SteadyClock::now() + longestRun) != Outcome::Stopped) {
    }
}

void RunLoop::runUntil(double seconds) {
    const auto deadline = deadlineAfter(seconds);
    for (;;) {
        const Outcome outcome = runOnce(NSDefaultRunLoopMode, deadline);
        if (outcome == Outcome::Stopped || outcome == Outcome::TimedOut || SteadyClock::now() >= deadline) return;
    }
}

bool RunLoop::runMode(const std::string& mode, double seconds) {
    // The common modes are a set to schedule in, not a mode to run in.
    const std::string& running = mode == NSRunLoopCommonModes ? std::string(NSDefaultRunLoopMode) : mode;
    bool ran = false;
    runOnce(running, deadlineAfter(seconds), &ran);
    return ran;
}

RunLoop::Outcome RunLoop::runOnce(const std::string& mode, SteadyClock::time_point deadline, bool* ranSomething) {
    requireOwnThread();
    {
        std::lock_guard lock(mutex_);
        ++depth_;
        noteModeLocked(mode);
    }
    struct Leave {
        RunLoop* loop;
        ~Leave() {
            std::lock_guard lock(loop->mutex_);
            if (--loop->depth_ == 0) loop->stopRequested_ = false;
        }
    } leave{this};

    bool ran = false;
    for (;;) {
        if (runPass(mode)) {
            ran = true;
            if (ranSomething) *ranSomething = true;
        }
        std::unique_lock lock(mutex_);
        if (stopRequested_) {
            stopRequested_ = false;
            return Outcome::Stopped;
        }
        if (ran) return Outcome::Ran;
        if (wakeRequested_) {
            wakeRequested_ = false;
            return Outcome::Woken;
        }
        if (hasWorkLocked(mode)) continue;
        const auto now = SteadyClock::now();
        if (now >= deadline) return Outcome::TimedOut;
        const auto until = std::min(deadline, nextTimerLocked(mode));
        if (until <= now) continue;
        waiting_ = true;
        wakeCondition_.wait_until(lock, until, [&] { return stopRequested_ || wakeRequested_ || hasWorkLocked(mode); });
        waiting_ = false;
    }
}

bool RunLoop::runPass(const std::string& mode) {
    bool ran = false;

    // Blocks are taken one at a time, so a loop run again from inside a block keeps their order.
    if (isMain_) {
        DispatchQueue* mainQueue = DispatchQueue::main().get();
        std::size_t count;
        {
            std::lock_guard lock(mutex_);
            count = mainQueueBlocks_.size();
        }
        for (; count > 0; --count) {
            std::function<void()> block;
            {
                std::lock_guard lock(mutex_);
                if (mainQueueBlocks_.empty()) break;
                block = std::move(mainQueueBlocks_.front());
                mainQueueBlocks_.pop_front();
            }
            QueueFrame frame(mainQueue);
            performCallout(block);
            ran = true;
        }
    }

    std::size_t count;
    {
        std::lock_guard lock(mutex_);
        count = std::size_t(std::count_if(blocks_.begin(), blocks_.end(), [&](const PerformedBlock& performed) {
            return std::any_of(performed.modes.begin(), performed.modes.end(),
                               [&](const std::string& scheduled) { return modeMatches(scheduled, mode); });
        }));
    }
    for (; count > 0; --count) {
        std::function<void()> block;
        {
            std::lock_guard lock(mutex_);
            auto found = std::find_if(blocks_.begin(), blocks_.end(), [&](const PerformedBlock& performed) {
                return std::any_of(performed.modes.begin(), performed.modes.end(),
                                   [&](const std::string& scheduled) { return modeMatches(scheduled, mode); });
            });
            if (found == blocks_.end()) break;
            block = std::move(found->block);
            blocks_.erase(found);
        }
        performCallout(block);
        ran = true;
    }

    std::vector<NSTimerPtr> due;
    std::vector<ScheduledTimer> dropped;  // released outside the lock: their blocks are user code
    {
        std::lock_guard lock(mutex_);
        const auto now = SteadyClock::now();
        auto invalid = std::partition(timers_.begin(), timers_.end(), [](const ScheduledTimer& s) { return s.timer->isValid(); });
        dropped.assign(std::make_move_iterator(invalid), std::make_move_iterator(timers_.end()));
        timers_.erase(invalid, timers_.end());
        for (const auto& scheduled : timers_)
            if (modeMatches(scheduled.mode, mode) && scheduled.timer->isDue(now) &&
                std::find(due.begin(), due.end(), scheduled.timer) == due.end())
                due.push_back(scheduled.timer);
    }
    std::sort(due.begin(), due.end(), [](const NSTimerPtr& a, const NSTimerPtr& b) { return a->fireTime() < b->fireTime(); });
    for (const auto& timer : due)
        if (timer->fireIfDue(SteadyClock::now())) ran = true;
    return ran;
}

bool RunLoop::hasWorkLocked(const std::string& mode) const {
    if (isMain_ && !mainQueueBlocks_.empty()) return true;
    return std::any_of(blocks_.begin(), blocks_.end(), [&](const PerformedBlock& performed) {
        return std::any_of(performed.modes.begin(), performed.modes.end(),
                           [&](const std::string& scheduled) { return modeMatches(scheduled, mode); });
    });
}

RunLoop::SteadyClock::time_point RunLoop::nextTimerLocked(const std::string& mode) const {
    auto next = SteadyClock::time_point::max();
    for (const auto& scheduled : timers_)
        if (scheduled.timer->isValid() && !scheduled.timer->firing_ && modeMatches(scheduled.mode, mode))
            next = std::min(next, scheduled.timer->fireTime());
    return next;
}

void RunLoop::noteModeLocked(const std::string& mode) {
    auto note = [this](const std::string& m) {
        if (std::find(modes_.begin(), modes_.end(), m) == modes_.end()) modes_.push_back(m);
    };
    if (mode == NSRunLoopCommonModes) {
        note(NSDefaultRunLoopMode);
        note(UITrackingRunLoopMode);
    } else {
        note(mode);
    }
}

// Wakes the loop's thread if it waits. The main loop is woken after the lock is released, so
// its thread does not run straight into the lock still held; any other loop ends with its
// thread, so it is woken under the lock, which keeps the thread from leaving meanwhile.
void RunLoop::wakeAfter(std::unique_lock<std::mutex>& lock) {
    if (!waiting_) return;
    if (isMain_) lock.unlock();
    wakeCondition_.notify_one();
}

void RunLoop::stop() {
    std::unique_lock lock(mutex_);
    if (depth_ == 0) return;
    stopRequested_ = true;
    wakeAfter(lock);
}

void RunLoop::wakeUp() {
    std::unique_lock lock(mutex_);
    wakeRequested_ = true;
    wakeAfter(lock);
}

void RunLoop::performBlock(std::function<void()> block) { performBlock({NSRunLoopCommonModes}, std::move(block)); }

void RunLoop::performBlock(std::vector<std::string> modes, std::function<void()> block) {
    std::unique_lock lock(mutex_);
    for (const auto& mode : modes) noteModeLocked(mode);
    blocks_.push_back(PerformedBlock{std::move(modes), std::move(block)});
    wakeAfter(lock);
}

void RunLoop::postMainQueueBlock(std::function<void()> block) {
    std::unique_lock lock(mutex_);
    mainQueueBlocks_.push_back(std::move(block));
    wakeAfter(lock);
}

void RunLoop::addTimer(const NSTimerPtr& timer, const std::string& mode) {
    if (!timer) return;
    RunLoop* owner = nullptr;
    if (!timer->runLoop_.compare_exchange_strong(owner, this) && owner != this)
        NSException::raise(NSInvalidArgumentException, "a timer can be scheduled on one run loop only");
    if (!timer->isValid()) return;
    std::unique_lock lock(mutex_);
    timers_.push_back(ScheduledTimer{timer, mode});
    noteModeLocked(mode);
    wakeAfter(lock);
}

void RunLoop::removeTimer(const NSTimer* timer) {
    std::vector<ScheduledTimer> removed;  // released outside the lock
    std::lock_guard lock(mutex_);
    auto gone = std::partition(timers_.begin(), timers_.end(), [timer](const ScheduledTimer& s) { return s.timer.get() != timer; });
    removed.assign(std::make_move_iterator(gone), std::make_move_iterator(timers_.end()));
    timers_.erase(gone, timers_.end());
}

std::vector<std::string> RunLoop::allModes() const {
    std::lock_guard lock(mutex_);
    return modes_;
}
