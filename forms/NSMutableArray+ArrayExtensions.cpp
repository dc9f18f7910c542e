#include "forms/NSMutableArray+ArrayExtensions.h"

#include <cstdio>

void logMoveOutOfRange(std::size_t from, std::size_t count) {
    std::fprintf(stderr, "Couldn't move the object at index %zu: the array holds %zu\n", from, count);
}
