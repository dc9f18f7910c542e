/*
 * Derives the fraction and the finished state from two counts, each loaded once per call.
 */
#include "platform/foundation/NSProgress.h"

#include <algorithm>

NSProgressPtr NSProgress::progressWithTotalUnitCount(std::int64_t unitCount) { return NSProgressPtr(new NSProgress(unitCount)); }

double NSProgress::fractionCompleted() const {
    const std::int64_t total = totalUnitCount();
    if (total <= 0) return 0;
    // Completed may overshoot the total: 12 of 10 gives 1, not 1.2.
    return std::clamp(double(completedUnitCount()) / double(total), 0.0, 1.0);
}

bool NSProgress::isFinished() const {
    const std::int64_t total = totalUnitCount();
    return total > 0 && completedUnitCount() >= total;
}
