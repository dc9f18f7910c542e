#pragma once

// Reading CSV text into lines of fields.

#include <cstdint>
#include <optional>
#include <string>

#include "reports/csv/NSArray+CSVAdditions.h"

// The records of the text, or nothing when it does not parse (`error` says why).
std::optional<CSVLines> CSVComponents(const std::string& text);
std::optional<CSVLines> CSVComponentsWithOptions(const std::string& text, std::uint64_t options,
                                                 NSError* error = nullptr);
