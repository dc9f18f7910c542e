#include "platform/foundation/Clock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

std::atomic<double> scaleFactor{1.0};

// Guards the pinned time; it is read from any thread.
std::mutex pinnedMutex;
std::optional<Date> pinned;

}  // namespace

double TimeScale::factor() { return scaleFactor.load(std::memory_order_relaxed); }

void TimeScale::setFactor(double factor) {
    scaleFactor.store(std::isfinite(factor) && factor > 0 ? factor : 0.0, std::memory_order_relaxed);
}

std::chrono::steady_clock::duration TimeScale::scaled(double seconds) {
    if (!(seconds > 0)) return std::chrono::steady_clock::duration::zero();
    const double wall = seconds * factor();
    // Beyond a century is "never" for any delay the program sets.
    const double capped = std::min(wall, 3.2e9);
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(capped));
}

Date Clock::now() {
    {
        std::lock_guard lock(pinnedMutex);
        if (pinned) return *pinned;
    }
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return Date{std::chrono::duration<double>(since).count()};
}

void Clock::pin(Date date) {
    std::lock_guard lock(pinnedMutex);
    pinned = date;
}

void Clock::advance(double seconds) {
    std::lock_guard lock(pinnedMutex);
    if (!pinned) pinned = Date{std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()};
    pinned->secondsSince1970 += seconds;
}

void Clock::unpin() {
    std::lock_guard lock(pinnedMutex);
    pinned.reset();
}

bool Clock::isPinned() {
    std::lock_guard lock(pinnedMutex);
    return pinned.has_value();
}
