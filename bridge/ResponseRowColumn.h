#pragma once

// One cell of a result row: the Order of its column and its value (any JSON value; Nil when
// the service left it empty). A plain record held by value in its row, as small as a cell can
// be: a large reply holds millions of them.

#include <cstdint>

#include "platform/foundation/Value.h"

struct ResponseRowColumn {
    std::uint64_t Column = 0;
    ::Value Value;

    // The cell of a reply's cell object, read as a record's keys are (wire::setFromReply): the
    // keys are "Column", a number, and "Value", where JSON null is no value. Raises NSException
    // "STVException" naming the key for any other key, a missing or null "Column" or one that
    // is no number, and when the element is not an object.
    static ResponseRowColumn FromReply(const ::Value& element);
    // {"Column": ..., "Value": ... (left out without a value)}.
    Dictionary toDictionary() const;
};
