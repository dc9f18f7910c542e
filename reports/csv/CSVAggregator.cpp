/*
 * Collects a parser's callbacks into lines of fields. Fields gather in an open line, which the
 * line's end closes; a line still open when the next line or the document's end comes is thrown
 * away. A failure stores the error and drops the lines, and since the handlers for lines and
 * fields test lines_, later ones then add nothing.
 */
#include "reports/csv/CSVAggregator.h"

#include "reports/csv/CSVParser.h"

void CSVAggregator::parserDidBeginDocument(CSVParser&) { lines_.emplace(); }

// A line that a cancelled parse left open is not kept.
void CSVAggregator::parserDidBeginLine(CSVParser&, std::uint64_t) {
    if (lines_) lines_->discardOpenLine();
}

void CSVAggregator::parserDidEndLine(CSVParser&, std::uint64_t) {
    if (lines_) lines_->endLine();
}

void CSVAggregator::parserDidReadField(CSVParser&, std::string_view field, std::int64_t) {
    if (lines_) lines_->appendField(field);
}

void CSVAggregator::parserDidEndDocument(CSVParser&) {
    if (lines_) lines_->discardOpenLine();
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
    // Written on failure alone, so after a success *error still holds what the caller put there.
    if (error && aggregator->error()) *error = *aggregator->error();
    return aggregator->takeLines();
}
