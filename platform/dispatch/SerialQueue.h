#pragma once

// A serial queue: blocks run one at a time in the order posted, drained in batches by one pool
// thread at a time, or by blocks posted to its target queue. A sync caller waits for its turn in
// the line and then runs its block on its own thread while the queue (and its target, through a
// sync onto it) is held for it.

#include <mutex>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

class Handover;

class SerialQueue final : public DispatchQueue {
public:
    explicit SerialQueue(std::string label, DispatchQueuePtr target = nullptr);

    void async(std::function<void()> block) override;
    void sync(std::function<void()> block) override;
    const DispatchQueue* targetQueue() const override { return target_.get(); }

private:
    struct Item {
        std::function<void()> block;
        Handover* syncCaller = nullptr;  // set for a sync caller's place in the line
    };

    void scheduleLocked();
    void submitDrain();
    void drain();
    void release();

    const DispatchQueuePtr target_;
    std::mutex mutex_;  // guards pending_, active_ and keepAlive_
    std::vector<Item> pending_;
    // Held by a drainer or a sync caller, or a drainer is on its way.
    bool active_ = false;
    // The queue outlives its last owner while blocks are pending.
    std::shared_ptr<DispatchQueue> keepAlive_;
    // The batch being run; touched only by whoever holds the queue.
    std::vector<Item> batch_;
};
