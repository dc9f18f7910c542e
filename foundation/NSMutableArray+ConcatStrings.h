#pragma once

// Joining an array's strings into one, as the forms' helper does.

#include <string>

#include "platform/foundation/Value.h"

// The elements in order with no separator ("" for an empty array); an element that is not
// a string joins as its string value.
std::string concatStrings(const Array& array);
