/*
 * Keeps context numbers in a hash set, with each operation holding the mutex for its whole length;
 * adding a present number or removing an absent one changes nothing.
 */
#include "webserver/logging/LoggingContextSet.h"

void LoggingContextSet::addToSet(std::int32_t loggingContext) {
    std::lock_guard lock(mutex_);
    set_.insert(loggingContext);
}

void LoggingContextSet::removeFromSet(std::int32_t loggingContext) {
    std::lock_guard lock(mutex_);
    set_.erase(loggingContext);
}

std::vector<std::int32_t> LoggingContextSet::currentSet() const {
    // The copy is made under the lock, so later changes do not reach the caller's vector.
    std::lock_guard lock(mutex_);
    return std::vector<std::int32_t>(set_.begin(), set_.end());
}

bool LoggingContextSet::isInSet(std::int32_t loggingContext) const {
    std::lock_guard lock(mutex_);
    return set_.count(loggingContext) != 0;
}
