#pragma once

#include <limits>

// A wait or interval that never ends: wait without a time limit, or a timer that fires once.
inline constexpr double DispatchTimeForever = std::numeric_limits<double>::infinity();

// Longer than a year is a wait without a time limit.
inline constexpr double DispatchTimeForeverAfter = 3.2e7;
