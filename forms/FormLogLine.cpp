/*
 * Fills the format's placeholders and prints the result through "%s", so percent signs left in it
 * stay literal.
 */
#include "forms/FormLogLine.h"

#include <cstdio>

#include "foundation/LocalizedStrings.h"

void logFormLine(const std::string& format, std::initializer_list<Value> arguments) {
    std::fprintf(stderr, "%s\n", LocalizedStrings::fillFormat(format, arguments).c_str());
}
