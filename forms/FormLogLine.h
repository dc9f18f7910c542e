#pragma once

// One line on the error stream from a format ("%@" takes the next argument's text), as the
// form library reports what it skips: unknown actions, unbuildable descriptions, bad items.

#include <initializer_list>
#include <string>

#include "platform/foundation/Value.h"

void logFormLine(const std::string& format, std::initializer_list<Value> arguments);
