/*
 * Logs each alert, appends it to a bounded deque and gives readers a vector copy, which alerts
 * recorded later do not change.
 */
#include "foundation/MessageRecorder.h"

#include "platform/foundation/ErrorLog.h"

void MessageRecorder::present(const MessageAlert& alert) {
    logLine(alert.title + ": " + alert.message);
    messages_.push_back(alert);
    if (messages_.size() > capacity) messages_.pop_front();
}

std::vector<MessageAlert> MessageRecorder::messages() const {
    return {messages_.begin(), messages_.end()};
}

void MessageRecorder::clear() {
    messages_.clear();
}
