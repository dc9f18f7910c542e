#include "webserver/socket/AsyncSocketDeadline.h"

#include "platform/foundation/Clock.h"

AsyncSocketDeadline::AsyncSocketDeadline(DispatchQueuePtr queue, std::function<void()> expired)
    : queue_(std::move(queue)), expired_(std::move(expired)) {}

AsyncSocketDeadline::~AsyncSocketDeadline() {
    if (timer_) timer_->cancel();
}

void AsyncSocketDeadline::set(double seconds) {
    due_ = SteadyClock::now() + TimeScale::scaled(seconds);
    if (!armedFor_ || *armedFor_ > *due_) arm(*due_);
}

void AsyncSocketDeadline::arm(SteadyClock::time_point when) {
    if (!timer_) {
        timer_ = DispatchSource::timer(queue_);
        // The owner cancels the timer (at its destruction, on the queue) before it goes.
        timer_->setEventHandler([this] { fired(); });
        timer_->resume();
    }
    const double unit = std::chrono::duration<double>(TimeScale::scaled(1.0)).count();
    const double left = std::chrono::duration<double>(when - SteadyClock::now()).count();
    timer_->setTimer(unit > 0 && left > 0 ? left / unit : 0);
    armedFor_ = when;
}

void AsyncSocketDeadline::fired() {
    armedFor_.reset();
    if (!due_) return;
    if (*due_ > SteadyClock::now()) {
        arm(*due_);
        return;
    }
    due_.reset();
    // The owner may drop this deadline in answer (closing the socket): nothing of it is used
    // after the call.
    const auto expired = expired_;
    expired();
}
