#include "platform/dispatch/Reactor.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "platform/dispatch/DispatchSource.h"
#include "platform/foundation/Clock.h"

namespace {

// Descriptors are tagged with their number; the timer with a value no descriptor has.
constexpr std::uint64_t timerTag = ~std::uint64_t(0);

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

Reactor& Reactor::shared() {
    // Never destroyed: its thread runs for the life of the process.
    static Reactor* reactor = new Reactor();
    return *reactor;
}

Reactor::Reactor() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) fail("epoll_create1");
    timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timerFd_ < 0) fail("timerfd_create");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = timerTag;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, timerFd_, &event) < 0) fail("epoll_ctl");
    // The test clock moved: what fell due is posted now, on the thread that moved it, so the
    // test finds it queued when it runs the loop.
    ProgramTime::addAdvanceObserver([this] {
        fireDueTimers();
        std::lock_guard lock(mutex_);
        armTimerLocked();  // the clock may be running again
    });
    std::thread([this] { run(); }).detach();
}

Reactor::TimerHandle Reactor::schedule(TimePoint when, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    const TimerHandle handle{when, nextOrder_++};
    timers_.emplace(std::make_pair(when, handle.order), std::move(action));
    if (when < armedFor_) armTimerLocked();
    return handle;
}

void Reactor::unschedule(const TimerHandle& handle) {
    if (handle.order == 0) return;
    std::function<void()> dropped;  // whatever it holds goes outside the lock
    {
        std::lock_guard lock(mutex_);
        auto found = timers_.find(std::make_pair(handle.when, handle.order));
        if (found == timers_.end()) return;
        dropped = std::move(found->second);
        timers_.erase(found);
    }
}

std::size_t Reactor::scheduledCount() {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

std::optional<Reactor::TimePoint> Reactor::nextScheduledTime() {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.first;
}

void Reactor::armTimerLocked() {
    // steady_clock is CLOCK_MONOTONIC, so its time points are the timer's absolute times. Under
    // the test clock nothing is armed: only a move of the clock brings a time.
    itimerspec spec{};
    const TimePoint steady = timers_.empty() ? TimePoint::max() : ProgramTime::steadyTimeFor(timers_.begin()->first.first);
    if (steady == TimePoint::max()) {
        armedFor_ = timers_.empty() ? TimePoint::max() : timers_.begin()->first.first;
    } else {
        armedFor_ = timers_.begin()->first.first;
        const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(steady.time_since_epoch()).count();
        spec.it_value.tv_sec = time_t(since / 1'000'000'000);
        spec.it_value.tv_nsec = long(since % 1'000'000'000);
        // A zero value would disarm; the start of the clock has passed anyway.
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
    }
    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

std::uint32_t Reactor::Descriptor::interest() const {
    return (readArmed ? std::uint32_t(EPOLLIN | EPOLLRDHUP) : 0u) | (writeArmed ? std::uint32_t(EPOLLOUT) : 0u);
}

// Brings epoll in line with what is armed. One shot: after a report epoll stops watching the
// descriptor until it is armed again, so nothing is reported twice and a hung-up descriptor
// does not spin the reactor.
int Reactor::updateLocked(int fd, Descriptor& descriptor) {
    const std::uint32_t interest = descriptor.interest();
    if (!interest) return 0;  // stays disabled since its last report
    epoll_event event{};
    event.events = interest | EPOLLONESHOT;
    event.data.u64 = (std::uint64_t(descriptor.generation) << 32) | std::uint32_t(fd);
    if (descriptor.inSet && epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event) == 0) return 0;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0 ||
        (errno == EEXIST && epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event) == 0)) {
        descriptor.inSet = true;
        return 0;
    }
    return errno;
}

int Reactor::watch(int fd, Direction direction, const std::shared_ptr<DispatchSource>& source) {
    std::lock_guard lock(mutex_);
    auto [entry, added] = descriptors_.try_emplace(fd);
    Descriptor& descriptor = entry->second;
    if (added) descriptor.generation = ++nextGeneration_;
    const bool read = direction == Direction::Read;
    if (read ? descriptor.hasReader : descriptor.hasWriter) return EEXIST;
    (read ? descriptor.reader : descriptor.writer) = source;
    (read ? descriptor.hasReader : descriptor.hasWriter) = true;
    (read ? descriptor.readArmed : descriptor.writeArmed) = true;
    const int error = updateLocked(fd, descriptor);
    if (error) {
        (read ? descriptor.reader : descriptor.writer).reset();
        (read ? descriptor.hasReader : descriptor.hasWriter) = false;
        (read ? descriptor.readArmed : descriptor.writeArmed) = false;
        if (!descriptor.hasReader && !descriptor.hasWriter) descriptors_.erase(fd);
    }
    return error;
}

void Reactor::rearm(int fd, Direction direction) {
    std::lock_guard lock(mutex_);
    auto found = descriptors_.find(fd);
    if (found == descriptors_.end()) return;
    (direction == Direction::Read ? found->second.readArmed : found->second.writeArmed) = true;
    updateLocked(fd, found->second);
}

void Reactor::unwatch(int fd, Direction direction) {
    std::lock_guard lock(mutex_);
    auto found = descriptors_.find(fd);
    if (found == descriptors_.end()) return;
    Descriptor& descriptor = found->second;
    if (direction == Direction::Read) {
        descriptor.reader.reset();
        descriptor.hasReader = descriptor.readArmed = false;
    } else {
        descriptor.writer.reset();
        descriptor.hasWriter = descriptor.writeArmed = false;
    }
    if (descriptor.hasReader || descriptor.hasWriter) {
        updateLocked(fd, descriptor);
        return;
    }
    // The descriptor may be closed already, which took it out of the set.
    if (descriptor.inSet) epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    descriptors_.erase(found);
}

void Reactor::handleDescriptor(int fd, std::uint32_t generation, std::uint32_t events) {
    std::shared_ptr<DispatchSource> reader;
    std::shared_ptr<DispatchSource> writer;
    {
        std::lock_guard lock(mutex_);
        auto found = descriptors_.find(fd);
        if (found == descriptors_.end() || found->second.generation != generation) return;
        Descriptor& descriptor = found->second;
        const bool failed = events & (EPOLLERR | EPOLLHUP);
        if (descriptor.readArmed && (failed || (events & (EPOLLIN | EPOLLRDHUP)))) {
            descriptor.readArmed = false;
            reader = descriptor.reader.lock();
        }
        if (descriptor.writeArmed && (failed || (events & EPOLLOUT))) {
            descriptor.writeArmed = false;
            writer = descriptor.writer.lock();
        }
        updateLocked(fd, descriptor);  // the direction that did not fire keeps watching
    }
    if (reader) reader->descriptorReady();
    if (writer) writer->descriptorReady();
}

void Reactor::run() {
    epoll_event events[64];
    for (;;) {
        const int count = epoll_wait(epoll_, events, 64, -1);
        if (count < 0) continue;  // EINTR
        for (int i = 0; i < count; ++i) {
            if (events[i].data.u64 == timerTag) {
                std::uint64_t expirations;
                [[maybe_unused]] auto ignored = read(timerFd_, &expirations, sizeof expirations);
            } else {
                handleDescriptor(int(std::uint32_t(events[i].data.u64)), std::uint32_t(events[i].data.u64 >> 32),
                                 events[i].events);
            }
        }
        fireDueTimers(true);
    }
}

void Reactor::fireDueTimers() { fireDueTimers(false); }

void Reactor::fireDueTimers(bool whileTimeRuns) {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        const auto now = ProgramTime::now();
        // Under the test clock this thread, woken by a socket, would take what the clock's move
        // made due while the test, finding it neither scheduled nor yet queued, judged nothing
        // left to wait for: the mover fires it. Asked after the time is read, so a time read
        // while it ran fires only what was due then.
        if (whileTimeRuns && ProgramTime::isManual()) return;
        while (!timers_.empty() && timers_.begin()->first.first <= now) {
            due.push_back(std::move(timers_.begin()->second));
            timers_.erase(timers_.begin());
        }
        // Re-armed also when the wake-up it was armed for has passed with nothing due (that timer
        // was taken back): a stale time in the past would keep later timers from arming it.
        if (!due.empty() || armedFor_ <= now || (!timers_.empty() && timers_.begin()->first.first != armedFor_))
            armTimerLocked();
    }
    for (auto& action : due) action();
}
