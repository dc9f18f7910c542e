#pragma once

// The main queue: its blocks are run by the main thread's run loop, in every mode.

#include "platform/dispatch/DispatchQueue.h"

class MainQueue final : public DispatchQueue {
public:
    MainQueue();

    void async(std::function<void()> block) override;
    // From the main thread the block runs at once; from any other thread the caller waits
    // until the main run loop has run it.
    void sync(std::function<void()> block) override;
};
