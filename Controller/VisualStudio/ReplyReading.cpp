#include "Controller/VisualStudio/ReplyReading.h"

#include "bridge/ResponseRow.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/foundation/StringFormat.h"

namespace {

// Only called with fewer values than expected: one expected means none came.
void tellShort(const std::string& method, std::size_t holds, std::size_t expected) {
    MessageHelper::ShowMessage(
        expected == 1 ? LocalizedStrings::getMessageWithFormat("The answer to \"%@\" holds no value; one was expected.",
                                                               {Value(method)})
                      : LocalizedStrings::getMessageWithFormat("The answer to \"%@\" holds %@ of the %@ values expected.",
                                                               {Value(method), Value(std::uint64_t(holds)),
                                                                Value(std::uint64_t(expected))}),
        true);
}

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

std::optional<Array> expectRows(const BridgeResponsePtr& response, const std::string& method, std::size_t expected) {
    const SingleResponsePtr reply = response ? response->singleResponse : nullptr;
    if (!reply || !reply->Success) return std::nullopt;
    if (reply->Rows.size() < expected) {
        tellShort(method, reply->Rows.size(), expected);
        return std::nullopt;
    }
    return reply->Rows;
}

bool expectTables(const MatrixResponsePtr& reply, const std::string& method, std::size_t expected) {
    const std::size_t holds = reply ? reply->Tables.size() : 0;
    if (holds >= expected) return true;
    tellShort(method, holds, expected);
    return false;
}

std::string textOf(const Value& value) { return value.isNone() ? std::string() : stringWithFormat("%@", {value}); }

std::string columnText(const Value& row, const std::string& column, const std::vector<ResponseColumnPtr>& columns) {
    auto responseRow = row.asObjectOf<ResponseRow>();
    return responseRow ? textOf(responseRow->GetColumnValue(column, columns)) : std::string();
}

SyntaxHighlightPtr syntaxFromReply(const std::string& keywords, const std::string& comments) {
    auto syntax = std::make_shared<SyntaxHighlight>();
    syntax->setKeywords(splitAtLineBreaks(keywords));
    syntax->setComments(comments);
    return syntax;
}
