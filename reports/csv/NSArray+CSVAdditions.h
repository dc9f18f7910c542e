#pragma once

// CSV operations on lists: writing lines of values as text, reading a file into lines.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "reports/csv/CSVAggregator.h"
#include "reports/csv/CSVParser.h"

// The CSV text (UTF-8, ",", "\n" after every line) of the lines; elements that are not arrays
// are skipped.
std::string CSVString(const Array& lines);

// The records of the file, or nothing when it cannot be read or parsed (`error` says why).
std::optional<CSVLines> arrayWithContentsOfCSVFile(const std::string& csvFilePath);
std::optional<CSVLines> arrayWithContentsOfCSVFile(const std::string& csvFilePath, std::uint64_t options,
                                                   NSError* error = nullptr);
