/*
 * Moves and resizes a range in place, comparing by its limits so that negative lengths work too.
 */
#include "platform/chart/ChartPlotRange.h"

void ChartPlotRange::expandRangeByFactor(double factor) {
    // Taken before the length changes: 2 to 6 by factor 2 keeps 4 and becomes 0 to 8.
    double mid = midPoint();
    length *= factor;
    location = mid - length / 2;
}

void ChartPlotRange::shiftEndToFitInRange(const ChartPlotRange& other) {
    double e = end();
    if (e < other.minLimit()) location += other.minLimit() - e;
    else if (e > other.maxLimit()) location -= e - other.maxLimit();
}

void ChartPlotRange::shiftLocationToFitInRange(const ChartPlotRange& other) {
    if (location < other.minLimit()) location = other.minLimit();
    else if (location > other.maxLimit()) location = other.maxLimit();
}

void ChartPlotRange::unionPlotRange(const ChartPlotRange& other) {
    // The result runs upward, even from negative lengths.
    double low = std::min(minLimit(), other.minLimit()), high = std::max(maxLimit(), other.maxLimit());
    location = low;
    length = high - low;
}
