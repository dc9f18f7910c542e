/*
 * Turns values of a bridge reply into plain text and highlighting settings, with empty results
 * where a row or value is absent.
 */
#include "Controller/VisualStudio/ReplyReading.h"

#include "bridge/ReplyContent.h"
#include "bridge/ResponseRow.h"
#include "platform/foundation/StringFormat.h"

namespace {

// Empty parts are kept: "if\r\n\r\nfor" gives "if", "" and "for", and empty text gives one empty
// part. A lone LF does not split.
std::vector<std::string> splitAtLineBreaks(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

std::string textOf(const Value& value) { return value.isNone() ? std::string() : stringWithFormat("%@", {value}); }

std::string columnText(const Value& row, const std::string& column, const std::vector<ResponseColumnPtr>& columns) {
    auto responseRow = row.asObjectOf<ResponseRow>();
    return responseRow ? textOf(responseRow->GetColumnValue(column, columns)) : std::string();
}

SyntaxHighlightPtr syntaxFromReply(const BridgeResponsePtr& response, std::size_t keywordsAt) {
    const std::optional<std::string> keywords = replyText(response, keywordsAt), comments = replyText(response, keywordsAt + 1);
    auto syntax = std::make_shared<SyntaxHighlight>();
    // The two values are applied independently, so a reply without keyword text still gets its
    // comment pattern, and the other way round.
    if (keywords) syntax->setKeywords(splitAtLineBreaks(*keywords));
    if (comments) syntax->setComments(*comments);
    return syntax;
}
