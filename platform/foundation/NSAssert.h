#pragma once

// The platform's assertions for a caller's misuse: they raise NSInternalInconsistencyException
// (in every build, not only in debug builds).
//
//     NSParameterAssert(block);   // "Invalid parameter not satisfying: block"
//     NSAssert(rgb, "Must be a RGB color to use -luminance");

#include <string>

#include "platform/foundation/NSException.h"

[[noreturn]] inline void raiseParameterAssertion(const char* conditionText) {
    NSException::raise(NSInternalInconsistencyException, std::string("Invalid parameter not satisfying: ") + conditionText);
}

#define NSParameterAssert(condition)                                    \
    do {                                                                \
        if (!(condition)) ::raiseParameterAssertion(#condition);        \
    } while (0)

#define NSAssert(condition, description)                                                     \
    do {                                                                                     \
        if (!(condition)) ::NSException::raise(NSInternalInconsistencyException, (description)); \
    } while (0)
