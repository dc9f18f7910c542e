/*
 * Keeps no list or lock of its own: async wraps the block as counted pending work for the pool,
 * and sync lets the block's exceptions reach the caller directly.
 */
#include "platform/dispatch/GlobalQueue.h"

#include "platform/dispatch/PendingWork.h"
#include "platform/dispatch/QueueFrame.h"
#include "platform/dispatch/ThreadPool.h"

GlobalQueue::GlobalQueue(std::string label, Priority priority) : DispatchQueue(std::move(label)), priority_(priority) {}

void GlobalQueue::async(std::function<void()> block) {
    ThreadPool::shared().submit(int(priority_),
                               ThreadPool::Work{PendingWork::counted(PendingWork::Kind::GlobalQueueBlock, std::move(block)), this});
}

void GlobalQueue::sync(std::function<void()> block) {
    QueueFrame frame(this);
    block();
}
