/*
 * Leaves the formatting to the value's own description; nil alone is caught before it.
 */
#include "foundation/Strings.h"

std::string Strings::getString(const Value& value) {
    if (value.isNil()) return "";
    return value.description();
}
