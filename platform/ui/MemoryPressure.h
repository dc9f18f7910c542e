#pragma once

// The memory warning on Linux: the kernel's memory pressure information tells when tasks
// stall waiting for memory. A trigger written to its pressure file ("some <stall us> <window
// us>": tasks stalled for at least that long within the window) makes the file's descriptor
// report POLLPRI; a thread of the monitor's own waits for that and hands each report to the
// main queue, which posts UIApplicationDidReceiveMemoryWarningNotification on the default
// notification center, at most once in minimumInterval seconds of the program's time (the test
// clock holds it), so every observer lets go of what it caches.
//
// The trigger is also held by a small program the monitor spawns, so that neither stop() nor
// the end of the program waits while the kernel releases it.
//
// The process's monitor sets its trigger a few seconds after the start, from its own thread:
// the start only makes that thread, so the first screen shares no processor with the trigger
// and its keeper, and a run that ends sooner never sets one.
//
// Where the kernel offers no trigger (the file is missing, or the write is refused: an old
// kernel, no permission, a container), start() answers false and the warning never comes.
//
// Made, started and stopped on one thread (the main one); reportPressure from any thread.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <sys/types.h>

class MemoryPressure : public std::enable_shared_from_this<MemoryPressure> {
public:
    static constexpr const char* kernelPressureFile = "/proc/pressure/memory";
    // 200 ms of stall in 2 s: a window of whole seconds in twos is what the kernel grants a
    // process without privileges.
    static constexpr const char* trigger = "some 200000 2000000";
    static constexpr double minimumInterval = 5;
    // Seconds of real time (not the program's, which a test or a benchmark may scale to nothing)
    // from the start to the trigger: well after the first screen, even on a slow machine.
    static constexpr double monitoringDelay = 5;

    // Starts the process's monitor on the kernel's file, once, with startAfter(monitoringDelay);
    // it stops when the process ends (ProcessEnd).
    static void startMonitoring();

    // A monitor of the pressure file at `path`, not started.
    static std::shared_ptr<MemoryPressure> make(std::string path = kernelPressureFile);
    ~MemoryPressure();
    MemoryPressure(const MemoryPressure&) = delete;
    MemoryPressure& operator=(const MemoryPressure&) = delete;

    // Writes the trigger and starts the thread; false, with why, when the file cannot be
    // opened or refuses the trigger.
    bool start(std::string* why = nullptr);
    // Starts the thread, which writes the trigger once `seconds` of real time have passed, unless
    // stopped first; where the file refuses, the thread ends and the warning never comes.
    void startAfter(double seconds);
    // Ends the thread; reports already on the main queue still count.
    void stop();
    bool isRunning() const { return thread_.joinable(); }

    // One report of pressure, as the kernel's trigger gives it: the main queue posts the
    // warning unless it posted one less than minimumInterval ago. Reports that arrive while
    // one waits for the main queue join it.
    void reportPressure();

private:
    explicit MemoryPressure(std::string path);
    bool openTrigger(std::string* why);
    // False when stop() came first.
    bool waitUnlessStopped(double seconds);
    void startKeeper();
    void reapKeeper();
    void watch();
    void warnIfDue();

    const std::string path_;
    int descriptor_ = -1;  // the trigger (set on the thread when started later)
    int wake_ = -1;      // an eventfd that ends the thread's wait
    int lifeline_ = -1;  // a pipe's end whose close ends the process that keeps the trigger (set on the thread)
    pid_t keeper_ = -1;  // that process (set on the thread, read after it is joined)
    std::thread thread_;
    std::atomic<bool> reportQueued_{false};
    // Main queue only.
    std::optional<std::chrono::steady_clock::time_point> lastWarning_;
};
