#pragma once

// A C array of integers as an array of numbers (the grids' column widths).

#include <cstdint>

#include "platform/foundation/Value.h"

class Numbers {
public:
    Numbers() = delete;

    // The first `length` integers, in order; an empty array for a length below 1.
    static Value createNSNumberArray(const std::int32_t* numbers, std::int32_t length);
};
