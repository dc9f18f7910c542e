/*
 * Posts blocks to the main run loop; a sync from another thread waits on a stack-held Handover
 * that the posted block signals.
 */
#include "platform/dispatch/MainQueue.h"

#include <exception>

#include "platform/dispatch/Handover.h"
#include "platform/dispatch/QueueFrame.h"
#include "platform/dispatch/RunLoop.h"

MainQueue::MainQueue() : DispatchQueue("com.apple.main-thread") {}

void MainQueue::async(std::function<void()> block) { RunLoop::main().postMainQueueBlock(std::move(block)); }

void MainQueue::sync(std::function<void()> block) {
    if (isMainThread()) {
        QueueFrame frame(this);
        block();
        return;
    }
    Handover done;
    std::exception_ptr escaped;
    async([&] {
        try {
            block();
        } catch (...) {
            // Held back so that the signal is still given; the waiting caller rethrows it.
            escaped = std::current_exception();
        }
        done.signal();
    });
    done.wait();
    if (escaped) std::rethrow_exception(escaped);
}
