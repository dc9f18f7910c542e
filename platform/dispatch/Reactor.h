#pragma once

// The one thread that waits for time and for descriptors: delayed blocks, timer sources and
// descriptor sources. It never runs user code; it only posts work onto queues. Times are the
// program's (ProgramTime): under the test clock an action is posted when a move of the clock
// reaches its time, by the thread that moved it. A descriptor is
// watched one shot at a time in each direction: after a readiness the source re-arms when it
// wants more. One read and one write source may share a descriptor.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class DispatchSource;

class Reactor {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static Reactor& shared();

    // What schedule answers; unschedule takes it back.
    struct TimerHandle {
        TimePoint when;
        std::uint64_t order = 0;  // 0: nothing scheduled
    };
    // Runs the action on the reactor thread at the time (at once when it has passed).
    TimerHandle schedule(TimePoint when, std::function<void()> action);
    // Drops an action that has not run yet, so a cancelled timer leaves nothing behind.
    void unschedule(const TimerHandle& handle);
    // Actions waiting for their time, for tests.
    std::size_t scheduledCount();
    // The time of the earliest action waiting; none when nothing waits.
    std::optional<TimePoint> nextScheduledTime();
    // Posts the actions whose time has come. The reactor's thread does it by itself while the
    // time runs; under the test clock only whoever moves the time does, on its own thread.
    void fireDueTimers();

    enum class Direction { Read, Write };

    // Watches the descriptor in one direction for one readiness, which calls the source's
    // descriptorReady on the reactor thread. Answers 0, or the errno: EPERM for a regular file
    // (always ready, it cannot be watched), EEXIST when another source watches that direction.
    int watch(int fd, Direction direction, const std::shared_ptr<DispatchSource>& source);
    // Arms a watched direction for one more readiness.
    void rearm(int fd, Direction direction);
    void unwatch(int fd, Direction direction);

private:
    Reactor();
    void run();
    // What fireDueTimers does; `whileTimeRuns`, only when the time is not the test clock's.
    void fireDueTimers(bool whileTimeRuns);
    void armTimerLocked();
    void handleDescriptor(int fd, std::uint32_t generation, std::uint32_t events);

    struct Descriptor {
        // Tells a readiness of this registration from one of an earlier descriptor with the same
        // number, closed and reused while the reactor held its event.
        std::uint32_t generation = 0;
        std::weak_ptr<DispatchSource> reader;
        std::weak_ptr<DispatchSource> writer;
        bool hasReader = false;
        bool hasWriter = false;
        bool readArmed = false;
        bool writeArmed = false;
        bool inSet = false;  // registered with epoll
        std::uint32_t interest() const;
    };
    int updateLocked(int fd, Descriptor& descriptor);


    int epoll_;
    int timerFd_;
    std::mutex mutex_;  // guards everything below
    // By time, then in the order scheduled.
    std::map<std::pair<TimePoint, std::uint64_t>, std::function<void()>> timers_;
    TimePoint armedFor_ = TimePoint::max();
    std::uint64_t nextOrder_ = 1;
    std::uint32_t nextGeneration_ = 0;
    std::unordered_map<int, Descriptor> descriptors_;
};
