#pragma once

// A parser delegate that collects the records into lines of fields; after a failure it holds
// the error and no lines. Comments are ignored.

#include <optional>

#include "reports/csv/CSVLines.h"
#include "reports/csv/CSVParserDelegate.h"
#include "platform/foundation/NSError.h"

class CSVAggregator : public CSVParserDelegate {
public:
    // Parses with a new aggregator as delegate and the option bits (CSVParserOptions) set.
    static std::optional<CSVLines> collect(CSVParser& parser, std::uint64_t options, NSError* error);

    const std::optional<CSVLines>& lines() const { return lines_; }
    // Hands the lines over, leaving none.
    std::optional<CSVLines> takeLines() { return std::move(lines_); }
    const std::optional<NSError>& error() const { return error_; }

    void parserDidBeginDocument(CSVParser& parser) override;
    void parserDidBeginLine(CSVParser& parser, std::uint64_t recordNumber) override;
    void parserDidEndLine(CSVParser& parser, std::uint64_t recordNumber) override;
    void parserDidReadField(CSVParser& parser, std::string_view field, std::int64_t index) override;
    void parserDidEndDocument(CSVParser& parser) override;
    void parserDidFailWithError(CSVParser& parser, const NSError& error) override;

private:
    std::optional<CSVLines> lines_;
    std::optional<NSError> error_;
};
