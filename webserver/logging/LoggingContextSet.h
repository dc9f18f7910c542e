#pragma once

// A set of context numbers that may be changed from any thread while loggers read it.

#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

class LoggingContextSet {
public:
    void addToSet(std::int32_t loggingContext);
    void removeFromSet(std::int32_t loggingContext);
    // In no particular order.
    std::vector<std::int32_t> currentSet() const;
    bool isInSet(std::int32_t loggingContext) const;

private:
    mutable std::mutex mutex_;  // guards set_: changed by callers, read by every logger's queue
    std::unordered_set<std::int32_t> set_;
};
