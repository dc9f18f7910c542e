#include "bridge/BackgroundTask.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

namespace {

struct Tasks {
    std::mutex mutex;  // guards both members: operations begin and end their tasks on the network thread
    std::map<BackgroundTaskIdentifier, std::function<void()>> handlers;
    BackgroundTaskIdentifier next = 1;
};

Tasks& tasks() {
    static Tasks* shared = new Tasks();
    return *shared;
}

}  // namespace

BackgroundTaskIdentifier BackgroundTask::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    std::lock_guard lock(tasks().mutex);
    const BackgroundTaskIdentifier identifier = tasks().next++;
    tasks().handlers[identifier] = std::move(handler);
    return identifier;
}

void BackgroundTask::endBackgroundTask(BackgroundTaskIdentifier identifier) {
    std::lock_guard lock(tasks().mutex);
    tasks().handlers.erase(identifier);
}

std::size_t BackgroundTask::activeCount() {
    std::lock_guard lock(tasks().mutex);
    return tasks().handlers.size();
}

void BackgroundTask::expireAll() {
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(tasks().mutex);
        for (const auto& [identifier, handler] : tasks().handlers)
            if (handler) handlers.push_back(handler);
    }
    for (auto& handler : handlers) DispatchQueue::main()->async(handler);
}
