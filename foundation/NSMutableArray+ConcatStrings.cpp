/*
 * Appends the text of the elements to one string, converting those that aren't strings.
 */
#include "foundation/NSMutableArray+ConcatStrings.h"

std::string concatStrings(const Array& array) {
    std::string out;
    for (const Value& element : array) out += element.isString() ? element.asString() : element.stringValue();
    return out;
}
