/*
 * Keeps expiration handlers in a map under identifiers counted up from 1, so 0 stays free for
 * BackgroundTaskInvalid; a task counts as active until ending it erases its entry.
 */
#include "bridge/BackgroundTask.h"

#include <map>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

namespace {

// Main queue only.
struct Tasks {
    std::map<BackgroundTaskIdentifier, std::function<void()>> handlers;
    BackgroundTaskIdentifier next = 1;
};

Tasks& tasks() {
    static Tasks* shared = new Tasks();
    return *shared;
}

}  // namespace

BackgroundTaskIdentifier BackgroundTask::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    const BackgroundTaskIdentifier identifier = tasks().next++;
    tasks().handlers[identifier] = std::move(handler);
    return identifier;
}

void BackgroundTask::endBackgroundTask(BackgroundTaskIdentifier identifier) {
    if (!DispatchQueue::isMainThread()) {
        DispatchQueue::main()->async([identifier] { endBackgroundTask(identifier); });
        return;
    }
    tasks().handlers.erase(identifier);
}

std::size_t BackgroundTask::activeCount() { return tasks().handlers.size(); }

void BackgroundTask::expireAll() {
    // Handlers are copied out and posted, not run in the loop, so one that ends its own task
    // cannot disturb the iteration. The entries stay until ended.
    std::vector<std::function<void()>> handlers;
    for (const auto& [identifier, handler] : tasks().handlers)
        if (handler) handlers.push_back(handler);
    for (auto& handler : handlers) DispatchQueue::main()->async(handler);
}
