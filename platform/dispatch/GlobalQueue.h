#pragma once

// A global concurrent queue: its blocks go straight to the pool at the queue's priority.

#include "platform/dispatch/DispatchQueue.h"

class GlobalQueue final : public DispatchQueue {
public:
    GlobalQueue(std::string label, Priority priority);

    void async(std::function<void()> block) override;
    // Concurrent, so nothing to wait for: the block runs at once on the caller's thread.
    void sync(std::function<void()> block) override;

private:
    Priority priority_;
};
