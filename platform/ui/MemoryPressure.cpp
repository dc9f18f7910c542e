#include "platform/ui/MemoryPressure.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/ProcessEnd.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"

namespace {

std::string systemError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// The keeper runs in a copy of a process that may have other threads, so it makes system calls
// only, through syscall(): no library state, no sanitizer hooks.
#define STELVANE_BARE_SYSCALLS_ONLY __attribute__((no_sanitize("address", "thread", "undefined")))

STELVANE_BARE_SYSCALLS_ONLY void closeRange(unsigned int first, unsigned int last) {
    if (::syscall(SYS_close_range, first, last, 0) == 0) return;
    // Before close_range (Linux 5.9): one by one, as far as descriptors go in practice.
    for (unsigned int fd = first; fd <= last && fd < 65536; ++fd) ::syscall(SYS_close, fd);
}

// Holds its copy of the trigger until the lifeline's other end closes (the monitor stopped, or
// its process ended), then ends. In a session of its own, so that a terminal's interrupt meant
// for the program does not end it first; deaf to signals, whose handlers are the program's; and
// holding nothing else, since a pipe of whoever started the program must not wait for it.
[[noreturn]] STELVANE_BARE_SYSCALLS_ONLY void keepTrigger(int trigger, int lifeline) {
    ::syscall(SYS_setsid);
    const unsigned int low = trigger < lifeline ? trigger : lifeline;
    const unsigned int high = trigger < lifeline ? lifeline : trigger;
    if (low > 0) closeRange(0, low - 1);
    if (high > low + 1) closeRange(low + 1, high - 1);
    closeRange(high + 1, ~0U);
    const unsigned long long everySignal = ~0ULL;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &everySignal, nullptr, sizeof everySignal);
    // Nothing is written to the lifeline: the wait ends when it closes.
    pollfd wait = {lifeline, POLLIN, 0};
    ::syscall(SYS_ppoll, &wait, 1, nullptr, nullptr, sizeof everySignal);
    ::syscall(SYS_exit_group, 0);
    __builtin_unreachable();
}

// In the child of the fork: forks the keeper and ends, so that the keeper is nobody's child here
// and nobody has to wait for its end.
[[noreturn]] STELVANE_BARE_SYSCALLS_ONLY void forkKeeper(int trigger, int lifeline) {
    if (::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0) == 0) keepTrigger(trigger, lifeline);
    ::syscall(SYS_exit_group, 0);
    __builtin_unreachable();
}

}  // namespace

bool MemoryPressure::startMonitoring(std::string* why) {
    struct Outcome {
        bool started = false;
        std::string why;
    };
    // Never destroyed: the thread is stopped when the process ends, before the statics go.
    static const Outcome* outcome = [] {
        auto* made = new Outcome();
        auto* monitor = new std::shared_ptr<MemoryPressure>(make());
        made->started = (*monitor)->start(&made->why);
        if (made->started)
            ProcessEnd::addStop([monitor](ProcessEnd::Deadline) {
                (*monitor)->stop();
                return true;
            });
        return made;
    }();
    if (why) *why = outcome->why;
    return outcome->started;
}

std::shared_ptr<MemoryPressure> MemoryPressure::make(std::string path) {
    return std::shared_ptr<MemoryPressure>(new MemoryPressure(std::move(path)));
}

MemoryPressure::MemoryPressure(std::string path) : path_(std::move(path)) {}

MemoryPressure::~MemoryPressure() { stop(); }

bool MemoryPressure::start(std::string* why) {
    auto fail = [&](std::string reason) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = -1;
        if (why) *why = std::move(reason);
        return false;
    };
    if (isRunning()) return true;
    descriptor_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (descriptor_ < 0) return fail(systemError(path_, errno));
    // With its terminating NUL: the kernel takes the last byte written for one.
    const std::size_t length = std::strlen(trigger) + 1;
    ssize_t written;
    do written = ::write(descriptor_, trigger, length);
    while (written < 0 && errno == EINTR);
    if (written < 0) return fail(systemError(path_ + " refused the trigger", errno));
    if (std::size_t(written) != length) return fail(path_ + " took part of the trigger");
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return fail(systemError("eventfd", errno));
    // The keeper is made on the thread, so that the start waits for no process.
    thread_ = std::thread([this] {
        startKeeper();
        watch();
    });
    return true;
}

// Whoever closes the last descriptor of a trigger waits while the kernel releases it, 8 to 28 ms
// (it waits out a grace period of its own), and a process that ends holding it waits just the
// same before its parent sees it end. So a small process of its own holds a second descriptor
// of the trigger: ours then closes at once, and the keeper, seeing our end of its lifeline close,
// ends and pays for the release where nobody waits on it. Without a keeper (no process could be
// made) the warning works the same and only the close waits.
void MemoryPressure::startKeeper() {
    int lifeline[2];
    if (::pipe2(lifeline, O_CLOEXEC) != 0) return;
    // Above the trigger: a process that ends without stop() closes its descriptors in order, so
    // the keeper still holds the trigger when ours closes.
    lifeline_ = ::fcntl(lifeline[1], F_DUPFD_CLOEXEC, descriptor_ + 1);
    ::close(lifeline[1]);
    if (lifeline_ < 0) {
        ::close(lifeline[0]);
        return;
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    // Without the fork handlers, which would wait for locks that other threads hold.
    const pid_t child = ::_Fork();
#else
    const pid_t child = ::fork();
#endif
    if (child == 0) forkKeeper(descriptor_, lifeline[0]);
    ::close(lifeline[0]);
    if (child < 0) {
        ::close(lifeline_);
        lifeline_ = -1;
        return;
    }
    int status;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

void MemoryPressure::stop() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(wake_);
    // The trigger before the lifeline: the keeper must still hold it when ours closes.
    ::close(descriptor_);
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
