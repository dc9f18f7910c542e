#include "foundation/MessageRecorder.h"

#include "platform/foundation/ErrorLog.h"

void MessageRecorder::present(const MessageAlert& alert) {
    logLine(alert.title + ": " + alert.message);
    std::lock_guard lock(mutex_);
    messages_.push_back(alert);
    if (messages_.size() > capacity) messages_.pop_front();
}

std::vector<MessageAlert> MessageRecorder::messages() const {
    std::lock_guard lock(mutex_);
    return {messages_.begin(), messages_.end()};
}

void MessageRecorder::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}
