#pragma once

// The time-out of a socket's current read or write. Reads and writes come and go at every
// request, most of them long before their time is up, so the deadline does not take its timer
// out of the reactor and put it back each time: one timer per deadline, made on first use,
// stays armed for the earliest time it was given; when it fires it either finds the deadline
// past (and reports it) or sets itself for the deadline that replaced it. Used on the socket
// queue only.

#include <chrono>
#include <functional>
#include <optional>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSource.h"

class AsyncSocketDeadline {
public:
    // `expired` runs on the queue once a deadline set has passed.
    AsyncSocketDeadline(DispatchQueuePtr queue, std::function<void()> expired);
    ~AsyncSocketDeadline();
    AsyncSocketDeadline(const AsyncSocketDeadline&) = delete;
    AsyncSocketDeadline& operator=(const AsyncSocketDeadline&) = delete;

    // From now, in the program's seconds (scaled by TimeScale); replaces the deadline before.
    void set(double seconds);
    // No deadline until the next set.
    void clear() { due_.reset(); }

private:
    using SteadyClock = std::chrono::steady_clock;

    void arm(SteadyClock::time_point when);
    void fired();

    DispatchQueuePtr queue_;
    std::function<void()> expired_;
    DispatchSourcePtr timer_;
    std::optional<SteadyClock::time_point> due_;
    // When the timer fires next; none while it waits for nothing.
    std::optional<SteadyClock::time_point> armedFor_;
};
