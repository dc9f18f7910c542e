#pragma once

// The form library's operation on mutable arrays (joining strings is concatStrings, in
// foundation/NSMutableArray+ConcatStrings.h).

#include <cstddef>
#include <iterator>
#include <vector>

// The log line of a move from past the end.
void logMoveOutOfRange(std::size_t from, std::size_t count);

// Takes the item out at `from` and puts it back at `to`, or at the end when `to` is not below
// the count after the removal; nothing when the two are equal. A `from` past the end moves
// nothing, logs, and answers false.
template <class T>
bool moveObjectFromIndex(std::vector<T>& array, std::size_t from, std::size_t to) {
    if (from == to) return false;
    if (from >= array.size()) {
        logMoveOutOfRange(from, array.size());
        return false;
    }
    T item = std::move(array[from]);
    array.erase(array.begin() + std::ptrdiff_t(from));
    if (to < array.size()) array.insert(array.begin() + std::ptrdiff_t(to), std::move(item));
    else array.push_back(std::move(item));
    return true;
}
