#include "platform/dispatch/RunLoop.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/dispatch/QueueFrame.h"
#include "platform/dispatch/TestClock.h"
#include "platform/dispatch/UncaughtException.h"
#include "platform/foundation/Clock.h"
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

// Every live loop, so that a move of the test clock reaches the waiting ones.
std::mutex liveLoopsMutex;  // guards liveLoops
std::set<RunLoop*>& liveLoops() {
    static auto* loops = new std::set<RunLoop*>;  // lives for the process
    return *loops;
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

RunLoop::RunLoop(bool isMain) : isMain_(isMain), ownerThread_(isMain ? 0 : currentThreadId()) {
    modes_.push_back(NSDefaultRunLoopMode);
    static const bool observing = [] {
        ProgramTime::addAdvanceObserver(&RunLoop::noteTimeMoved);
        return true;
    }();
    (void)observing;
    std::lock_guard lock(liveLoopsMutex);
    liveLoops().insert(this);
}

RunLoop::~RunLoop() {
    {
        std::lock_guard lock(liveLoopsMutex);
        liveLoops().erase(this);
    }
    for (auto& scheduled : timers_) {
        RunLoop* self = this;
        scheduled.timer->runLoop_.compare_exchange_strong(self, nullptr);
    }
    if (wakeDescriptor_ >= 0) close(wakeDescriptor_);
}

void RunLoop::requireOwnThread() const {
    // The main loop's thread is whichever the main queue takes for the main thread, not the thread
    // that happened to make the loop first; any other loop's is the thread that asked for it.
    if (isMain_ ? !DispatchQueue::isMainThread() : currentThreadId() != ownerThread_)
        NSException::raise(NSInternalInconsistencyException, "a run loop can only be run by its own thread");
}

bool RunLoop::modeMatches(const std::string& scheduled, const std::string& running) {
    return scheduled == running ||
           (scheduled == NSRunLoopCommonModes && (running == NSDefaultRunLoopMode || running == UITrackingRunLoopMode));
}

// A stop is kept only while a run lasts: the last run to leave forgets one that came too late.
class RunLoop::RunScope {
public:
    explicit RunScope(RunLoop& loop) : loop_(loop) {
        std::lock_guard lock(loop_.mutex_);
        ++loop_.depth_;
    }
    ~RunScope() {
        std::lock_guard lock(loop_.mutex_);
        if (--loop_.depth_ == 0) loop_.stopRequested_ = false;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    RunLoop& loop_;
};

// run() and runUntil() count as running between their passes too, so that a stop arriving just
// as one pass returns ends them instead of being forgotten.
void RunLoop::run() {
    requireOwnThread();
    RunScope running(*this);
    while (runOnce(NSDefaultRunLoopMode, SteadyClock::now() + longestRun) != Outcome::Stopped) {
    }
}

void RunLoop::runUntil(double seconds) {
    requireOwnThread();
    RunScope running(*this);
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
    RunScope running(*this);
    {
        std::lock_guard lock(mutex_);
        noteModeLocked(mode);
    }
    // The exit is told while the run still counts, as the entry was.
    struct Leave {
        RunLoop* loop;
        const std::string& mode;
        ~Leave() { loop->notify(RunLoopExit, mode); }
    } leave{this, mode};
    notify(RunLoopEntry, mode);

    bool ran = false;
    for (;;) {
        notify(RunLoopBeforeTimers, mode);
        notify(RunLoopBeforeSources, mode);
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
        if (SteadyClock::now() >= deadline) return Outcome::TimedOut;
        if (wakeTimeLocked(mode, deadline) <= SteadyClock::now()) continue;  // a timer fell due
        lock.unlock();
        // What the observers do (a display cycle) may queue work: it runs before any wait.
        notify(RunLoopBeforeWaiting, mode);
        lock.lock();
        if (stopRequested_ || wakeRequested_ || hasWorkLocked(mode)) continue;
        timeMoved_ = false;
        waiting_ = true;
        const auto wakeTime = wakeTimeLocked(mode, deadline);
        if (auto descriptors = descriptorsLocked(mode); !descriptors.empty() && wakeDescriptorLocked() >= 0)
            waitForDescriptors(lock, descriptors, wakeTime);
        else
            wakeCondition_.wait_until(lock, wakeTime, [&] {
                return stopRequested_ || wakeRequested_ || timeMoved_ || hasWorkLocked(mode);
            });
        waiting_ = false;
        lock.unlock();
        notify(RunLoopAfterWaiting, mode);
    }
}

// When a wait must end: at the deadline, when the next timer falls due (never, while the test
// clock holds the time) or when a polled source wants asking again.
RunLoop::SteadyClock::time_point RunLoop::wakeTimeLocked(const std::string& mode, SteadyClock::time_point deadline) const {
    auto until = std::min(deadline, ProgramTime::steadyTimeFor(nextTimerLocked(mode)));
    for (const auto& scheduled : sources_)
        if (modeMatches(scheduled.mode, mode))
            if (auto poll = scheduled.item->pollInterval())
                until = std::min(until, deadlineAfter(*poll));
    return until;
}

std::vector<int> RunLoop::descriptorsLocked(const std::string& mode) const {
    std::vector<int> found;
    for (const auto& scheduled : sources_)
        if (modeMatches(scheduled.mode, mode))
            if (const int fd = scheduled.item->descriptor(); fd >= 0 && std::find(found.begin(), found.end(), fd) == found.end())
                found.push_back(fd);
    return found;
}

// The counter that wakes a loop waiting in poll(), made when the loop first waits on a source's
// descriptor; -1 when it cannot be had (the loop then waits as it does without descriptors).
int RunLoop::wakeDescriptorLocked() {
    if (wakeDescriptor_ < 0) wakeDescriptor_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return wakeDescriptor_;
}

// Waits until a descriptor turns readable, the loop is woken (wakeAfter writes the counter
// while pollingDescriptors_ is set) or the time comes. Called and returns with the lock held.
void RunLoop::waitForDescriptors(std::unique_lock<std::mutex>& lock, const std::vector<int>& descriptors,
                                 SteadyClock::time_point until) {
    std::vector<pollfd> polled;
    for (int fd : descriptors) polled.push_back({fd, POLLIN, 0});
    polled.push_back({wakeDescriptor_, POLLIN, 0});
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(until - SteadyClock::now()).count();
    pollingDescriptors_ = true;
    lock.unlock();
    poll(polled.data(), polled.size(), int(std::clamp<long long>(milliseconds, 0, INT_MAX)));
    lock.lock();
    pollingDescriptors_ = false;
    std::uint64_t wakeUps;
    (void)!read(wakeDescriptor_, &wakeUps, sizeof wakeUps);
}

void RunLoop::signalWaiter(bool polling) {
    if (!polling) {
        wakeCondition_.notify_one();
        return;
    }
    const std::uint64_t one = 1;
    (void)!write(wakeDescriptor_, &one, sizeof one);
}

void RunLoop::notify(RunLoopActivity activity, const std::string& mode) {
    std::vector<RunLoopObserverPtr> called;
    {
        std::lock_guard lock(mutex_);
        if (observers_.empty()) return;
        for (const auto& scheduled : observers_)
            if ((scheduled.item->activities() & activity) && scheduled.item->isValid() &&
                modeMatches(scheduled.mode, mode) &&
                std::find(called.begin(), called.end(), scheduled.item) == called.end())
                called.push_back(scheduled.item);
    }
    std::stable_sort(called.begin(), called.end(), [](const RunLoopObserverPtr& a, const RunLoopObserverPtr& b) {
        return a->order() < b->order();
    });
    for (const auto& observer : called) {
        if (!observer->isValid()) continue;
        if (!observer->repeats()) observer->invalidate();
        if (observer->callout_) performCallout([&] { observer->callout_(*observer, activity); });
    }
    // Invalidated observers leave the list here, their callouts released outside the lock.
    std::vector<ScheduledObserver> dropped;
    std::lock_guard lock(mutex_);
    auto invalid = std::partition(observers_.begin(), observers_.end(), [](const ScheduledObserver& s) { return s.item->isValid(); });
    dropped.assign(std::make_move_iterator(invalid), std::make_move_iterator(observers_.end()));
    observers_.erase(invalid, observers_.end());
}

std::vector<RunLoopSourcePtr> RunLoop::sourcesFor(const std::string& mode) {
    std::vector<RunLoopSourcePtr> found;
    std::lock_guard lock(mutex_);
    for (const auto& scheduled : sources_)
        if (modeMatches(scheduled.mode, mode) && std::find(found.begin(), found.end(), scheduled.item) == found.end())
            found.push_back(scheduled.item);
    return found;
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

    for (const auto& source : sourcesFor(mode)) {
        bool handled = false;
        performCallout([&] { handled = source->perform(); });
        ran = ran || handled;
    }

    std::vector<NSTimerPtr> due;
    std::vector<ScheduledTimer> dropped;  // released outside the lock: their blocks are user code
    {
        std::lock_guard lock(mutex_);
        const auto now = ProgramTime::now();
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
        if (timer->fireIfDue(ProgramTime::now())) ran = true;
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

std::optional<RunLoop::SteadyClock::time_point> RunLoop::nextTimerFireTime(const std::string& mode) const {
    std::lock_guard lock(mutex_);
    const auto next = nextTimerLocked(mode);
    if (next == SteadyClock::time_point::max()) return std::nullopt;
    return next;
}

void RunLoop::noteTimeMoved() {
    std::lock_guard registry(liveLoopsMutex);
    for (RunLoop* loop : liveLoops()) {
        std::unique_lock lock(loop->mutex_);
        loop->timeMoved_ = true;
        if (loop->waiting_) loop->signalWaiter(loop->pollingDescriptors_);
    }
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
    const bool polling = pollingDescriptors_;
    if (isMain_) lock.unlock();
    signalWaiter(polling);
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

template <class T>
bool RunLoop::addScheduledLocked(std::vector<Scheduled<T>>& list, const std::shared_ptr<T>& item, const std::string& mode) {
    for (const auto& scheduled : list)
        if (scheduled.item == item && scheduled.mode == mode) return false;
    list.push_back(Scheduled<T>{item, mode});
    noteModeLocked(mode);
    return true;
}

template <class T>
void RunLoop::removeScheduled(std::vector<Scheduled<T>>& list, const std::shared_ptr<T>& item, const std::string& mode) {
    std::vector<Scheduled<T>> removed;  // released outside the lock
    std::lock_guard lock(mutex_);
    auto gone = std::partition(list.begin(), list.end(), [&](const Scheduled<T>& s) { return s.item != item || s.mode != mode; });
    removed.assign(std::make_move_iterator(gone), std::make_move_iterator(list.end()));
    list.erase(gone, list.end());
}

void RunLoop::addObserver(const RunLoopObserverPtr& observer, const std::string& mode) {
    if (!observer) return;
    std::lock_guard lock(mutex_);
    addScheduledLocked(observers_, observer, mode);
}

void RunLoop::removeObserver(const RunLoopObserverPtr& observer, const std::string& mode) { removeScheduled(observers_, observer, mode); }

void RunLoop::addSource(const RunLoopSourcePtr& source, const std::string& mode) {
    if (!source) return;
    std::unique_lock lock(mutex_);
    // A waiting loop starts asking it.
    if (addScheduledLocked(sources_, source, mode)) wakeAfter(lock);
}

void RunLoop::removeSource(const RunLoopSourcePtr& source, const std::string& mode) { removeScheduled(sources_, source, mode); }

bool RunLoop::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    const auto deadline = deadlineAfter(timeoutSeconds);
    for (;;) {
        // Short turns, so a condition changed by another thread without waking the loop is seen.
        const double left = std::chrono::duration<double>(deadline - SteadyClock::now()).count();
        runMode(NSDefaultRunLoopMode, std::clamp(left, 0.0, 0.005));
        if (condition()) return true;
        if (SteadyClock::now() >= deadline) return false;
    }
}

void RunLoop::runFor(double programSeconds) {
    if (TestClock* clock = TestClock::current(); clock && this == &main()) {
        clock->advance(TimeScale::factor() * programSeconds);
        return;
    }
    const auto deadline = SteadyClock::now() + TimeScale::scaled(programSeconds);
    do runMode(NSDefaultRunLoopMode, std::chrono::duration<double>(deadline - SteadyClock::now()).count());
    while (SteadyClock::now() < deadline);
}

bool RunLoop::runUntilIdle(double timeoutSeconds, std::string* why) {
    if (TestClock* clock = TestClock::current(); clock && this == &main()) return clock->settle(60, why);
    if (runUntil([this] { return isIdle(); }, timeoutSeconds)) return true;
    if (why) *why = busyReason();
    return false;
}

void RunLoop::addBusyCondition(std::string what, std::function<bool()> holds) {
    removeBusyCondition(what);
    busyConditions_.push_back(BusyCondition{std::move(what), std::move(holds)});
}

void RunLoop::removeBusyCondition(const std::string& what) {
    std::erase_if(busyConditions_, [&](const BusyCondition& c) { return c.what == what; });
}

RunLoop::Busy RunLoop::busy(const std::string& mode) const {
    Busy busy;
    std::string workOut;
    {
        std::lock_guard lock(mutex_);
        const auto now = ProgramTime::now();
        if (hasWorkLocked(mode))
            busy.reason = "a block is queued";
        else if (std::any_of(timers_.begin(), timers_.end(), [&](const ScheduledTimer& scheduled) {
                     return modeMatches(scheduled.mode, mode) && scheduled.timer->isDue(now);
                 }))
            busy.reason = "a timer is due";
        // Under the lock other threads post to this loop with: work that ended has its result
        // queued already, work that has not is still counted.
        if (isMain_) workOut = PendingWork::description();
    }
    busy.runnable = !busy.reason.empty();
    busy.workOut = !workOut.empty();
    if (busy.runnable) return busy;
    for (const auto& condition : busyConditions_)
        if (condition.holds()) {
            busy.reason = condition.what;
            return busy;
        }
    // Last, so that the loop's own reasons (an animation, whose end may be a delayed block) come
    // first: what the main thread started elsewhere and still waits for.
    busy.reason = std::move(workOut);
    return busy;
}

std::string RunLoop::busyReason(const std::string& mode) const { return busy(mode).reason; }

bool RunLoop::isIdle(const std::string& mode) const { return busyReason(mode).empty(); }

std::vector<std::string> RunLoop::allModes() const {
    std::lock_guard lock(mutex_);
    return modes_;
}
