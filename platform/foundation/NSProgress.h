#pragma once

// How far a task has got: units completed out of a total. The task moves it from whatever
// thread it runs on; readers (a busy indicator sampling once a frame) read the fraction.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/foundation/Object.h"

class NSProgress;
using NSProgressPtr = std::shared_ptr<NSProgress>;

class NSProgress : public Object {
public:
    static NSProgressPtr progressWithTotalUnitCount(std::int64_t unitCount);

    std::string className() const override { return "NSProgress"; }

    std::int64_t totalUnitCount() const { return totalUnitCount_.load(); }
    void setTotalUnitCount(std::int64_t count) { totalUnitCount_.store(count); }
    std::int64_t completedUnitCount() const { return completedUnitCount_.load(); }
    void setCompletedUnitCount(std::int64_t count) { completedUnitCount_.store(count); }
    // Completed over total, within 0 to 1; 0 while the total is not above 0.
    double fractionCompleted() const;
    // Some total, all of it completed.
    bool isFinished() const;

private:
    explicit NSProgress(std::int64_t total) : totalUnitCount_(total) {}

    // Atomic: the task writes from its own thread while readers sample.
    std::atomic<std::int64_t> totalUnitCount_{0};
    std::atomic<std::int64_t> completedUnitCount_{0};
};
