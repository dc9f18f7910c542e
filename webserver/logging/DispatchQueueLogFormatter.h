#pragma once

// Puts the time and the name of the queue or thread that logged in front of each message:
// "2024-05-01 12:00:00:250 [main] text". Queue labels may be replaced by shorter names (the
// main queue shows as "main") and cut or padded to fixed widths. The platform's global queues
// name nothing: a message from one of them shows its thread's name, else its thread id.
//
// One formatter may serve several loggers, and so run on several queues at once: the
// replacements are guarded, and the dates are then formatted with one formatter per thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/Value.h"
#include "webserver/logging/LogFormatter.h"

class DispatchQueueLogFormatter : public LogFormatter {
public:
    DispatchQueueLogFormatter();

    // Widths of the label in characters (UTF-16 units); 0 means no bound. Longer labels are
    // cut to the maximum; shorter ones are padded with spaces to the minimum.
    std::uint64_t minQueueLength() const { return minQueueLength_; }
    void setMinQueueLength(std::uint64_t length) { minQueueLength_ = length; }
    std::uint64_t maxQueueLength() const { return maxQueueLength_; }
    void setMaxQueueLength(std::uint64_t length) { maxQueueLength_ = length; }

    std::optional<std::string> replacementStringForQueueLabel(const std::string& label) const;
    // Nullopt removes the replacement.
    void setReplacementString(std::optional<std::string> replacement, const std::string& forQueueLabel);

    // "yyyy-MM-dd HH:mm:ss:SSS" in the device's locale and time zone.
    std::string stringFromDate(Date date);
    std::string queueThreadLabelForLogMessage(const LogMessage& message);
    std::optional<std::string> formatLogMessage(const LogMessage& message) override;

    void didAddToLogger(Logger& logger) override;
    void willRemoveFromLogger(Logger& logger) override;

private:
    const std::string dateFormatString_ = "yyyy-MM-dd HH:mm:ss:SSS";
    std::atomic<std::int32_t> atomicLoggerCount_{0};  // loggers on their own queues share one formatter
    // Used while the formatter serves one logger, on that logger's queue.
    const std::unique_ptr<NSDateFormatter> threadUnsafeDateFormatter_;
    mutable std::mutex lock_;  // guards replacements_: read by every logger's queue
    std::map<std::string, std::string> replacements_;
    std::atomic<std::uint64_t> minQueueLength_{0};  // set by callers anywhere, read by every logger's queue
    std::atomic<std::uint64_t> maxQueueLength_{0};  // set by callers anywhere, read by every logger's queue
};
