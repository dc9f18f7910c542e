#include "forms/NSMutableArray+ArrayExtensions.h"

#include "forms/FormLogLine.h"

void logMoveOutOfRange(std::size_t from, std::size_t count) {
    logFormLine("Couldn't move the object at index %@: the array holds %@", {Value(from), Value(count)});
}
