/*
 * Builds each line from a date, a bracketed label and the message text. The label comes from a
 * queue with a telling name, else from a thread with a name of its own, else from the thread id in
 * hex; replacements apply to the first two and the width limits to all three. The callbacks from
 * loggers keep a count that decides whether dates use the instance's own formatter or one per
 * thread.
 */
#include "webserver/logging/DispatchQueueLogFormatter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/foundation/UTF16.h"

namespace {

// Labels of the platform's global queues, which say nothing about who logged: the classic
// ones and those this platform gives its own global queues.
constexpr const char* globalQueueLabels[] = {
    "com.apple.root.low-priority",
    "com.apple.root.default-priority",
    "com.apple.root.high-priority",
    "com.apple.root.low-overcommit-priority",
    "com.apple.root.default-overcommit-priority",
    "com.apple.root.high-overcommit-priority",
    "com.apple.root.user-initiated-qos",
    "com.apple.root.default-qos",
    "com.apple.root.utility-qos",
    "com.apple.root.background-qos",
};

bool isGlobalQueueLabel(const std::string& label) {
    return std::any_of(std::begin(globalQueueLabels), std::end(globalQueueLabels),
                       [&](const char* global) { return label == global; });
}

// A thread nobody named carries the name of the process (Linux hands it down from the thread
// that started it), which tells nothing either.
const std::string& inheritedThreadName() {
    // Read once, on the first call. If the file cannot be read the name stays empty, and every
    // non-empty thread name then counts as a given one.
    static const std::string name = [] {
        std::string comm;
        std::ifstream file("/proc/self/comm");
        std::getline(file, comm);
        return comm;
    }();
    return name;
}

NSDateFormatter makeDateFormatter(const std::string& pattern) {
    NSDateFormatter formatter;
    formatter.setDateFormat(pattern);
    return formatter;
}

}  // namespace

// dateFormatString_ is declared before the date formatter in the class and so is initialised
// first; swapping the two would read a string not yet constructed.
DispatchQueueLogFormatter::DispatchQueueLogFormatter()
    : threadUnsafeDateFormatter_(std::make_unique<NSDateFormatter>(makeDateFormatter(dateFormatString_))) {
    replacements_["com.apple.main-thread"] = "main";
}

std::optional<std::string> DispatchQueueLogFormatter::replacementStringForQueueLabel(const std::string& label) const {
    std::lock_guard guard(lock_);
    auto found = replacements_.find(label);
    if (found == replacements_.end()) return std::nullopt;
    return found->second;
}

void DispatchQueueLogFormatter::setReplacementString(std::optional<std::string> replacement,
                                                     const std::string& forQueueLabel) {
    std::lock_guard guard(lock_);
    if (replacement)
        replacements_[forQueueLabel] = std::move(*replacement);
    else
        replacements_.erase(forQueueLabel);
}

std::string DispatchQueueLogFormatter::stringFromDate(Date date) {
    if (atomicLoggerCount_.load() > 1) {
        // Shared by every formatter of this kind on the thread, each thread with its own.
        thread_local std::unique_ptr<NSDateFormatter> perThread;
        // The pattern is the same in every instance, so a formatter made by one serves the others
        // on this thread.
        if (!perThread) perThread = std::make_unique<NSDateFormatter>(makeDateFormatter(dateFormatString_));
        return perThread->stringFromDate(date);
    }
    return threadUnsafeDateFormatter_->stringFromDate(date);
}

std::string DispatchQueueLogFormatter::queueThreadLabelForLogMessage(const LogMessage& message) {
    std::string label;
    const bool useQueueLabel = message.queueLabel && !isGlobalQueueLabel(*message.queueLabel);
    const bool useThreadName = !useQueueLabel && !message.threadName.empty() &&
                               message.threadName != inheritedThreadName();
    if (useQueueLabel || useThreadName) {
        label = useQueueLabel ? *message.queueLabel : message.threadName;
        if (auto replacement = replacementStringForQueueLabel(label)) label = std::move(*replacement);
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%x", message.machThreadID);
        label = text;
    }
    // Each limit is read once, so the comparison and the cut use the same value even when a setter
    // runs in between.
    const std::uint64_t maximum = maxQueueLength_;
    const std::uint64_t minimum = minQueueLength_;
    const std::size_t length = utf16Length(label);
    // With a maximum of 8 and a minimum of 6, "network-io" (10 units) is cut to "network-", and
    // "main" (4 units) gets two spaces.
    if (maximum > 0 && length > maximum)
        label = substringWithUTF16Range(label, NSMakeRange(0, std::size_t(maximum)));
    else if (length < minimum)
        label.append(std::size_t(minimum) - length, ' ');
    return label;
}

std::optional<std::string> DispatchQueueLogFormatter::formatLogMessage(const LogMessage& message) {
    return stringFromDate(message.timestamp) + " [" + queueThreadLabelForLogMessage(message) + "] " + message.logMsg;
}

// AbstractLogger::setLogFormatter pairs this with willRemoveFromLogger when the formatter is
// replaced, which takes the increment back.
void DispatchQueueLogFormatter::didAddToLogger(Logger&) { ++atomicLoggerCount_; }

void DispatchQueueLogFormatter::willRemoveFromLogger(Logger&) { --atomicLoggerCount_; }
