/*
 * Reads texts, lists, tables and cells out of a bridge reply. The functions taking a
 * SingleResponse do the reading; their counterparts taking a BridgeResponsePtr first pass through
 * succeeded, so a missing or refused reply gives nothing, and then hand over to them. Whether a
 * text counts as blank is decided in one place, by hasVisibleCharacter, for lists and sentences
 * alike.
 */
#include "bridge/ReplyContent.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "foundation/LocalizedStrings.h"

namespace {

// The general category settles white space and controls, tab and newline among them. The two
// properties below catch the rest, such as the Hangul filler U+3164, which is a letter by category
// yet draws nothing.
bool drawsNothing(UChar32 c) {
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        break;
    }
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT);
}

// Prefers the matrix reply when there is one. The pointer belongs to the response and must not
// outlive it.
const SingleResponse* succeeded(const BridgeResponsePtr& response) {
    if (!response) return nullptr;
    const SingleResponse* reply = response->matrixResponse ? response->matrixResponse.get() : response->singleResponse.get();
    return reply && reply->Success ? reply : nullptr;
}

}  // namespace

bool hasVisibleCharacter(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = std::int32_t(text.size());
    for (std::int32_t at = 0; at < length;) {
        UChar32 c;
        // Moves "at" past the character read, so the loop needs no step of its own, and sets c
        // below 0 for malformed bytes.
        U8_NEXT(bytes, at, length, c);
        // A byte that is not UTF-8 shows as the replacement character.
        if (c < 0 || !drawsNothing(c)) return true;
    }
    return false;
}

std::optional<std::string> textAt(const SingleResponse& reply, std::size_t index) {
    if (index >= reply.Rows.size() || !reply.Rows[index].isString()) return std::nullopt;
    return reply.Rows[index].asString();
}

std::vector<std::string> listOf(const SingleResponse& reply) {
    std::vector<std::string> entries;
    for (const Value& value : reply.Rows)
        if (value.isString() && hasVisibleCharacter(value.asString())) entries.push_back(value.asString());
    return entries;
}

bool namesColumns(const ResponseTable& table) {
    for (const ResponseColumnPtr& column : table.Columns)
        if (column && column->Name) return true;
    return false;
}

ResponseTablePtr tableOf(const SingleResponse& reply, std::size_t index) {
    // Null for a reply that is no matrix, which then counts as having no table.
    const auto* matrix = dynamic_cast<const MatrixResponse*>(&reply);
    return matrix && index < matrix->Tables.size() ? matrix->Tables[index] : nullptr;
}

std::optional<std::string> cellTextOf(const SingleResponse& reply, const std::string& column) {
    const ResponseTablePtr table = tableOf(reply, 0);
    const ResponseRowPtr row = table && !table->Rows.empty() ? table->Rows.front() : nullptr;
    // A missing table, one without rows or a null first row all end in an empty Value, which is no
    // string and so gives std::nullopt.
    const Value value = row ? row->GetColumnValue(column, table->Columns) : Value();
    if (!value.isString()) return std::nullopt;
    return value.asString();
}

bool replySucceeded(const BridgeResponsePtr& response) { return succeeded(response) != nullptr; }

std::optional<std::string> replyText(const BridgeResponsePtr& response, std::size_t index) {
    const SingleResponse* reply = succeeded(response);
    return reply ? textAt(*reply, index) : std::nullopt;
}

// std::nullopt means the call did not succeed; a success without usable entries gives an empty
// list instead.
std::optional<std::vector<std::string>> replyList(const BridgeResponsePtr& response) {
    const SingleResponse* reply = succeeded(response);
    if (!reply) return std::nullopt;
    return listOf(*reply);
}

ResponseTablePtr replyTable(const BridgeResponsePtr& response, std::size_t index) {
    const SingleResponse* reply = succeeded(response);
    return reply ? tableOf(*reply, index) : nullptr;
}

std::optional<std::string> replyCellText(const BridgeResponsePtr& response, const std::string& column) {
    const SingleResponse* reply = succeeded(response);
    return reply ? cellTextOf(*reply, column) : std::nullopt;
}

std::string replySentence(const SingleResponse& reply) {
    // Only the first value is looked at: a blank or non-text one gives the fixed sentence, even
    // when a later value is a readable text.
    if (!reply.Rows.empty() && reply.Rows.front().isString() && hasVisibleCharacter(reply.Rows.front().asString()))
        return reply.Rows.front().asString();
    return LocalizedStrings::OperationSuccessful();
}

std::string replySentence(const BridgeResponsePtr& response) {
    const SingleResponse* reply = succeeded(response);
    return reply ? replySentence(*reply) : LocalizedStrings::OperationSuccessful();
}
