#include "reports/csv/CSVAggregator.h"

#include "reports/csv/CSVParser.h"

void CSVAggregator::parserDidBeginDocument(CSVParser&) { lines_.emplace(); }

void CSVAggregator::parserDidBeginLine(CSVParser&, std::uint64_t) { currentLine_.clear(); }

void CSVAggregator::parserDidEndLine(CSVParser&, std::uint64_t) {
    if (lines_) lines_->push_back(std::move(currentLine_));
    currentLine_ = {};
    if (lines_ && !lines_->empty()) currentLine_.reserve(lines_->back().size());
}

void CSVAggregator::parserDidReadField(CSVParser&, std::string_view field, std::int64_t) {
    currentLine_.emplace_back(field);
}

void CSVAggregator::parserDidFailWithError(CSVParser&, const NSError& error) {
    error_ = error;
    lines_.reset();
}

std::optional<CSVLines> CSVAggregator::collect(CSVParser& parser, std::uint64_t options, NSError* error) {
    auto aggregator = std::make_shared<CSVAggregator>();
    parser.setDelegate(aggregator);
    parser.setRecognizesBackslashesAsEscapes(options & CSVParserOptionsRecognizesBackslashesAsEscapes);
    parser.setSanitizesFields(options & CSVParserOptionsSanitizesFields);
    parser.setRecognizesComments(options & CSVParserOptionsRecognizesComments);
    parser.setStripsLeadingAndTrailingWhitespace(options & CSVParserOptionsStripsLeadingAndTrailingWhitespace);
    parser.parse();
    if (error && aggregator->error()) *error = *aggregator->error();
    return aggregator->takeLines();
}
