#pragma once

// Event sources that run a handler on a target queue.
//
// - timer: fires at a start delay, then every interval (one shot when the interval is
//   DispatchTimeForever). Delays and intervals are the program's seconds, scaled by TimeScale.
//   The event data is the number of times it fired since the handler last ran. The leeway is
//   accepted and never used to fire later.
// - read: the descriptor has something to read. The event data is the count of bytes
//   readable (FIONREAD); 0 means end of file (or an error the next read reports). A regular file
//   is always readable and its data is the bytes left after the current offset. On a listening
//   socket the data is the count of connections waiting when the system tells it (TCP), else 1:
//   the handler should accept until accept() reports EAGAIN, stopping after a cap of its own
//   (say 64) so that one busy listener cannot hold the queue; the source fires again for the rest.
// - write: the descriptor can take more bytes. The data is an estimate of the room in the
//   send buffer of a socket, else 1.
//
// As on the platform: a source is created suspended, resume() starts it; suspend() and
// resume() nest (resuming more often than suspending raises NSInternalInconsistencyException).
// A readiness is reported again as long as it holds, once the handler has returned. cancel()
// stops events; the cancel handler then runs once on the target queue, after the last event
// handler (a suspended source runs it when resumed). A descriptor source never closes its
// descriptor: the owner closes it in or after the cancel handler. A source is kept alive by
// its owner; a cancelled one lives on until its cancel handler has run.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/dispatch/Reactor.h"

class DispatchSource;
using DispatchSourcePtr = std::shared_ptr<DispatchSource>;

class DispatchSource : public std::enable_shared_from_this<DispatchSource> {
public:
    static DispatchSourcePtr timer(DispatchQueuePtr queue);
    static DispatchSourcePtr read(int fd, DispatchQueuePtr queue);
    static DispatchSourcePtr write(int fd, DispatchQueuePtr queue);

    ~DispatchSource();
    DispatchSource(const DispatchSource&) = delete;
    DispatchSource& operator=(const DispatchSource&) = delete;

    void setEventHandler(std::function<void()> handler);
    void setCancelHandler(std::function<void()> handler);
    // Timer sources: first fire `start` seconds from now (never while it is
    // DispatchTimeForever), then every `interval` seconds. Replaces an earlier setting.
    void setTimer(double start, double interval = DispatchTimeForever, double leeway = 0);

    void resume();
    void suspend();
    void cancel();
    bool isCancelled() const;

    // The data of the event being handled (see above).
    unsigned long data() const { return data_.load(std::memory_order_relaxed); }
    // The descriptor of a read or write source; -1 for a timer.
    int handle() const { return fd_; }

private:
    enum class Kind { Timer, Read, Write };
    using SteadyClock = std::chrono::steady_clock;
    using Handler = std::shared_ptr<const std::function<void()>>;

    DispatchSource(Kind kind, int fd, DispatchQueuePtr queue);
    friend class Reactor;

    void descriptorReady();
    void timerFired(std::uint64_t token);
    void armLocked();
    void unscheduleLocked();
    void collectFiresLocked(SteadyClock::time_point now);
    void postLocked();
    void deliver();
    void cancelIfDoneLocked();
    unsigned long measureLocked() const;

    const Kind kind_;
    const int fd_;
    const DispatchQueuePtr queue_;

    mutable std::mutex mutex_;  // guards everything below
    Handler eventHandler_;
    Handler cancelHandler_;
    int suspendCount_ = 1;
    bool cancelled_ = false;
    bool cancelHandlerPosted_ = false;
    bool posted_ = false;  // an event is on its way to the queue or being handled
    // Descriptor sources.
    bool watched_ = false;
    bool alwaysReady_ = false;  // a regular file: nothing to wait for
    // Timer sources.
    std::optional<SteadyClock::time_point> deadline_;
    SteadyClock::duration interval_{};  // zero for one shot
    std::uint64_t timerToken_ = 0;  // tells the reactor's stale wake-ups from the current one
    Reactor::TimerHandle scheduled_;  // the reactor's wake-up for the current deadline
    unsigned long fires_ = 0;

    std::atomic<unsigned long> data_{0};
};
