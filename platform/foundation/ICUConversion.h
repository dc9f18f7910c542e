#pragma once

// ICU counts text in UTF-16 and time in milliseconds; the rest of the platform in UTF-8 and
// seconds. Conversions at that boundary.

#include <string>

#include <unicode/unistr.h>

#include "platform/foundation/Value.h"

std::string utf8(const icu::UnicodeString& text);

// The moment as ICU's UDate: milliseconds since 1970.
inline double millis(Date date) { return date.secondsSince1970 * 1000.0; }
