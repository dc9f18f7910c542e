#include "platform/foundation/Clock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<double> scaleFactor{1.0};

using SteadyClock = std::chrono::steady_clock;

// The program's time is the steady clock plus this offset, which only grows (when manual
// time is left ahead of the steady clock), or the manual time while that is on.
std::atomic<SteadyClock::rep> programOffset{0};
std::atomic<bool> manualTime{false};
std::atomic<SteadyClock::rep> manualNow{0};

// Guards the observers of manual time; they are added once per subsystem.
std::mutex advanceObserversMutex;
std::vector<std::function<void()>>& advanceObservers() {
    static auto* observers = new std::vector<std::function<void()>>;  // lives for the process
    return *observers;
}

void tellAdvanceObservers() {
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(advanceObserversMutex);
        observers = advanceObservers();
    }
    for (const auto& observer : observers) observer();
}

SteadyClock::rep runningNow() { return SteadyClock::now().time_since_epoch().count() + programOffset.load(); }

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

ProgramTime::TimePoint ProgramTime::now() {
    return TimePoint(Duration(manualTime.load() ? manualNow.load() : runningNow()));
}

ProgramTime::TimePoint ProgramTime::steadyTimeFor(TimePoint programTime) {
    if (manualTime.load() || programTime == TimePoint::max()) return TimePoint::max();
    return programTime - Duration(programOffset.load());
}

bool ProgramTime::isManual() { return manualTime.load(); }

void ProgramTime::setManual(bool manual) {
    if (manual == manualTime.load()) return;
    if (manual) {
        manualNow.store(runningNow());
        manualTime.store(true);
        return;
    }
    const SteadyClock::rep behind = manualNow.load() - SteadyClock::now().time_since_epoch().count();
    if (behind > programOffset.load()) programOffset.store(behind);
    manualTime.store(false);
    tellAdvanceObservers();  // timers wait on the steady clock again
}

void ProgramTime::advance(Duration by) {
    if (!manualTime.load() || by <= Duration::zero()) return;
    manualNow.fetch_add(by.count());
    tellAdvanceObservers();
}

void ProgramTime::advanceTo(TimePoint point) {
    const TimePoint at = now();
    if (point > at) advance(point - at);
}

void ProgramTime::addAdvanceObserver(std::function<void()> observer) {
    std::lock_guard lock(advanceObserversMutex);
    advanceObservers().push_back(std::move(observer));
}

void ProgramTime::sleepFor(double seconds) {
    const Duration wait = TimeScale::scaled(seconds);
    if (manualTime.load()) advance(wait);
    else std::this_thread::sleep_for(wait);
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
