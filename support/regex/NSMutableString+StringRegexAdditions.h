#pragma once

// In-place replacement by regular expression: the receiver's range is replaced by its text with
// every match replaced. Each answers the number of matches replaced, 0 when nothing matched
// (the receiver is unchanged) and -1 on failure.

#include <cstdint>
#include <string>

#include "support/regex/NSString+StringRegexAdditions.h"

std::int64_t replaceOccurrencesOfRegex(std::string& receiver, const std::string& regex, const std::string& withString);
std::int64_t replaceOccurrencesOfRegex(std::string& receiver, const std::string& regex, const std::string& withString,
                                       RXRange range);
std::int64_t replaceOccurrencesOfRegex(std::string& receiver, const std::string& regex, const std::string& withString,
                                       RXRegexOptions options, RXRange range, NSError* error);
std::int64_t replaceOccurrencesOfRegex(std::string& receiver, const std::string& regex,
                                       const RXRegexReplaceBlock& usingBlock);
std::int64_t replaceOccurrencesOfRegex(std::string& receiver, const std::string& regex, RXRegexOptions options,
                                       RXRange inRange, NSError* error, RXRegexEnumerationOptions enumerationOptions,
                                       const RXRegexReplaceBlock& usingBlock);
