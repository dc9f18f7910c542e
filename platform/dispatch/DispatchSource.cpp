#include "platform/dispatch/DispatchSource.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dispatch/PendingWork.h"
#include "platform/dispatch/Reactor.h"
#include "platform/dispatch/UncaughtException.h"
#include "platform/foundation/Clock.h"

namespace {

// A repeating timer scaled down to nothing still leaves the queue room to breathe.
constexpr auto shortestSourceInterval = std::chrono::microseconds(100);

Reactor::Direction directionOf(bool read) { return read ? Reactor::Direction::Read : Reactor::Direction::Write; }

}  // namespace

DispatchSourcePtr DispatchSource::timer(DispatchQueuePtr queue) {
    return DispatchSourcePtr(new DispatchSource(Kind::Timer, -1, std::move(queue)));
}

DispatchSourcePtr DispatchSource::read(int fd, DispatchQueuePtr queue) {
    return DispatchSourcePtr(new DispatchSource(Kind::Read, fd, std::move(queue)));
}

DispatchSourcePtr DispatchSource::write(int fd, DispatchQueuePtr queue) {
    return DispatchSourcePtr(new DispatchSource(Kind::Write, fd, std::move(queue)));
}

DispatchSource::DispatchSource(Kind kind, int fd, DispatchQueuePtr queue)
    : kind_(kind), fd_(fd), queue_(queue ? std::move(queue) : DispatchQueue::global()) {}

DispatchSource::~DispatchSource() {
    if (watched_) Reactor::shared().unwatch(fd_, directionOf(kind_ == Kind::Read));
    if (scheduled_.order != 0) Reactor::shared().unschedule(scheduled_);
}

void DispatchSource::setEventHandler(std::function<void()> handler) {
    Handler shared = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
    std::lock_guard lock(mutex_);
    if (!cancelled_) eventHandler_.swap(shared);
}

void DispatchSource::setCancelHandler(std::function<void()> handler) {
    Handler shared = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
    std::lock_guard lock(mutex_);
    if (!cancelHandlerPosted_) cancelHandler_.swap(shared);
}

void DispatchSource::setTimer(double start, double interval, double leeway) {
    if (kind_ != Kind::Timer) return;
    std::lock_guard lock(mutex_);
    deadline_.reset();
    if (std::isfinite(start)) deadline_ = ProgramTime::now() + TimeScale::scaled(start);
    interval_ = SteadyClock::duration::zero();
    if (std::isfinite(interval) && interval > 0)
        interval_ = std::max<SteadyClock::duration>(TimeScale::scaled(interval), shortestSourceInterval);
    fires_ = 0;
    ++timerToken_;
    unscheduleLocked();
    if (suspendCount_ == 0 && !cancelled_ && !posted_) armLocked();
}

void DispatchSource::resume() {
    std::lock_guard lock(mutex_);
    if (suspendCount_ == 0)
        NSException::raise(NSInternalInconsistencyException, "DispatchSource resumed more often than it was suspended");
    if (--suspendCount_ > 0) return;
    if (cancelled_)
        cancelIfDoneLocked();
    else if (!posted_)
        armLocked();
}

void DispatchSource::suspend() {
    std::lock_guard lock(mutex_);
    ++suspendCount_;
}

void DispatchSource::cancel() {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    ++timerToken_;
    unscheduleLocked();
    if (watched_) {
        Reactor::shared().unwatch(fd_, directionOf(kind_ == Kind::Read));
        watched_ = false;
    }
    cancelIfDoneLocked();
}

bool DispatchSource::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// Running (resumed, not cancelled) with no event on its way: wait for the next one.
void DispatchSource::armLocked() {
    if (kind_ == Kind::Timer) {
        collectFiresLocked(ProgramTime::now());
        if (fires_ > 0) {
            postLocked();
        } else if (deadline_) {
            const std::uint64_t token = ++timerToken_;
            unscheduleLocked();
            scheduled_ = Reactor::shared().schedule(*deadline_, [weak = weak_from_this(), token] {
                if (auto source = weak.lock()) source->timerFired(token);
            });
        }
        return;
    }
    if (alwaysReady_) {
        postLocked();
    } else if (watched_) {
        Reactor::shared().rearm(fd_, directionOf(kind_ == Kind::Read));
    } else {
        const int error = Reactor::shared().watch(fd_, directionOf(kind_ == Kind::Read), shared_from_this());
        if (error == 0) {
            watched_ = true;
        } else if (error == EPERM) {
            alwaysReady_ = true;
            postLocked();
        }
        // Any other error (a descriptor that is not open) leaves the source silent.
    }
}

void DispatchSource::unscheduleLocked() {
    if (scheduled_.order == 0) return;
    Reactor::shared().unschedule(scheduled_);
    scheduled_ = {};
}

void DispatchSource::collectFiresLocked(SteadyClock::time_point now) {
    if (!deadline_ || *deadline_ > now) return;
    if (interval_ > SteadyClock::duration::zero()) {
        const auto missed = (now - *deadline_) / interval_;
        fires_ += static_cast<unsigned long>(missed + 1);
        *deadline_ += interval_ * (missed + 1);
    } else {
        fires_ += 1;
        deadline_.reset();
    }
}

void DispatchSource::timerFired(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    if (token != timerToken_ || cancelled_) return;
    scheduled_ = {};  // it has run
    // While suspended the fires wait: resume collects them.
    if (suspendCount_ == 0 && !posted_) armLocked();
}

void DispatchSource::descriptorReady() {
    std::lock_guard lock(mutex_);
    // A source suspended since it was armed asks again when resumed.
    if (cancelled_ || suspendCount_ > 0 || posted_) return;
    postLocked();
}

// A source lives as long as its owner wants: its events count as no work, even those posted
// from a block that counts (a file always readable would keep the loop busy for ever).
void DispatchSource::postLocked() {
    posted_ = true;
    PendingWork::Scope uncounted(false);
    queue_->async([self = shared_from_this()] { self->deliver(); });
}

void DispatchSource::deliver() {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || suspendCount_ > 0) {
            posted_ = false;
            cancelIfDoneLocked();
            return;
        }
        if (kind_ == Kind::Timer) {
            data_.store(fires_, std::memory_order_relaxed);
            fires_ = 0;
        } else {
            data_.store(measureLocked(), std::memory_order_relaxed);
        }
        handler = eventHandler_;
    }
    if (handler) {
        // The event counts as nothing, but what its handler starts carries on what the event
        // brought (a reply read, build output taken) and has an end: it counts as other work does.
        PendingWork::Scope counting(true);
        performCallout(*handler);
    }
    std::lock_guard lock(mutex_);
    posted_ = false;
    if (cancelled_)
        cancelIfDoneLocked();
    else if (suspendCount_ == 0)
        armLocked();
}

void DispatchSource::cancelIfDoneLocked() {
    if (!cancelled_ || posted_ || suspendCount_ > 0 || cancelHandlerPosted_) return;
    cancelHandlerPosted_ = true;
    // The handlers go with the cancellation, and with them any cycle through the source.
    eventHandler_.reset();
    queue_->async([self = shared_from_this(), handler = std::move(cancelHandler_)] {
        if (handler) (*handler)();
    });
}

unsigned long DispatchSource::measureLocked() const {
    if (kind_ == Kind::Read) {
        if (alwaysReady_) {
            struct stat status {};
            const off_t offset = lseek(fd_, 0, SEEK_CUR);
            if (fstat(fd_, &status) != 0 || offset < 0) return 0;
            return status.st_size > offset ? static_cast<unsigned long>(status.st_size - offset) : 0;
        }
        int readable = 0;
        if (ioctl(fd_, FIONREAD, &readable) == 0) return static_cast<unsigned long>(std::max(readable, 0));
        // A listening socket has no bytes to count; TCP tells how many connections wait.
        tcp_info info{};
        socklen_t length = sizeof info;
        if (getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_state == TCP_LISTEN)
            return std::max<unsigned long>(info.tcpi_unacked, 1);
        return 1;
    }
    int queued = 0;
    int buffer = 0;
    socklen_t length = sizeof buffer;
    if (ioctl(fd_, TIOCOUTQ, &queued) == 0 && getsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &buffer, &length) == 0)
        return static_cast<unsigned long>(std::max(buffer - queued, 1));
    return 1;
}
