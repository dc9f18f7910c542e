#include "platform/dispatch/GlobalQueue.h"

#include "platform/dispatch/QueueFrame.h"
#include "platform/dispatch/ThreadPool.h"

GlobalQueue::GlobalQueue(std::string label, Priority priority) : DispatchQueue(std::move(label)), priority_(priority) {}

void GlobalQueue::async(std::function<void()> block) {
    ThreadPool::shared().submit(int(priority_), ThreadPool::Work{std::move(block), this});
}

void GlobalQueue::sync(std::function<void()> block) {
    QueueFrame frame(this);
    block();
}
