#pragma once

// Errors of the template engine: one domain, three codes. Operations that input can make fail
// fill an optional error slot; without a slot the error is written to the log.

#include <cstdint>
#include <string>

#include "platform/foundation/NSError.h"

inline constexpr const char* MustacheErrorDomain = "MustacheErrorDomain";

enum MustacheErrorCode : std::int64_t {
    MustacheErrorCodeParseError = 0,
    MustacheErrorCodeTemplateNotFound = 1,
    MustacheErrorCodeRenderingError = 2,
};

// Name of the exception raised when a collection mixes HTML-safe and unsafe items.
inline constexpr const char* MustacheRenderingException = "MustacheRenderingException";

NSError mustacheError(MustacheErrorCode code, std::string description);

// Puts the error in the slot, or logs "Mustache error: <description>" when there is none.
void reportMustacheError(const NSError& error, NSError* slot);

// True once an error was put in a slot that started empty.
inline bool hasError(const NSError& error) { return !error.domain().empty(); }
