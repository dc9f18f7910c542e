/*
 * Parses CSV text held in memory; the short form passes options 0 to the full one, which collects
 * the parser's records.
 */
#include "reports/csv/NSString+CSVAdditions.h"

#include "reports/csv/CSVParser.h"

std::optional<CSVLines> CSVComponents(const std::string& text) { return CSVComponentsWithOptions(text, 0); }

std::optional<CSVLines> CSVComponentsWithOptions(const std::string& text, std::uint64_t options, NSError* error) {
    auto parser = CSVParser::withCSVString(text);
    return CSVAggregator::collect(*parser, options, error);
}
