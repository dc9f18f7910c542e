#include "platform/ui/MemoryPressure.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/ProcessEnd.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"

namespace {

std::string systemError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

}  // namespace

void MemoryPressure::startMonitoring() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Never destroyed: the thread is stopped when the process ends, before the statics go.
        auto* monitor = new std::shared_ptr<MemoryPressure>(make());
        (*monitor)->startAfter(monitoringDelay);
        ProcessEnd::addStop([monitor](ProcessEnd::Deadline) {
            (*monitor)->stop();
            return true;
        });
    });
}

std::shared_ptr<MemoryPressure> MemoryPressure::make(std::string path) {
    return std::shared_ptr<MemoryPressure>(new MemoryPressure(std::move(path)));
}

MemoryPressure::MemoryPressure(std::string path) : path_(std::move(path)) {}

MemoryPressure::~MemoryPressure() {
    stop();
    reapKeeper();
}

bool MemoryPressure::start(std::string* why) {
    if (isRunning()) return true;
    reapKeeper();
    if (!openTrigger(why)) return false;
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        if (why) *why = systemError("eventfd", errno);
        ::close(descriptor_);
        descriptor_ = -1;
        return false;
    }
    // The keeper is made on the thread, so that the start waits for no process.
    thread_ = std::thread([this] {
        startKeeper();
        watch();
    });
    return true;
}

void MemoryPressure::startAfter(double seconds) {
    if (isRunning()) return;
    reapKeeper();
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        logLine(systemError("stelvane: memory pressure: eventfd", errno));
        return;
    }
    thread_ = std::thread([this, seconds] {
        // Where the kernel offers no trigger the thread just ends, as start() answers false.
        if (!waitUnlessStopped(seconds) || !openTrigger(nullptr)) return;
        startKeeper();
        watch();
    });
}

bool MemoryPressure::openTrigger(std::string* why) {
    auto fail = [&](std::string reason) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = -1;
        if (why) *why = std::move(reason);
        return false;
    };
    descriptor_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (descriptor_ < 0) return fail(systemError(path_, errno));
    // With its terminating NUL: the kernel takes the last byte written for one.
    const std::size_t length = std::strlen(trigger) + 1;
    ssize_t written;
    do written = ::write(descriptor_, trigger, length);
    while (written < 0 && errno == EINTR);
    if (written < 0) return fail(systemError(path_ + " refused the trigger", errno));
    if (std::size_t(written) != length) return fail(path_ + " took part of the trigger");
    return true;
}

bool MemoryPressure::waitUnlessStopped(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return true;
        pollfd wait = {wake_, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(std::min<std::chrono::milliseconds::rep>(left.count(), INT32_MAX)));
        if (ready > 0) return false;
        if (ready < 0 && errno != EINTR) {
            logLine(systemError("stelvane: memory pressure: poll", errno));
            return false;
        }
    }
}

// Whoever closes the last descriptor of a trigger waits while the kernel releases it, 8 to 28 ms
// (it waits out a grace period of its own), and a process that ends holding it waits just the
// same before its parent sees it end. So a small program in a session of its own holds a
// second descriptor of the trigger: ours then closes at once, and the keeper, reading its
// lifeline until our end closes, ends and pays for the release where nobody waits on it.
// It is spawned, not forked: a copy of this process would share its pages copy-on-write for as
// long as it lived, and every first write to a page here would then cost a fault and a copy.
// Without a keeper (nothing could be spawned) the warning works the same and only the close
// waits.
void MemoryPressure::startKeeper() {
    // A lifeline and a trigger above the three standard descriptors and the keeper's own 3, so
    // that moving them into place cannot clobber one with the other.
    int lifeline[2];
    if (::pipe2(lifeline, O_CLOEXEC) != 0) return;
    const int readEnd = ::fcntl(lifeline[0], F_DUPFD_CLOEXEC, 10);
    lifeline_ = ::fcntl(lifeline[1], F_DUPFD_CLOEXEC, 10);
    const int trigger = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 10);
    ::close(lifeline[0]);
    ::close(lifeline[1]);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Its input is the lifeline; its output goes nowhere; it holds the trigger as 3 and nothing
    // else, since whoever started the program may wait for the end of the program's output.
    posix_spawn_file_actions_adddup2(&actions, readEnd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, trigger, 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    // A session of its own, so that a terminal's interrupt meant for the program does not end it
    // first; deaf to signals, with the default handling of all.
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char program[] = "/bin/cat";
    char* arguments[] = {program, nullptr};
    char* environment[] = {nullptr};
    pid_t keeper = -1;
    const bool spawned = readEnd >= 0 && lifeline_ >= 0 && trigger >= 0 &&
                         ::posix_spawn(&keeper, program, &actions, &attributes, arguments, environment) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (readEnd >= 0) ::close(readEnd);
    if (trigger >= 0) ::close(trigger);
    if (!spawned) {
        if (lifeline_ >= 0) ::close(lifeline_);
        lifeline_ = -1;
        return;
    }
    keeper_ = keeper;
}

// A keeper that has ended is reaped here; one still holding on is left to end by itself (and to
// be reaped by whoever inherits it if this process ends first).
void MemoryPressure::reapKeeper() {
    if (keeper_ > 0 && ::waitpid(keeper_, nullptr, WNOHANG) != 0) keeper_ = -1;
}

void MemoryPressure::stop() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(wake_);
    // The trigger before the lifeline: the keeper must still hold it when ours closes.
    if (descriptor_ >= 0) ::close(descriptor_);
    if (lifeline_ >= 0) ::close(lifeline_);
    wake_ = descriptor_ = lifeline_ = -1;
}

void MemoryPressure::watch() {
    for (;;) {
        pollfd waits[2] = {{descriptor_, POLLPRI, 0}, {wake_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            logLine(systemError("stelvane: memory pressure: poll", errno));
            return;
        }
        if (waits[1].revents) return;
        // The kernel clears the event as it reports it.
        if (waits[0].revents & POLLPRI) reportPressure();
        if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            logLine("stelvane: memory pressure: " + path_ + " stopped reporting");
            return;
        }
    }
}

void MemoryPressure::reportPressure() {
    if (reportQueued_.exchange(true)) return;
    DispatchQueue::main()->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->reportQueued_ = false;
            self->warnIfDue();
        }
    });
}

void MemoryPressure::warnIfDue() {
    const auto now = ProgramTime::now();
    if (lastWarning_ && now - *lastWarning_ < std::chrono::duration<double>(minimumInterval)) return;
    lastWarning_ = now;
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidReceiveMemoryWarningNotification);
}
