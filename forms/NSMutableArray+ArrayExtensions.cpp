/*
 * Writes the log line for a refused move, giving the requested index and the array's count.
 */
#include "forms/NSMutableArray+ArrayExtensions.h"

#include "foundation/LocalizedStrings.h"
#include "platform/foundation/ErrorLog.h"

void logMoveOutOfRange(std::size_t from, std::size_t count) {
    logLine(LocalizedStrings::fillFormat("Couldn't move the object at index %@: the array holds %@",
                                         {Value(from), Value(count)}));
}
