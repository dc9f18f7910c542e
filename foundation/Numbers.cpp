/*
 * Copies 32-bit integers into an array Value; a null pointer gives an empty array.
 */
#include "foundation/Numbers.h"

Value Numbers::createNSNumberArray(const std::int32_t* numbers, std::int32_t length) {
    Array values;
    if (numbers && length > 0) {
        values.reserve(std::size_t(length));
        for (std::int32_t i = 0; i < length; ++i) values.push_back(Value(numbers[i]));
    }
    return Value(std::move(values));
}
