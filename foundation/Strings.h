#pragma once

// The display text of any value.

#include <string>

#include "platform/foundation/Value.h"

class Strings {
public:
    // Nil gives ""; a string is itself; a number its decimal text; anything else its
    // description (null gives "<null>"). Every cell of a grid export goes through it.
    static std::string getString(const Value& value);
};
