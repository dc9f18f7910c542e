#pragma once

// Tracks a set of blocks or tasks: enter() and leave() count them; wait() or notify() learn
// when the count is back to zero. Copies share one group, so a block can carry it along.

#include <functional>
#include <memory>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"

class DispatchGroup {
public:
    DispatchGroup();

    void enter();
    // Leaving more often than entering raises NSInternalInconsistencyException.
    void leave();
    // Posts the block on the queue as a member of the group.
    void async(const DispatchQueuePtr& queue, std::function<void()> block);
    // Waits until every member has finished, or for the seconds (wall clock); answers whether
    // all finished.
    bool wait(double timeoutSeconds = DispatchTimeForever);
    // Posts the block on the queue once every member has finished (at once when none is left).
    void notify(const DispatchQueuePtr& queue, std::function<void()> block);

private:
    struct State;
    std::shared_ptr<State> state_;
};
