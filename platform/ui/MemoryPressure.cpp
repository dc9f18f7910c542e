#include "platform/ui/MemoryPressure.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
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
    thread_ = std::thread([this] { watch(); });
    return true;
}

void MemoryPressure::stop() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(wake_);
    ::close(descriptor_);
    wake_ = descriptor_ = -1;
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
