#pragma once

// A counting semaphore. Copies share one semaphore.

#include <memory>

#include "platform/dispatch/DispatchTime.h"

class DispatchSemaphore {
public:
    explicit DispatchSemaphore(long value = 0);

    void signal();
    // Takes one from the count, waiting for the seconds (wall clock) at most until there is one;
    // answers false when the time ran out.
    bool wait(double timeoutSeconds = DispatchTimeForever);

private:
    struct State;
    std::shared_ptr<State> state_;
};
