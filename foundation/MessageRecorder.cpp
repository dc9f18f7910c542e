#include "foundation/MessageRecorder.h"

#include <cstdio>

void MessageRecorder::present(const MessageAlert& alert) {
    std::fprintf(stderr, "%s: %s\n", alert.title.c_str(), alert.message.c_str());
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
